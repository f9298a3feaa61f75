#pragma once

#include <QString>
#include <QUrl>

// The app's version and build number, as the build declares them.
namespace AppInfo {
QString version();
QString build();
// "0.1.0 (Build 1)".
QString label();
// Every build is a release build.
inline constexpr bool isRelease = true;
// The maker's web site (setting "makerSiteURL").
QUrl makerSite();
}
