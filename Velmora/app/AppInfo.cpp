/*
 * Reads version and build number from compile-time macros, and the site address from the user's
 * settings, opened anew on each call.
 */
#include "app/AppInfo.h"

#include "platform/store/UserDefaults.h"

namespace AppInfo {

QString version() {
    return QStringLiteral(VELMORA_VERSION);
}

QString build() {
    return QStringLiteral(VELMORA_BUILD);
}

QString label() {
    return version() + QStringLiteral(" (Build ") + build() + u')';
}

QUrl makerSite() {
    return QUrl(UserDefaults::open()->value(QStringLiteral("makerSiteURL"), QStringLiteral("https://kelvaro.studio")).toString());
}

}
