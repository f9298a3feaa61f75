/*
 * Builds the detectors that let the calendar answer a message. A detector runs in two stages: a
 * quick test on the input, giving nullopt when the message is not for it, and a job that does the
 * work when called. Most pair a test with a CalendarTool worker through stepFor(), and
 * answerWith() turns the worker's answer into a step outcome. A job can still pass the message on,
 * so a matching test does not guarantee an answer.
 */
#include "pipeline/CalendarSteps.h"

#include "tools/personal/CalendarRequests.h"
#include "tools/personal/CalendarTool.h"

namespace CalendarSteps {

namespace {

using Worker = std::function<QCoro::Task<CalendarTool::Answer>(QString text, std::shared_ptr<ResearchLog> log)>;

// A worker that finds nothing asked of it ("Hake sie ab" with nothing named before) answers
// nothing, and the turn goes on.
QCoro::Task<StepOutcome> answerWith(QCoro::Task<CalendarTool::Answer> working, std::optional<ChatModel::Topic> topic) {
    const CalendarTool::Answer answer = co_await std::move(working);
    if (answer.text.isEmpty())
        co_return StepPassed{};
    // An answer that could not be saved is still shown; the failed flag carries that on beside the
    // text.
    co_return StepAnswer{.text = answer.text, .topic = topic, .failed = answer.unsaved};
}

TurnWorkers::Detector stepFor(bool (*asks)(const QString&), Worker worker,
                              std::optional<ChatModel::Topic> topic = std::nullopt) {
    return [asks, worker, topic](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (!asks(input.text))
            return std::nullopt;
        // The input is captured by copy, because the job may run after the detector's reference
        // has ended.
        return [worker, topic, input](TurnWorkers::ShowStatus) { return answerWith(worker(input.text, input.log), topic); };
    };
}

QCoro::Task<StepOutcome> answerYear(QString text) {
    auto answering = CalendarTool::answerYearQuestion(text);
    const std::optional<CalendarTool::Answer> answer = co_await answering;
    // Here a missing answer, not an empty text, means that the message did not answer the
    // question.
    if (!answer)
        co_return StepPassed{};
    co_return StepAnswer{.text = answer->text, .failed = answer->unsaved};
}

// The reminder form must come before any word asking to call, text or mail someone, as the
// call and message steps' gate reads it.
bool asksForReminder(const QString& text) {
    return CalendarRequests::isReminderRequest(text) && CalendarRequests::isCalendarCommand(text);
}

}

TurnWorkers::Detector yearQuestion() {
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        // The test looks at the previous answer alone, not at the text; whether the message names
        // a year is left to the job.
        if (!CalendarTool::waitsForYear(input.previousAnswerID))
            return std::nullopt;
        return [text = input.text](TurnWorkers::ShowStatus) { return answerYear(text); };
    };
}

void yearQuestionWaits(const ChainInput& input) {
    // The next message will carry this turn's answer as its previousAnswerID, the id
    // yearQuestion() asks about, so both ids are handed over.
    CalendarTool::waitPast(input.previousAnswerID, input.answerID);
}

TurnWorkers::Detector completeTask() {
    return stepFor(CalendarRequests::isCompleteRequest, CalendarTool::completeTask);
}

TurnWorkers::Detector taskList() {
    return stepFor(CalendarRequests::isTaskListQuestion, CalendarTool::listTasks);
}

TurnWorkers::Detector event() {
    // Written out because addEvent also takes the answer's id, which a Worker, given just text and
    // log, cannot pass.
    return [](const ChainInput& input) -> std::optional<TurnWorkers::StepJob> {
        if (!CalendarRequests::isEventRequest(input.text))
            return std::nullopt;
        return [input](TurnWorkers::ShowStatus) {
            return answerWith(CalendarTool::addEvent(input.text, input.log, input.answerID), std::nullopt);
        };
    };
}

TurnWorkers::Detector reminder() {
    return stepFor(asksForReminder, CalendarTool::addReminder);
}

TurnWorkers::Detector agenda() {
    return stepFor(CalendarRequests::isAgendaQuestion, CalendarTool::agenda, ChatModel::AgendaTopic{});
}

}
