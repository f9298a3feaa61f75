#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// The version and build number the build declares, read once.
namespace AppInfo {
QString version();  // "?" when the build declares none
QString build();    // "?" when the build declares none
QString label();    // "0.1.0 (Build 1)"
bool isRelease();
// When the running program file was last changed; nothing when that cannot be read.
std::optional<QDateTime> buildDate();
// "?" for a value the build left empty.
QString declared(const QString& value);
}
