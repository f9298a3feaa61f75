#include "memory/MemoryEntry.h"

QString MemoryEntry::toString(Kind kind) {
    return kind == Kind::note ? QStringLiteral("note") : QStringLiteral("chat");
}

std::optional<MemoryEntry::Kind> MemoryEntry::kindFromString(QStringView raw) {
    if (raw == u"note")
        return Kind::note;
    if (raw == u"chat")
        return Kind::chat;
    return std::nullopt;
}

size_t qHash(const MemoryEntry& entry, size_t seed) noexcept {
    // Equal entries have equal ids, so the id alone spreads them well enough.
    return qHash(entry.id, seed);
}
