/*
 * Names the model variants as text and passes each question about the model to the shared
 * LanguageModelBackend. The object itself holds just a use case and guardrails, and the forwarded
 * calls don't hand these over. The backend is looked up anew on each call.
 */
#include "platform/lm/SystemLanguageModel.h"

#include "platform/lm/EnumNames.h"
#include "platform/lm/LanguageModelBackend.h"

namespace {
using UseCase = SystemLanguageModel::UseCase;
using Guardrails = SystemLanguageModel::Guardrails;

constexpr std::array<EnumNames::Entry<UseCase>, 2> useCaseNames{{
    {UseCase::general, "general"},
    {UseCase::contentTagging, "contentTagging"},
}};

// The text for Guardrails::standard is "default", not the enumerator's name. Thus
// toString(standard) gives "default", and the text "standard" matches no entry here.
constexpr std::array<EnumNames::Entry<Guardrails>, 2> guardrailNames{{
    {Guardrails::standard, "default"},
    {Guardrails::permissiveContentTransformations, "permissiveContentTransformations"},
}};
}

SystemLanguageModel::SystemLanguageModel(UseCase useCase, Guardrails guardrails)
    : m_useCase(useCase), m_guardrails(guardrails) {}

SystemLanguageModel SystemLanguageModel::defaultModel() {
    return SystemLanguageModel();
}

bool SystemLanguageModel::supportsImages() const {
    return LanguageModelBackend::shared()->supportsImages();
}

ModelAvailability SystemLanguageModel::availability() const {
    return LanguageModelBackend::shared()->availability();
}

QCoro::Task<ModelAvailability> SystemLanguageModel::prepare() const {
    // The handle is a local of the coroutine, so it stays in the frame until the backend's task
    // has finished, even if shared() would return another backend by then.
    const auto backend = LanguageModelBackend::shared();
    auto preparing = backend->prepare();
    co_return co_await std::move(preparing);
}

QCoro::Task<int> SystemLanguageModel::tokenCount(QString text) const {
    const auto backend = LanguageModelBackend::shared();
    auto counting = backend->tokenCount(text);
    co_return co_await std::move(counting);
}

QString SystemLanguageModel::toString(UseCase useCase) {
    return EnumNames::nameOf(useCaseNames, useCase);
}

QString SystemLanguageModel::toString(Guardrails guardrails) {
    return EnumNames::nameOf(guardrailNames, guardrails);
}

std::optional<UseCase> SystemLanguageModel::useCaseFromString(const QString& name) {
    return EnumNames::valueNamed(useCaseNames, name);
}

std::optional<Guardrails> SystemLanguageModel::guardrailsFromString(const QString& name) {
    return EnumNames::valueNamed(guardrailNames, name);
}
