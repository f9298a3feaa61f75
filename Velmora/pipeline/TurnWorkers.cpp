#include "pipeline/TurnWorkers.h"

#include "engine/WebPageReading.h"
#include "pipeline/MailSteps.h"
#include "pipeline/WebPageStep.h"
#include "tools/personal/ContactsTool.h"
#include "tools/personal/HealthTool.h"
#include "tools/personal/MailWriter.h"

using namespace Qt::Literals::StringLiterals;

namespace {

bool never(const QString&) {
    return false;
}

std::optional<QString> nobody(const QString&) {
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> noRewrite(QString, QString, QString, Lang) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatAttachment>> noPhoto() {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> nowhere(ChainInput) {
    co_return std::nullopt;
}

QCoro::Task<QString> noWeatherData(QString place, std::shared_ptr<ResearchLog>) {
    co_return u"Keine Wetterdaten für "_s + place + u"."_s;
}

QCoro::Task<MemoryUpdateResult> learnNothing(MemoryUpdateRequest) {
    co_return MemoryUpdateResult{};
}

bool asksAtNight(const std::optional<ChatModel::Topic>& previousTopic) {
    const auto* health = previousTopic ? std::get_if<ChatModel::HealthTopic>(&*previousTopic) : nullptr;
    return health && (health->metric.which == HealthTool::Metric::Case::sleep ||
                      health->metric.which == HealthTool::Metric::Case::vitals);
}

QCoro::Task<StepOutcome> answerHealth(HealthTool::Metric metric, QString text, bool night,
                                      std::shared_ptr<ResearchLog> log) {
    const QString answer = co_await HealthTool::answer(metric, text, night, *log);
    co_return StepAnswer{.text = answer, .topic = ChatModel::HealthTopic{metric}};
}

QCoro::Task<StepOutcome> readPage(QString text, QUrl address, std::shared_ptr<ResearchLog> log,
                                  AddressPolicy policy) {
    const QString prompt = co_await WebPageStep::run(text, address, log, policy);
    co_return StepPrompt{prompt};
}

TurnWorkers::Detector healthDetector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<HealthTool::Metric> metric = HealthTool::metric(input.text);
        if (!metric)
            return std::nullopt;
        const bool night = asksAtNight(input.previousTopic);
        return [metric = *metric, input, night](TurnWorkers::ShowStatus) {
            return answerHealth(metric, input.text, night, input.log);
        };
    };
}

TurnWorkers::Detector webPageDetector(AddressPolicy policy) {
    return [policy](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<QUrl> address = WebPageReading::webAddress(input.text);
        if (!address)
            return std::nullopt;
        return [address = *address, input, policy](TurnWorkers::ShowStatus) {
            return readPage(input.text, address, input.log, policy);
        };
    };
}

}

TurnWorkers::TurnWorkers()
    : isMailRequest(never),
      isDocumentRequest(never),
      refersToPrevious(never),
      isReminderRequest(never),
      isEventRequest(never),
      isTaskListQuestion(never),
      isCompleteRequest(never),
      namesMessageTarget(never),
      namesShortcut(never),
      recipientName(nobody),
      needsContext(never),
      resolve(noRewrite),
      asksAboutLastPhoto(never),
      latestPhoto(noPhoto),
      here(nowhere),
      weatherReport(noWeatherData),
      updateMemory(learnNothing) {}

TurnWorkers TurnWorkers::standard(WebServices services) {
    TurnWorkers workers;
    workers.detectors[TurnStep::webPage] = webPageDetector(services.pagePolicy);
    workers.detectors[TurnStep::health] = healthDetector();
    workers.detectors[TurnStep::mailReading] = MailSteps::reading();
    workers.detectors[TurnStep::mailWriting] = MailSteps::writing();
    workers.isMailRequest = MailWriter::isMailRequest;
    workers.recipientName = ContactsTool::recipientName;
    workers.services = std::move(services);
    return workers;
}
