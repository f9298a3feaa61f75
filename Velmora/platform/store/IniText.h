#pragma once

#include <QByteArray>
#include <QSettings>

// The text of QSettings' INI files, written and read the way Qt itself does: the settings
// file stays the same file whichever side writes it. Keys of the top level go into
// [General], "a/b" into [a] as "b"; strings are UTF-8 with C escapes, quoted where a comma,
// semicolon, equals sign or an outer space would change their meaning. When reading, a ';'
// outside quotes starts a comment, a backslash carries a value over a line break, and a
// line break inside quotes belongs to the value, as in QSettings.
namespace IniText {
QByteArray encode(const QSettings::SettingsMap& settings);
QSettings::SettingsMap decode(const QByteArray& text);
}
