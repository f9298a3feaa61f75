#pragma once

#include <QSettings>

// Whether the current place may be determined and used: the "useLocation" setting,
// true unless the user switched it off.
namespace LocationPreference {
bool enabled(const QSettings& settings);
// False when the settings file could not be written.
bool setEnabled(QSettings& settings, bool enabled);
}
