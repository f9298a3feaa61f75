#include "support/SaneTestScanner.h"

#include <dlfcn.h>

namespace {
// sane_exit unloads the backend after every scan, and LeakSanitizer names a block by the
// library mapped at its address when the program ends: by then one of Qt's image plugins,
// loaded in its place to write the page's PDF. Held here, the backend stays where its blocks
// were allocated, and a report names it.
bool keepBackendLoaded() {
    static void* const backend = dlopen(VELMORA_SANE_BACKENDS "/libsane-test.so.1", RTLD_LAZY);
    return backend != nullptr;
}
}

SaneTestScanner::SaneTestScanner() {
    m_config.write(QStringLiteral("dll.conf"), "");
    qputenv("SANE_CONFIG_DIR", m_config.path().toUtf8());
}

SaneTestScanner::~SaneTestScanner() {
    qunsetenv("SANE_CONFIG_DIR");
}

bool SaneTestScanner::enable(const QByteArray& settings) {
    m_config.write(QStringLiteral("test.conf"), settings);
    m_config.write(QStringLiteral("dll.conf"), "test\n");
    return keepBackendLoaded();
}
