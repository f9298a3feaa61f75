#pragma once

#include <QString>
#include <optional>

// Whether the language model can answer now, and if not, why.
struct ModelAvailability {
    enum class Reason { noModelFile, failedToLoad, modelNotReady };

    std::optional<Reason> unavailableReason;  // none: available
    QString detail;                           // e.g. the path that failed to load

    bool isAvailable() const { return !unavailableReason; }
    // "no model file", "failed to load", "model not ready"; empty when available.
    QString reason() const;

    static ModelAvailability available() { return {}; }
    static ModelAvailability unavailable(Reason reason, const QString& detail = {}) {
        return {reason, detail};
    }
    static QString toString(Reason reason);
    static std::optional<Reason> fromString(const QString& name);

    bool operator==(const ModelAvailability&) const = default;
};
