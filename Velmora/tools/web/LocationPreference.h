#pragma once

#include <QSettings>

// Whether the current place may be determined and used: the "useLocation" setting,
// true unless the user switched it off.
namespace LocationPreference {
bool enabled(const QSettings& settings);
void setEnabled(QSettings& settings, bool enabled);
}
