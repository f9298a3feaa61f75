/*
 * Picks, creates and returns the folders the app writes to, and builds file names inside them.
 * Each request for a folder takes one mutex, chooses the override or else the default, creates the
 * folder when it is missing and sets its permissions again, so no set-up call has to come first.
 * Temporary names are cleaned before they are joined to their folder.
 */
#include "platform/store/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace {
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
// Well below the 255 bytes a Linux file name may hold, leaving room for the extension.
constexpr int maxBaseNameBytes = 120;
const QString fallbackBaseName = QStringLiteral("Velmora");

// Both paths are read and written under the mutex; an empty one means the default applies.
struct Overrides {
    QMutex mutex;
    QString dataPath;
    QString temporaryPath;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

QString defaultDataPath() {
    // Not AppDataLocation: with the organisation set as well it would nest Velmora/Velmora.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Velmora");
}

QString defaultTemporaryPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeInfo(runtime);
    if (!runtime.isEmpty() && runtimeInfo.isDir() && runtimeInfo.isWritable())
        return runtime + QStringLiteral("/velmora");
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/velmora");
}

bool isForbidden(QChar c) {
    return c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control;
}

// The UTF-8 size of the character at `index`. A surrogate pair counts 4 as a whole, and a lone
// surrogate counts 3.
qsizetype utf8Length(QStringView text, qsizetype index) {
    const char16_t unit = text[index].unicode();
    if (unit < 0x80)
        return 1;
    if (unit < 0x800)
        return 2;
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && QChar::isLowSurrogate(text[index + 1].unicode()))
        return 4;
    return 3;
}

// Cuts at a character boundary so that the UTF-8 form stays within the cap.
QString capped(const QString& text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = utf8Length(text, i);
        // With 50 characters of 3 bytes each, 40 fill the cap of 120 exactly and the 41st would
        // make 123, so the first 40 stay.
        if (bytes + length > maxBaseNameBytes)
            return text.left(i);
        bytes += length;
        // A pair takes two UTF-16 units, so stepping over both keeps the cut from falling between
        // them.
        i += length == 4 ? 2 : 1;
    }
    return text;
}

QString withoutLeadingDotsAndBlanks(QString text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'.' || text[start].isSpace()))
        ++start;
    return text.mid(start);
}
}

namespace DataFolder {

QString privateFolder(const QString& path) {
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Only the parents come from mkpath; the folder itself is made with its narrow permissions
        // from the start rather than being open until the next step.
        QDir().mkdir(path, ownerOnly);
    }
    QFile::setPermissions(path, ownerOnly);
    return path;
}

QString path() {
    // The mutex is not recursive, so callers such as filePath must not hold it already.
    QMutexLocker lock(&overrides().mutex);
    return privateFolder(overrides().dataPath.isEmpty() ? defaultDataPath() : overrides().dataPath);
}

QString filePath(const QString& fileName) {
    return path() + u'/' + fileName;
}

QString temporaryPath() {
    QMutexLocker lock(&overrides().mutex);
    return privateFolder(overrides().temporaryPath.isEmpty() ? defaultTemporaryPath()
                                                                   : overrides().temporaryPath);
}

QString temporaryFilePath(const QString& baseName, const QString& extension) {
    return temporaryPath() + u'/' + safeTemporaryName(baseName, extension);
}

QString safeTemporaryName(const QString& baseName, const QString& extension) {
    QString stem = baseName;
    for (QChar& c : stem) {
        if (isForbidden(c))
            c = u'_';
    }
    const QString suffix = u'.' + extension;
    // Taken off before the cut, so the extension is neither doubled nor counted in the cap:
    // "Plan.PDF" with "pdf" becomes "Plan.pdf".
    if (stem.endsWith(suffix, Qt::CaseInsensitive))
        stem.chop(suffix.size());
    // Separators are already "_" here: "../Plan.pdf" is ".._Plan" by now and ends as "_Plan.pdf".
    stem = capped(withoutLeadingDotsAndBlanks(stem));
    return (stem.isEmpty() ? fallbackBaseName : stem) + suffix;
}

void overridePaths(const QString& dataPath, const QString& temporaryPath) {
    QMutexLocker lock(&overrides().mutex);
    overrides().dataPath = dataPath;
    overrides().temporaryPath = temporaryPath;
}

}
