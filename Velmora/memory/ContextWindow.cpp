#include "memory/ContextWindow.h"

size_t qHash(const ContextWindow& window, size_t seed) noexcept {
    // Equal windows have equal ids, so the id alone keeps hashing consistent with ==.
    return qHash(window.id, seed);
}
