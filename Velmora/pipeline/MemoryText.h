#pragma once

#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

// The memory text of a chat's windows, read from the memory the first time a step asks for it
// and then kept: a large memory costs more to read than a direct answer does, and most steps
// never look at it. Copies share what was read. For the main thread, where the memory lives.
class MemoryText {
public:
    explicit MemoryText(QSet<QUuid> windowIDs);
    // A text already known (tests, steps run outside a turn).
    MemoryText(QString text = {});

    QString text() const;
    operator QString() const { return text(); }
    bool operator==(const MemoryText& other) const { return text() == other.text(); }

private:
    struct Reading {
        QSet<QUuid> windowIDs;
        std::optional<QString> text;
    };
    std::shared_ptr<Reading> m_reading;
};
