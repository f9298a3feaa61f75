#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Cuts text into sentences at Unicode sentence boundaries (UAX #29), where the titles, month
// and clock abbreviations of German, English and Swedish end nothing, whatever the text's
// language: "Dr. Müller", "am 19. Sept. an", "kl. 19", "at 7 p.m. to". A sentence typed in
// lower case after a full stop still starts one: "ruf anna an. erinnere mich morgen" is two.
// ICU's own abbreviation lists ("ss=standard") are not used: they match the ends of longer
// words, so that "Zahl die Steuer. Ruf an" or "Kauf Bier. Ruf an" would be one sentence.
namespace Sentences {
// Each sentence as it stands in the text, with its trailing spaces and line breaks.
QStringList split(const QString& text);
// Where each sentence but the last ends: the offset of its last character before the spaces
// that follow it, that is its mark, a closing quote or bracket, or its line break.
QList<qsizetype> ends(const QString& text);
}
