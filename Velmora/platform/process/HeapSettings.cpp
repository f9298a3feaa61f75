/*
 * Fixes glibc's mmap and trim thresholds at 32 MB, ending their automatic adjustment.
 */
#include "platform/process/HeapSettings.h"

#include <malloc.h>

namespace HeapSettings {

void reuseMidsizeBlocks() {
    constexpr int mappedFrom = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TRIM_THRESHOLD, mappedFrom);
}

}
