#pragma once

#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

// A named token budget for notes; the core window's notes enter every chat.
struct ContextWindow {
    QUuid id = QUuid::createUuid();
    QString name;
    int capacity = 0;          // tokens
    std::optional<bool> core;  // a stored false behaves like none

    bool isCore() const { return core.value_or(false); }
    bool operator==(const ContextWindow&) const = default;
};

size_t qHash(const ContextWindow& window, size_t seed = 0) noexcept;
