/*
 * Reports the version and build number compiled in through macros, and takes the program file's
 * modification time as the build date. Values are kept in function statics after the first call.
 */
#include "ui/settings/AppInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace AppInfo {

QString version() {
    static const QString value = declared(QStringLiteral(VELMORA_VERSION));
    return value;
}

QString build() {
    static const QString value = declared(QStringLiteral(VELMORA_BUILD_NUMBER));
    return value;
}

QString label() {
    return version() + QStringLiteral(" (Build ") + build() + u')';
}

bool isRelease() {
    return true;
}

std::optional<QDateTime> buildDate() {
    // Needs the application object to exist at the first call, because that result, even an empty
    // one, is kept for the rest of the run.
    static const std::optional<QDateTime> date = []() -> std::optional<QDateTime> {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        const QDateTime modified = program.lastModified();
        if (!program.exists() || !modified.isValid())
            return std::nullopt;
        return modified;
    }();
    return date;
}

QString declared(const QString& value) {
    return value.isEmpty() ? QStringLiteral("?") : value;
}

}
