#pragma once

#include <QString>
#include <optional>

// Which calendar request a chat message is: each test carries the vetoes that hand a
// message whose words overlap (a "termin", an "aufgabe", "steht an") to its neighbours.
namespace CalendarRequests {
bool isCompleteRequest(const QString& text);
bool isTaskRequest(const QString& text);
bool isReminderRequest(const QString& text);
bool isEventRequest(const QString& text);
bool isTaskListQuestion(const QString& text);
bool isAgendaQuestion(const QString& text);
// The message itself asks the calendar: its check-off, list, reminder, to-do, event or
// removal form comes before any word asking to call, text or mail someone, or the task it
// names holds those words ("Hake Call the dentist ab"). "Call Bob about the new task" and
// "Ruf Oma an, die Wäsche ist erledigt" only mention the calendar.
bool isCalendarCommand(const QString& text);
// Where that calendar form begins in the message, if it has one.
std::optional<qsizetype> commandStart(const QString& text);
// "Put the dentist on Friday", "Leg den Zahnarzt auf Dienstag": the verb that puts an event
// on a day, and the word before that day, are no part of its title.
QString withoutPlacing(const QString& clause);
}
