#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What velmora-widget says in a terminal, in the first of the user's preferred languages
// it speaks (German, English or Swedish).
namespace WidgetCommandLine {

// The usage and the options; the smoke test's option is not listed.
QString help(const QStringList& preferredLanguages);
// Said when it ends because the desktop has no tray to live in.
QString noSystemTray(const QStringList& preferredLanguages);
// The message for the first option of `arguments` (the program first) the widget does not
// know, with the usage; none when it knows them all.
std::optional<QString> unknownOption(const QStringList& arguments, const QStringList& preferredLanguages);

}  // namespace WidgetCommandLine
