#pragma once

#include <QString>

// Which calendar request a chat message is: each test carries the vetoes that hand a
// message whose words overlap (a "termin", an "aufgabe", "steht an") to its neighbours.
namespace CalendarRequests {
bool isCompleteRequest(const QString& text);
bool isTaskRequest(const QString& text);
bool isReminderRequest(const QString& text);
bool isEventRequest(const QString& text);
bool isTaskListQuestion(const QString& text);
bool isAgendaQuestion(const QString& text);
}
