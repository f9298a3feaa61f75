#pragma once

#include "engine/Lang.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// What the automatic memory update after an answer is given.
struct MemoryUpdateRequest {
    std::optional<QUuid> window;     // where new notes go; none lets the updater choose
    QString prompt;                  // the turn's question
    QString conversation;            // the user's messages, one per line
    Lang lang = Lang::de;
    std::optional<QString> research; // the answer, when it rests on a search of this turn
    QStringList sources;             // the pages and articles read in this turn

    bool operator==(const MemoryUpdateRequest&) const = default;
};
