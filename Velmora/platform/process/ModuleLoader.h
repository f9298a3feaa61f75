#pragma once

#include <QString>
#include <QtGlobal>

// The optional parts (text recognition, mail reading, the scanner, speech synthesis) are
// modules of their own, each linked against its heavy library, so that a process maps those
// libraries only once it uses the part. A module makes its implementation through one
// extern "C" factory. Modules are found beside the program (the build tree), else in the
// installed modules folder relative to it. Thread-safe; a loaded module stays loaded.
class ModuleLoader {
public:
    // The factory `symbol` of the module `name` (its file name less ".so"), the module loaded
    // the first time; null when the module or its factory is missing, the reason logged once.
    template <typename Factory>
    static Factory factory(const QString& name, const char* symbol) {
        return reinterpret_cast<Factory>(resolve(name, symbol));
    }

    // What the module's factory `symbol`, taking nothing, makes; null without the module.
    template <typename Part>
    static Part* make(const QString& name, const char* symbol) {
        const auto makePart = factory<Part* (*)()>(name, symbol);
        return makePart ? makePart() : nullptr;
    }

    // Whether the module was loaded into this process; loads nothing.
    static bool isLoaded(const QString& name);

    // The module's file as found from `folder`, the program's folder; empty when absent.
    static QString pathIn(const QString& folder, const QString& name);

private:
    static QFunctionPointer resolve(const QString& name, const char* symbol);
};
