#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

struct LanguageHypothesis {
    QString language; // ISO 639-1 code
    double probability = 0;
    bool operator==(const LanguageHypothesis&) const = default;
};

// Tells which of a few languages a text is written in, with a probability for each. It weighs
// the text's character n-grams against exttextcat's language profiles and counts the
// language's common words, on top of a prior weight per language.
class LanguageRecognizer {
public:
    // `languages` limits the answer (codes without a profile are never proposed); `priors`
    // weighs them (missing ones count as equally likely among the rest).
    explicit LanguageRecognizer(QStringList languages, QHash<QString, double> priors = {});

    // The most probable languages first, at most `maximum`; none for a text without words.
    std::vector<LanguageHypothesis> hypotheses(const QString& text, int maximum) const;

private:
    double prior(const QString& language) const;

    QStringList m_languages;
    QHash<QString, double> m_priors;
};
