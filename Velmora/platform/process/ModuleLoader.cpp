#include "platform/process/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QSet>
#include <QtDebug>

namespace {
QMutex& lock() {
    static QMutex mutex;
    return mutex;
}

// Modules by name; a module that failed to load is kept as null, so it is tried once. Never
// destroyed, like the modules: objects they made outlive the exit handlers.
QHash<QString, QLibrary*>& modules() {
    static auto* const loaded = new QHash<QString, QLibrary*>;
    return *loaded;
}

// Whether a library was put in front of every process (LD_PRELOAD, /etc/ld.so.preload): an
// allocator or a tracer that must see every call, also those within a module.
bool somethingPreloaded() {
    return !qEnvironmentVariableIsEmpty("LD_PRELOAD") || QFileInfo::exists(QStringLiteral("/etc/ld.so.preload"));
}

// Modules whose libraries share nothing with the program but the C and C++ runtimes and Qt Core
// (their own inline code is hidden): their symbols are looked up among their own libraries
// first, not first through every library of the program. Poppler's libraries bind every symbol
// as they load, and that walk was most of loading them. What is preloaded, and the sanitizers'
// runtime, would then be passed by within the module: with either the module binds as usual.
bool bindsWithin(const QString& name) {
#ifdef VELMORA_SANITIZED
    Q_UNUSED(name);
    return false;
#else
    return name == QLatin1String("velmora-pdf") && !somethingPreloaded();
#endif
}

QString programFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QLibrary* load(const QString& name) {
    const QString path = ModuleLoader::pathIn(programFolder(), name);
    if (path.isEmpty()) {
        qWarning().noquote() << "Velmora: the module" << name << "is not installed";
        return nullptr;
    }
    // Never unloaded: objects it made live as long as the process.
    auto* library = new QLibrary(path);
    if (bindsWithin(name))
        library->setLoadHints(QLibrary::DeepBindHint);
    if (!library->load()) {
        qWarning().noquote() << "Velmora:" << library->errorString();
        delete library;
        return nullptr;
    }
    return library;
}
}

bool ModuleLoader::isLoaded(const QString& name) {
    const QMutexLocker locked(&lock());
    return modules().value(name) != nullptr;
}

QString ModuleLoader::pathIn(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    const QString file = name + QStringLiteral(".so");
    for (const QString& candidate :
         {dir.filePath(file), dir.filePath(QStringLiteral(VELMORA_MODULES_INSTALLED "/") + file)}) {
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

QFunctionPointer ModuleLoader::resolve(const QString& name, const char* symbol) {
    const QMutexLocker locked(&lock());
    auto found = modules().find(name);
    if (found == modules().end())
        found = modules().insert(name, load(name));
    if (!*found)
        return nullptr;
    const QFunctionPointer function = (*found)->resolve(symbol);
    if (!function)
        qWarning().noquote() << "Velmora: the module" << name << "has no" << symbol;
    return function;
}
