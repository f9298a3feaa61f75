/*
 * Tests whether the message asks for a receipt and, if so, supplies a job that reads the
 * attachment text; an exception during the reading becomes a pass.
 */
#include "pipeline/ReceiptStep.h"

#include "engine/ChatTasks.h"

using namespace Qt::Literals::StringLiterals;

namespace ReceiptStep {

QCoro::Task<StepOutcome> run(ChainInput input) {
    // German in every language: the chip shown with the answer translates it.
    input.log->add(u"Aufgabe: Beleg auslesen"_s);
    try {
        auto reading = ChatTasks::invoice(input.attachmentText);
        const QString listing = co_await reading;
        co_return StepAnswer{.text = listing, .claimed = false, .skipUpdate = false};
    } catch (const std::exception&) {
        co_return StepPassed{};
    }
}

TurnWorkers::Detector detector() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (!ChatTasks::wantsInvoice(input.text))
            return std::nullopt;
        // The input is captured by value, so the job still has it when it runs after the detector
        // has returned.
        return [input](TurnWorkers::ShowStatus) { return run(input); };
    };
}

}
