#include "platform/scanner/SaneScanner.h"

#include "platform/process/ModuleLoader.h"
#include "platform/scanner/Scanner.h"

namespace {
// SANE from the scanner module, loaded on first use; null without the module. Never deleted:
// a scan may still run on a worker thread while the process exits.
Scanner* scanner() {
    static Scanner* const sane = ModuleLoader::make<Scanner>(QStringLiteral("velmora-scanner"), "velmoraScanner");
    return sane;
}
}

namespace SaneScanner {

// Without the module, as when SANE cannot start: no scanner.
std::variant<Page, Failure> scanPage(std::stop_token stop) {
    if (stop.stop_requested())
        return Failure::cancelled;
    return scanner() ? scanner()->scanPage(stop) : Failure::noScanner;
}

}
