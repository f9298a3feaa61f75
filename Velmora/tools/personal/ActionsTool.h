#pragma once

#include "tools/personal/ShortcutRunner.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class ResearchLog;

// Runs one of the user's shortcuts by name from a chat message
// ("Führe den Kurzbefehl Morgenroutine aus", "Run the shortcut Good Morning").
namespace ActionsTool {
// The shortcut name the message asks to run: 1 to 59 characters, quotes removed.
std::optional<QString> shortcutName(const QString& text);
QCoro::Task<QString> runShortcut(QString name, ResearchLog& log);
QCoro::Task<QString> runShortcut(QString name, ResearchLog& log, ShortcutRunner runner);
}
