#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <optional>

// A note of a window, or an archived exchange of a chat.
struct MemoryEntry {
    enum class Kind { note, chat };

    QUuid id = QUuid::createUuid();
    QDateTime date = QDateTime::currentDateTimeUtc();
    Kind kind = Kind::note;
    QString text;
    std::optional<QUuid> windowID;    // notes only
    std::optional<bool> automatic;    // "auto" in the file: true for notes the system wrote
    std::optional<int> tokens;        // cached count of `text`

    bool isNote() const { return kind == Kind::note; }
    bool operator==(const MemoryEntry&) const = default;

    static QString toString(Kind kind);  // "note", "chat"
    static std::optional<Kind> kindFromString(QStringView raw);
};

size_t qHash(const MemoryEntry& entry, size_t seed = 0) noexcept;
