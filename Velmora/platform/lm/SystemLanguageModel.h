#pragma once

#include "platform/lm/ModelAvailability.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The on-device model as sessions see it. Both variants use the same weights here; the
// variant travels with every request so callers can tell which one answered.
class SystemLanguageModel {
public:
    enum class UseCase { general, contentTagging };
    enum class Guardrails { standard, permissiveContentTransformations };

    explicit SystemLanguageModel(UseCase useCase = UseCase::general,
                                 Guardrails guardrails = Guardrails::standard);

    // The model with its default use case and guardrails.
    static SystemLanguageModel defaultModel();

    UseCase useCase() const { return m_useCase; }
    Guardrails guardrails() const { return m_guardrails; }

    // Without waiting: a model still loading reports "model not ready".
    ModelAvailability availability() const;
    // Waits until the model has loaded (or failed to) and reports the outcome.
    QCoro::Task<ModelAvailability> prepare() const;
    // Number of tokens the model sees in the text taken as a prompt.
    QCoro::Task<int> tokenCount(QString text) const;
    // Pictures in a prompt reach the model as pictures (not only as their recognised text).
    bool supportsImages() const;

    static QString toString(UseCase useCase);
    static QString toString(Guardrails guardrails);
    static std::optional<UseCase> useCaseFromString(const QString& name);
    static std::optional<Guardrails> guardrailsFromString(const QString& name);

    bool operator==(const SystemLanguageModel&) const = default;

private:
    UseCase m_useCase;
    Guardrails m_guardrails;
};
