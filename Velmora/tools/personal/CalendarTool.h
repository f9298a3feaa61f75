#pragma once

#include "memory/Clock.h"
#include "platform/calendar/CalendarItems.h"
#include "platform/calendar/CalendarStore.h"

#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ResearchLog;

// Calendar events, the agenda, reminders, the task list and checking tasks off, over the
// user's calendar folder and without the model. Every worker returns a finished Markdown
// answer in the UI language and writes its own research-log line.
namespace CalendarTool {

// A finished answer, and whether it says that what the message asked was not done: a change
// not saved, or a day asked about that does not exist.
struct Answer {
    Answer(QString text, bool unsaved = false) : text(std::move(text)), unsaved(unsaved) {}

    QString text;
    bool unsaved = false;

    bool operator==(const Answer&) const = default;
};

// Where "now" and the user's zone come from; an empty clock restores the system's.
void setClock(Clock clock);
QDateTime now();
CalendarStore store();

// Adds the event the message describes. When it names a date with a year that has passed,
// the answer asks for the right year, and the chat's next message may answer it: the
// question belongs to the answer `answerID`.
QCoro::Task<Answer> addEvent(QString text, std::shared_ptr<ResearchLog> log, QUuid answerID);
// Whether the year question waits for the message that follows the answer `previousAnswerID`.
bool waitsForYear(const std::optional<QUuid>& previousAnswerID);
// A question waiting for the message after `previousAnswerID` waits for the one after `answerID`.
void waitPast(const std::optional<QUuid>& previousAnswerID, const QUuid& answerID);
// Moves the waiting event to the year the message names, or keeps it; nothing for any other
// message. The question is gone afterwards in every case.
QCoro::Task<std::optional<Answer>> answerYearQuestion(QString text);
QCoro::Task<Answer> agenda(QString text, std::shared_ptr<ResearchLog> log);
QCoro::Task<Answer> addReminder(QString text, std::shared_ptr<ResearchLog> log);
QCoro::Task<Answer> listTasks(QString text, std::shared_ptr<ResearchLog> log);
QCoro::Task<Answer> completeTask(QString text, std::shared_ptr<ResearchLog> log);

// The sentence that describes a saved event, after the verb ("Eingetragen", "Verschoben").
QString describe(const CalendarEvent& event, const QString& verb);
}
