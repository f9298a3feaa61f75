/*
 * Reads and writes the location switch under one shared key, so that both sides mean the same
 * setting.
 */
#include "tools/web/LocationPreference.h"

#include "platform/store/UserDefaults.h"

namespace {
const QString key = QStringLiteral("useLocation");
}

namespace LocationPreference {

bool enabled(const QSettings& settings) {
    return UserDefaults::switchValue(settings, key);
}

bool setEnabled(QSettings& settings, bool enabled) {
    return UserDefaults::write(settings, key, enabled);
}

}
