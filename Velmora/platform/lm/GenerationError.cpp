/*
 * Builds the error's text from its kind and detail, and maps kinds to names and back through one
 * shared table.
 */
#include "platform/lm/GenerationError.h"

#include "platform/lm/EnumNames.h"

namespace {
using Kind = GenerationError::Kind;

// A new kind needs an entry here and a larger size; without one its name would be empty and
// fromString() could not find it.
constexpr std::array<EnumNames::Entry<Kind>, 8> kindNames{{
    {Kind::exceededContextWindowSize, "exceededContextWindowSize"},
    {Kind::guardrailViolation, "guardrailViolation"},
    {Kind::refusal, "refusal"},
    {Kind::decodingFailure, "decodingFailure"},
    {Kind::assetsUnavailable, "assetsUnavailable"},
    {Kind::unsupportedLanguageOrLocale, "unsupportedLanguageOrLocale"},
    {Kind::rateLimited, "rateLimited"},
    {Kind::concurrentRequests, "concurrentRequests"},
}};
}

// description() reads m_kind and m_detail, so m_what must stay declared after both.
GenerationError::GenerationError(Kind kind, const QString& detail)
    : m_kind(kind), m_detail(detail), m_what(description().toUtf8()) {}

QString GenerationError::description() const {
    const QString name = toString(m_kind);
    return m_detail.isEmpty() ? name : name + QStringLiteral(": ") + m_detail;
}

// The pointer is valid only as long as this error object.
const char* GenerationError::what() const noexcept {
    return m_what.constData();
}

QString GenerationError::toString(Kind kind) {
    return EnumNames::nameOf(kindNames, kind);
}

std::optional<GenerationError::Kind> GenerationError::fromString(const QString& name) {
    return EnumNames::valueNamed(kindNames, name);
}
