#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

// A failure of the language model. Coroutines carry it to the awaiting caller, who tells
// the cases apart by kind(), never by message text.
class GenerationError : public std::exception {
public:
    enum class Kind {
        exceededContextWindowSize,
        guardrailViolation,
        refusal,
        decodingFailure,
        assetsUnavailable,
        unsupportedLanguageOrLocale,
        rateLimited,
        concurrentRequests,
    };

    explicit GenerationError(Kind kind, const QString& detail = {});

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // The error rendered as text: the kind's name, then the detail when there is one.
    QString description() const;
    const char* what() const noexcept override;

    static QString toString(Kind kind);
    static std::optional<Kind> fromString(const QString& name);

private:
    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};
