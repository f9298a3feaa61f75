#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The worker ended the turn itself with this answer.
struct StepEnding {
    QString text;
    // The answer's chips; none takes the research-log lines of the turn.
    std::optional<QStringList> chips;
    bool archive = true;

    bool operator==(const StepEnding&) const = default;
};
