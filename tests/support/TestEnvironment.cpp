/*
 * Moves the process into a temporary folder tree by pointing HOME and the XDG variables at it, and
 * fixes the locale. isolate() has to run before code that looks these variables up, or that code
 * finds the user's own folders.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QTemporaryDir& root() {
    // Made on the first call and shared by isolate() and home(); its destructor removes the tree
    // at exit.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"));
    return dir;
}

void setFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    // The XDG standard asks for a runtime folder only its owner can enter.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(variable, path.toLocal8Bit());
}
}

namespace TestEnvironment {

void isolate() {
    const QString base = root().path();
    setFolder("HOME", base + QStringLiteral("/home"));
    setFolder("XDG_CONFIG_HOME", base + QStringLiteral("/home/.config"));
    setFolder("XDG_DATA_HOME", base + QStringLiteral("/home/.local/share"));
    setFolder("XDG_CACHE_HOME", base + QStringLiteral("/home/.cache"));
    setFolder("XDG_RUNTIME_DIR", base + QStringLiteral("/runtime"));
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
}

QString home() {
    return root().path() + QStringLiteral("/home");
}

QString fixturePath(const QString& relative) {
    return QStringLiteral(VELMORA_TEST_FIXTURES "/") + relative;
}

}
