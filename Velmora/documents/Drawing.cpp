#include "documents/Drawing.h"

#include "platform/process/ModuleLoader.h"

// Defined where the drawing parts are linked in (the tests, the benchmarks), else null.
extern "C" Drawing* velmoraDrawingParts() __attribute__((weak));

Drawing* Drawing::parts() {
    static Drawing* const drawing = velmoraDrawingParts
                                        ? velmoraDrawingParts()
                                        : ModuleLoader::make<Drawing>(QString::fromLatin1(moduleName), factoryName);
    return drawing;
}
