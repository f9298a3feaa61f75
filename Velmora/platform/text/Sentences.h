#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Cuts text into sentences at Unicode sentence boundaries (UAX #29), where the abbreviations of
// the text's language, written as that language writes them, end nothing: "Dr. Müller", "am 19.
// Sept. an", "am Mo. um 9", "kl. 19", "at 7 p.m. to"; nor does a German ordinal before its noun
// ("zum 80. Geburtstag"). A sentence typed in lower case after a full stop still starts one:
// "ruf anna an. erinnere mich morgen" is two. ICU's own abbreviation lists ("ss=standard") are
// not used: they match the ends of longer words, so that "Zahl die Steuer. Ruf an" or "Kauf
// Bier. Ruf an" would be one sentence.
namespace Sentences {

// What the caller knows of the text: its language ("de", "en" or "sv"; empty when unknown,
// then the abbreviations of all three count), and which words open a request: a full stop
// before a capitalised one always ends a sentence ("Heute kommt Jan. Erinnere mich …").
struct Cues {
    QString language;
    std::function<bool(const QString& opening)> opensRequest;
};

// Each sentence as it stands in the text, with its trailing spaces and line breaks.
QStringList split(const QString& text, const Cues& cues = {});
// Where each sentence but the last ends: the offset of its last character before the spaces
// that follow it, that is its mark, a closing quote or bracket, or its line break.
QList<qsizetype> ends(const QString& text, const Cues& cues = {});
}
