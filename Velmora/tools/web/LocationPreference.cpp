#include "tools/web/LocationPreference.h"

#include "platform/store/UserDefaults.h"

namespace {
const QString key = QStringLiteral("useLocation");
}

namespace LocationPreference {

bool enabled(const QSettings& settings) {
    return UserDefaults::switchValue(settings, key);
}

void setEnabled(QSettings& settings, bool enabled) {
    UserDefaults::write(settings, key, enabled);
}

}
