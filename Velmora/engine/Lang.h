#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/text/LanguageRecognizer.h"

// The language of the user interface and of answers, with the words and instruction texts
// each language puts into prompts, documents and tables. Used like an enum: Lang::de,
// `switch (lang)`, `lang == Lang::sv`.
class Lang {
public:
    enum Value : unsigned char { de, en, sv };

    constexpr Lang(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<Value, 3> allCases{de, en, sv};

    // "de", "en", "sv"; fromRaw accepts exactly these (case-sensitive).
    QString rawValue() const;
    static std::optional<Lang> fromRaw(const QString& raw);
    QString toString() const { return rawValue(); }
    static std::optional<Lang> fromString(const QString& raw) { return fromRaw(raw); }
    constexpr int index() const { return int(m_value); }

    QString name() const; // the language's German name, for German model instructions
    QString hint() const; // appended to prompts: empty for German
    QLocale locale() const;
    QString subject() const;
    QString placePlaceholder() const;
    QString namePlaceholder() const;
    QString page() const;
    QString per() const;
    QString count() const;
    QString sum() const;
    QString average() const;
    QString total() const;
    QString letter() const;
    QString factInstructions() const;
    QString rememberInstructions() const;

    // The locale clock times are shown in: the UI language's, as every answer shows its
    // times, so that one window never shows "1:44 PM" beside "12:00–13:00".
    static QLocale clockLocale();

    // The UI language, read from the user's preferred languages on every call.
    static Lang ui();
    // The first preferred language whose first two characters are de, en or sv; else en.
    static Lang fromPreferredLanguages(const QStringList& preferred);
    // Replaces the system's preferred languages until called with nullopt.
    static void setPreferredLanguagesForTesting(std::optional<QStringList> preferred);

    // The text for the UI language.
    static QString t(const QString& de, const QString& en, const QString& sv);

    // The language a text is written in, or `fallback` when that cannot be told with
    // a probability of at least 0.6.
    static Lang detect(const QString& text, Lang fallback);
    // The same decision over any source of hypotheses, which receives the text window judged.
    using HypothesesSource = std::function<std::vector<LanguageHypothesis>(const QString& window)>;
    static Lang detect(const QString& text, Lang fallback, const HypothesesSource& hypotheses);
    // The language a text is written in, when it can be told as `detect` tells it.
    static std::optional<Lang> recognized(const QString& text);
    static std::optional<Lang> recognized(const QString& text, const HypothesesSource& hypotheses);

private:
    QString pick(const QString& de, const QString& en, const QString& sv) const;

    Value m_value;
};

size_t qHash(Lang lang, size_t seed = 0) noexcept;

template <>
struct std::hash<Lang> {
    size_t operator()(Lang lang) const noexcept { return std::hash<int>()(lang.index()); }
};
