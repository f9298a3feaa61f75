#pragma once

#include <QString>
#include <exception>

// Why a streamed answer failed, as far as the turn's recovery cares.
struct StreamFailure {
    enum class Kind { guardrail, contextOverflow, other };

    Kind kind = Kind::other;
    QString description;  // the error rendered as text, for the chat's error

    static StreamFailure of(const std::exception& error);

    bool operator==(const StreamFailure&) const = default;
};
