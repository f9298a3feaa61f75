#include "pipeline/TurnWorkers.h"

#include "documents/DocumentMaker.h"
#include "engine/ChainPredicates.h"
#include "engine/ClauseReader.h"
#include "engine/CurrentPlace.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "engine/WebPageReading.h"
#include "memory/ContextResolver.h"
#include "memory/ContextStore.h"
#include "memory/ContextUpdater.h"
#include "pipeline/CalendarSteps.h"
#include "pipeline/DirectToolSteps.h"
#include "pipeline/DocumentStep.h"
#include "pipeline/ImageStep.h"
#include "pipeline/MailSteps.h"
#include "pipeline/PlacesStep.h"
#include "pipeline/ReceiptStep.h"
#include "pipeline/RouteStep.h"
#include "pipeline/SearchFilterStep.h"
#include "pipeline/WebPageStep.h"
#include "platform/text/Regex.h"
#include "tools/personal/CalendarRequests.h"
#include "tools/personal/ContactsTool.h"
#include "tools/personal/HealthTool.h"
#include "tools/personal/MailWriter.h"
#include "tools/personal/PaymentPlan.h"
#include "tools/personal/PhotosTool.h"
#include "tools/web/PlacesTool.h"
#include "tools/web/RouteTool.h"
#include "tools/web/WeatherReport.h"
#include "tools/web/WeatherTool.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by the text tests of a default set, so a gate can call its test without checking first
// whether one is installed.
bool never(const QString&) {
    return false;
}

std::optional<QString> nobody(const QString&) {
    return std::nullopt;
}

// The co_return makes this a real coroutine: the caller awaits it like a working resolver and gets
// none.
QCoro::Task<std::optional<QString>> noRewrite(QString, QString, QString, Lang) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<ChatAttachment>> noPhoto() {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> nowhere(ChainInput) {
    co_return std::nullopt;
}

// Unlike the other defaults this one gives text, since a weather report has no empty form: for
// "Ulm" it returns "Keine Wetterdaten für Ulm."
QCoro::Task<QString> noWeatherData(QString place, std::shared_ptr<ResearchLog>) {
    co_return u"Keine Wetterdaten für "_s + place + u"."_s;
}

QCoro::Task<MemoryUpdateResult> learnNothing(MemoryUpdateRequest) {
    co_return MemoryUpdateResult{};
}

// True only when the previous topic was health with the sleep or vitals metric. No previous topic,
// or one of another kind, leaves the pointer null and gives false.
bool asksAtNight(const std::optional<ChatModel::Topic>& previousTopic) {
    const auto* health = previousTopic ? std::get_if<ChatModel::HealthTopic>(&*previousTopic) : nullptr;
    return health && (health->metric.which == HealthTool::Metric::Case::sleep ||
                      health->metric.which == HealthTool::Metric::Case::vitals);
}

// The coroutine holds its own share of the log, because HealthTool::answer gets a plain reference
// that must stay valid while it is awaited. The topic records the metric, which is what
// asksAtNight looks for in a previous topic.
QCoro::Task<StepOutcome> answerHealth(HealthTool::Metric metric, QString text, bool night,
                                      std::shared_ptr<ResearchLog> log) {
    const QString answer = co_await HealthTool::answer(metric, text, night, *log);
    co_return StepAnswer{.text = answer, .topic = ChatModel::HealthTopic{metric}};
}

// Ends in a StepPrompt, not a StepAnswer: the text returned is the question with the page's
// content or a failure notice, and the model still has to answer it.
QCoro::Task<StepOutcome> readPage(QString text, QUrl address, std::shared_ptr<ResearchLog> log,
                                  AddressPolicy policy) {
    const QString prompt = co_await WebPageStep::run(text, address, log, policy);
    co_return StepPrompt{prompt};
}

// "Merk dir das": the whole content only points back at the previous answer.
const QStringList pointersBack{u"das"_s,  u"dies"_s,        u"es"_s,   u"das hier"_s, u"das bitte"_s,
                               u"diese antwort"_s, u"that"_s, u"this"_s, u"it"_s,       u"this answer"_s,
                               u"det"_s,  u"detta"_s,       u"den"_s,  u"det här"_s,  u"svaret"_s};

// "Notier als Aufgabe: …", "Note as a task: …", "Notera som uppgift: …" ask for a to-do.
bool notedAsTask(const QString& text) {
    // Built once and reused. The closing word boundary keeps longer words out: "als Aufgabe" and
    // "as a task" match, "als Aufgaben" does not.
    static const Regex asTask(u"(?i)\\b(?:als|as(?:\\s++an?)?|som)\\s++(?:aufgabe|to-?do|task|uppgift)\\b"_s);
    return asTask.matches(text);
}

// Decides whether the message is a note and what it says. The order matters: a to-do is turned
// away before its content is read, and a pointer such as "das" is replaced only after the command
// check, so that check sees the user's words and not the previous answer.
std::optional<QString> contentToRemember(const ChainInput& input) {
    if (notedAsTask(input.text))
        return std::nullopt;
    std::optional<QString> content = ContextUpdater::rememberContent(input.text);
    // "Wichtig, erinnere mich morgen an den Pass": a command after the word that stresses it is
    // that command, no note.
    if (!content || ClauseReader::opensWithCommand(*content))
        return std::nullopt;
    // Compares the whole content, not a part of it: "Das" becomes the previous answer, while "das
    // Passwort liegt im Safe" stays as typed. Without a previous answer the content becomes empty.
    if (pointersBack.contains(content->toLower()))
        content = input.previousAnswer.value_or(QString());
    // Catches a pointer with nothing to point at, so an empty note is not stored.
    if (content->isEmpty())
        return std::nullopt;
    return content;
}

// The core knowledge when the command asks for it (none without a core window), else the
// chat's own window.
std::optional<QUuid> rememberTarget(const ChainInput& input) {
    // A command aimed at the core never falls back to the chat's own window: if the core window is
    // missing, the target is none.
    if (!ContextUpdater::rememberTargetsCore(input.text))
        return input.writeTargetID;
    const std::optional<ContextWindow> core = ContextStore::shared().coreWindow();
    return core ? std::optional(core->id) : std::nullopt;
}

// Stores the note and builds the ending from the result. The session note, which tells the model
// what is now saved, is left out when saving failed; otherwise the model would take the content as
// stored.
QCoro::Task<StepOutcome> remember(QString content, std::optional<QUuid> window, QString conversation, Lang lang) {
    auto remembering = ContextUpdater::remember(content, window, conversation, lang);
    const ContextUpdater::Result result = co_await remembering;
    co_return StepEnding{
        .text = result.status.value_or(Lang::t(u"Gemerkt."_s, u"Remembered."_s, u"Sparat."_s)),
        .chips = QStringList(),
        .createdWindow = result.createdWindow,
        .sessionNote = result.saveFailed ? std::nullopt
                                         : std::optional(u"Zur Information, ab jetzt gespeichert: "_s + content +
                                                         u" Antworte nur mit OK."_s),
        .failed = result.saveFailed,
    };
}

// The sum is already worked out when this runs, since the detector needs the answer to know
// whether the message is a payment plan. Only the log line is left for the job, so a message that
// is not taken leaves no trace in the log.
QCoro::Task<StepOutcome> sumInstalments(QString answer, std::shared_ptr<ResearchLog> log) {
    log->add(u"Rechner: Raten zusammengezählt"_s);
    co_return StepAnswer{.text = answer};
}

// Cuts the located place down to its name, the form the Locator type asks for; an unknown place
// stays none.
QCoro::Task<std::optional<QString>> placeOfUser(ChainInput input) {
    auto locating = CurrentPlace::here(input.context, input.log);
    const std::optional<CurrentPlace::Place> place = co_await locating;
    if (!place)
        co_return std::nullopt;
    co_return std::optional<QString>(place->name);
}

// A follow-up that names no time keeps the time of the weather question it follows.
std::optional<QString> weatherTimeFrom(const ChainInput& input) {
    // Both conditions are needed. After "Wie wird das Wetter morgen in Köln?" the follow-up "Und
    // in Bonn?" names no time and gets the earlier question back as its source of time. A message
    // with a time of its own, or one that follows another topic, gets none.
    const bool followsWeather = input.previousTopic && std::holds_alternative<ChatModel::WeatherTopic>(*input.previousTopic);
    if (!followsWeather || WeatherReport::mentionsTime(input.text))
        return std::nullopt;
    return input.lastWeatherPrompt;
}

// The place a weather question names, confirmed by the weather service: the named place or, when
// the service knows no place by that name ("für Erwachsene"), the next candidate it knows.
QCoro::Task<std::optional<QString>> knownPlace(QString text, WebServices services, Clock clock) {
    // Limits the lookups for one message, since each candidate may cost a request to the weather
    // service. With six candidates the last two are never asked about.
    constexpr qsizetype mostSearches = 4;
    const QStringList names = ChainPredicates::placeCandidates(text);
    // The smaller of the two numbers is taken because first() must not be given more than the list
    // holds. The candidates are asked one after the other, so the earliest known one wins and the
    // later ones cost nothing.
    for (const QString& name : names.first(std::min(names.size(), mostSearches))) {
        auto asking = WeatherTool::knowsPlace(name, services, clock);
        const bool known = co_await asking;
        if (known)
            co_return name;
    }
    co_return std::nullopt;
}

// Without a place or a forecast the model answers instead.
QCoro::Task<StepOutcome> answerWeather(ChainInput input, TurnWorkers::Locator here, WebServices services, Clock clock,
                                       TurnWorkers::ShowStatus showStatus) {
    // Tries the place in the text first and the user's own place only when that gives none, so a
    // named place never triggers locating.
    auto naming = knownPlace(input.text, services, clock);
    const std::optional<QString> named = co_await naming;
    // Kept apart from `named`, because the topic below must record only a place the user wrote.
    // For a located place the topic holds none.
    std::optional<QString> place = named;
    if (!place) {
        auto locating = here(input);
        place = co_await locating;
    }
    // Passing, rather than answering with an error, hands the question back to the turn.
    if (!place)
        co_return StepPassed{};
    // Shown only now because the step has no status line of its own in statusLine(); a question
    // passed on for lack of a place shows no weather line.
    showStatus(TurnSteps::weatherStatus());
    auto fetching = WeatherTool::forecast(*place, input.log, services, clock);
    const std::optional<WeatherTool::Forecast> forecast = co_await fetching;
    if (!forecast)
        co_return StepPassed{};
    // Also decides which prompt is stored below. If "Und in Bonn?" borrowed its time from the
    // question about tomorrow, that earlier question is stored again, so a third question without
    // a time can still find "morgen".
    const std::optional<QString> timeFrom = weatherTimeFrom(input);
    // The interface's language, not the message's.
    const QString answer = WeatherReport::answer(*forecast, input.text, timeFrom, Lang::ui(), clock());
    co_return StepAnswer{.text = answer,
                         .topic = ChatModel::WeatherTopic{named},
                         .weatherPrompt = timeFrom.value_or(input.text)};
}

// Adapts the updater to the MemoryUpdater type. The request is owned by this coroutine, so its
// fields stay valid until the update has ended.
QCoro::Task<MemoryUpdateResult> learnFrom(MemoryUpdateRequest request) {
    auto updating = ContextUpdater::update(request.window, request.prompt, request.conversation, request.lang,
                                           request.research, request.sources);
    const ContextUpdater::Result result = co_await updating;
    co_return MemoryUpdateResult{result.status, result.createdWindow, result.profileFacts};
}

// A value the user gives themselves: "Meine Körpertemperatur ist 37,8", "my pulse is at 95",
// "Ich habe 38,5 Fieber".
bool givesOwnValue(const QString& lower) {
    // Expects lower-cased text, as the pattern has no case flag. The number must follow the verb
    // directly or after a word like "bei", and may have at most three digits: "ist 37,8" matches
    // through "ist 37", but "war 2023" does not, because a fourth digit follows.
    static const Regex value(
        u"\\b(?:(?:ist|war|liegt|lag|beträgt|betrug|is|was|are|were|är|var|ligger|låg)\\s+(?:bei\\s+|at\\s+|på\\s+|around\\s+|"
        "about\\s+|etwa\\s+|um die\\s+)?|(?:habe|hab|have|har|hatte|had|hade)\\s+)\\d{1,3}(?!\\d)"_s);
    return value.matches(lower);
}

// Health data answers what the message asks about the user's own measurements: not what someone
// told them ("Der Zahnarzt hat gesagt, ich soll weniger Zucker essen – welche Snacks …?") and not
// whether a value they give is normal ("Meine Körpertemperatur ist 37,8 – ist das schon Fieber?").
std::optional<HealthTool::Metric> askedMetric(const QString& text) {
    // Both the value check and the metric search work on the shortened request, so a number or a
    // health word in the part that was cut off does not count.
    const QString asked = RequestReading::shortRequest(text);
    if (givesOwnValue(MessageText::lowerCased(asked)))
        return std::nullopt;
    return HealthTool::metric(asked);
}

// The metric and the night flag are settled when the message is taken; the job only carries them
// to answerHealth.
TurnWorkers::Detector healthDetector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<HealthTool::Metric> metric = askedMetric(input.text);
        if (!metric)
            return std::nullopt;
        const bool night = asksAtNight(input.previousTopic);
        return [metric = *metric, input, night](TurnWorkers::ShowStatus) {
            return answerHealth(metric, input.text, night, input.log);
        };
    };
}

// "Remind me tomorrow to check www.example.com", "Trag den Kurs auf example.org ein": the
// address is the words of the to-do or event, no page to read now.
bool holdsAddressAsWords(const QString& text) {
    // Needed because the web page step comes before the event and reminder steps. Without this
    // check a reminder that contains an address would be taken as a page to read.
    return CalendarRequests::isReminderRequest(text) || CalendarRequests::isEventRequest(text) ||
           CalendarRequests::isCalendarCommand(text);
}

// The policy is copied in when the detector is built, so a later change to the services'
// pagePolicy does not reach it.
TurnWorkers::Detector webPageDetector(AddressPolicy policy) {
    return [policy](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<QUrl> address = WebPageReading::webAddress(input.text);
        if (!address || holdsAddressAsWords(input.text))
            return std::nullopt;
        return [address = *address, input, policy](TurnWorkers::ShowStatus) {
            return readPage(input.text, address, input.log, policy);
        };
    };
}

TurnWorkers::Detector rememberDetector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<QString> content = contentToRemember(input);
        if (!content)
            return std::nullopt;
        // The target window is looked up here, when the message is taken, and not when the job
        // runs. The user's texts are joined with line breaks to form the conversation.
        return [content = *content, window = rememberTarget(input), input](TurnWorkers::ShowStatus) {
            return remember(content, window, input.userTexts.join(u'\n'), input.lang);
        };
    };
}

// PaymentPlan::answer serves as test and calculation in one: no answer means the message is not
// taken.
TurnWorkers::Detector paymentPlanDetector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<QString> answer = PaymentPlan::answer(input.text, input.lang);
        if (!answer)
            return std::nullopt;
        return [answer = *answer, log = input.log](TurnWorkers::ShowStatus) { return sumInstalments(answer, log); };
    };
}

// Asked only for a weather question that tools may answer.
TurnWorkers::Detector weatherDetector(TurnWorkers::Locator here, WebServices services, Clock clock) {
    // Takes whatever it is asked about. Whether the question can be answered shows only in the
    // job, which may still end in StepPassed when the place or the forecast is missing.
    return [here, services, clock](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        return [input, here, services, clock](TurnWorkers::ShowStatus showStatus) {
            return answerWeather(input, here, services, clock, showStatus);
        };
    };
}

// The category found by the test goes along into the job, so the text need not be searched for it
// a second time.
TurnWorkers::Detector placesDetector(WebServices services) {
    return [services](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        const std::optional<QString> category = PlacesTool::query(input.text);
        if (!category)
            return std::nullopt;
        return [input, category = *category, services](TurnWorkers::ShowStatus) {
            return PlacesStep::run(input, category, services);
        };
    };
}

TurnWorkers::Detector routeDetector(WebServices services) {
    return [services](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (!RouteTool::isRouteQuestion(input.text))
            return std::nullopt;
        return [input, services](TurnWorkers::ShowStatus) { return RouteStep::run(input, services); };
    };
}

// Asked only once the router settled on a place search.
TurnWorkers::Detector searchFilterDetector(WebServices services) {
    // Like the weather detector it does no test of its own, so it must not be asked about an
    // arbitrary message.
    return [services](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        return [input, services](TurnWorkers::ShowStatus) { return SearchFilterStep::run(input, services); };
    };
}

}

// Gives each function member a callable, since calling an empty std::function throws. The detector
// map stays empty, which is how a step is marked as having no worker.
TurnWorkers::TurnWorkers()
    : isMailRequest(never),
      isDocumentRequest(never),
      refersToPrevious(never),
      isReminderRequest(never),
      isEventRequest(never),
      isTaskListQuestion(never),
      isCompleteRequest(never),
      isCalendarCommand(never),
      namesMessageTarget(never),
      namesShortcut(never),
      recipientName(nobody),
      passWithAttachment([](const ChainInput&) {}),
      needsContext(never),
      resolve(noRewrite),
      asksAboutLastPhoto(never),
      latestPhoto(noPhoto),
      here(nowhere),
      weatherReport(noWeatherData),
      updateMemory(learnNothing) {}

// Starts from the declining default set and overwrites it. The detectors sit in a map keyed by
// step, so the order of these lines does not affect the order of the chain. Two orders do matter:
// `here` is set before the weather detector is built, and `services` is moved away last.
TurnWorkers TurnWorkers::standard(WebServices services, Clock clock) {
    TurnWorkers workers;
    workers.detectors[TurnStep::image] = ImageStep::detector();
    workers.detectors[TurnStep::remember] = rememberDetector();
    workers.detectors[TurnStep::receipt] = ReceiptStep::detector();
    workers.detectors[TurnStep::webPage] = webPageDetector(services.pagePolicy);
    workers.detectors[TurnStep::health] = healthDetector();
    workers.detectors[TurnStep::paymentPlan] = paymentPlanDetector();
    workers.detectors[TurnStep::yearQuestion] = CalendarSteps::yearQuestion();
    workers.passWithAttachment = CalendarSteps::yearQuestionWaits;
    workers.detectors[TurnStep::completeTask] = CalendarSteps::completeTask();
    workers.detectors[TurnStep::taskList] = CalendarSteps::taskList();
    workers.detectors[TurnStep::event] = CalendarSteps::event();
    workers.detectors[TurnStep::reminder] = CalendarSteps::reminder();
    workers.detectors[TurnStep::agenda] = CalendarSteps::agenda();
    workers.isReminderRequest = CalendarRequests::isReminderRequest;
    workers.isEventRequest = CalendarRequests::isEventRequest;
    workers.isTaskListQuestion = CalendarRequests::isTaskListQuestion;
    workers.isCompleteRequest = CalendarRequests::isCompleteRequest;
    workers.isCalendarCommand = CalendarRequests::isCalendarCommand;
    workers.detectors[TurnStep::document] = DocumentStep::detector();
    workers.isDocumentRequest = DocumentStep::isRequest;
    workers.refersToPrevious = DocumentMaker::refersToPrevious;
    workers.detectors[TurnStep::shortcut] = DirectToolSteps::shortcut();
    workers.namesShortcut = DirectToolSteps::namesShortcut;
    workers.detectors[TurnStep::music] = DirectToolSteps::music();
    workers.detectors[TurnStep::call] = DirectToolSteps::call();
    workers.detectors[TurnStep::message] = DirectToolSteps::message();
    workers.namesMessageTarget = DirectToolSteps::namesMessageTarget;
    workers.detectors[TurnStep::photos] = DirectToolSteps::photos();
    workers.asksAboutLastPhoto = PhotosTool::asksAboutLastPhoto;
    workers.latestPhoto = DirectToolSteps::latestPhoto;
    workers.detectors[TurnStep::contacts] = DirectToolSteps::contacts();
    workers.recipientName = ContactsTool::recipientName;
    workers.needsContext = ContextResolver::needsContext;
    workers.resolve = ContextResolver::resolve;
    // Must come before the next line, which copies the locator into the weather detector.
    // Replacing `here` afterwards changes the member but not that copy.
    workers.here = placeOfUser;
    workers.detectors[TurnStep::weather] = weatherDetector(workers.here, services, clock);
    workers.detectors[TurnStep::places] = placesDetector(services);
    workers.detectors[TurnStep::route] = routeDetector(services);
    workers.detectors[TurnStep::searchFilter] = searchFilterDetector(services);
    // Binds the services and the clock, so callers pass only the place and the log.
    workers.weatherReport = [services, clock](QString place, std::shared_ptr<ResearchLog> log) {
        return WeatherTool::fetch(place, log, services, clock);
    };
    workers.updateMemory = learnFrom;
    workers.detectors[TurnStep::mailReading] = MailSteps::reading();
    workers.detectors[TurnStep::mailWriting] = MailSteps::writing();
    workers.isMailRequest = MailWriter::isMailRequest;
    // The detectors and the report above hold their own copies, so moving is possible only here,
    // after the last of them is made.
    workers.services = std::move(services);
    return workers;
}
