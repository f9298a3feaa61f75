#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// What the automatic memory update reports.
struct MemoryUpdateResult {
    std::optional<QString> status;   // shown as the answer's note
    std::optional<QUuid> createdWindow;
    QStringList profileFacts;

    bool operator==(const MemoryUpdateResult&) const = default;
};
