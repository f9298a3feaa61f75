/*
 * Checks where running text is cut into sentences in German, English and Swedish. Each case pairs
 * a text with the sentences expected from it, and the pieces are trimmed before they are compared.
 * The early tests split without hints; the later ones pass cues, either a language or a function
 * that recognises the opening of a request. Many cases come in opposing pairs, so loosening a rule
 * for one tends to break another.
 */
#include "platform/text/Sentences.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case {
    const char* text;
    QStringList sentences;
};

// Trims each piece, so a case does not depend on which piece holds the white space between two
// sentences.
void expectSplit(const Case& c) {
    QStringList trimmed;
    for (const QString& sentence : Sentences::split(QString::fromUtf8(c.text)))
        trimmed.append(sentence.trimmed());
    EXPECT_EQ(trimmed, c.sentences) << c.text;
}

}

TEST(Sentences, TitlesMonthsAndTheClockEndNoSentenceInAnyOfTheThreeLanguages) {
    // A capital after the full stop is no proof of a new sentence: "Dr. Smith" and "24.12.
    // Weihnachtsfeier" stay whole. Only the last row splits, at its line breaks, and there the
    // list numbers "1." and "2." stay with their items.
    const Case cases[] = {
        {"Remind me to call Dr. Smith tomorrow at 10am", {u"Remind me to call Dr. Smith tomorrow at 10am"_s}},
        {"Trag morgen um 10 Termin bei Dr. Müller ein", {u"Trag morgen um 10 Termin bei Dr. Müller ein"_s}},
        {"Kauf z. B. Milch", {u"Kauf z. B. Milch"_s}},
        {"call dr. smith tomorrow", {u"call dr. smith tomorrow"_s}},
        {"Remind me tomorrow at 7 p.m. to call Anna", {u"Remind me tomorrow at 7 p.m. to call Anna"_s}},
        {"Erinnere mich am 19. Sept. an die Steuer", {u"Erinnere mich am 19. Sept. an die Steuer"_s}},
        {"Erinnere mich am 19. September an die Steuer", {u"Erinnere mich am 19. September an die Steuer"_s}},
        {"am 3. Jan. um 9", {u"am 3. Jan. um 9"_s}},
        {"Neuer Termin am 24.12. Weihnachtsfeier", {u"Neuer Termin am 24.12. Weihnachtsfeier"_s}},
        {"Påminn mig kl. 19 om mamma", {u"Påminn mig kl. 19 om mamma"_s}},
        {"Ring Prof. Berg den 3 okt. kl. 9", {u"Ring Prof. Berg den 3 okt. kl. 9"_s}},
        {"Ruf Hr. Weber an", {u"Ruf Hr. Weber an"_s}},
        {"Einkauf:\n1. Milch\n2. Brot", {u"Einkauf:"_s, u"1. Milch"_s, u"2. Brot"_s}},
    };
    for (const Case& c : cases)
        expectSplit(c);
}

TEST(Sentences, AFullStopAfterAWordOrANumberStillEndsASentence) {
    // The counterparts of the table above: "um 10. Danke" splits where "19. September" did not,
    // and "Dr. Müllers Praxis. Ruf" has a full stop of each kind. In the last row a line break
    // alone ends a sentence, with no punctuation.
    const Case cases[] = {
        {"Ruf Anna an. Erinnere mich morgen.", {u"Ruf Anna an."_s, u"Erinnere mich morgen."_s}},
        // Typed in lower case, a sentence still starts after a full stop.
        {"ruf anna an. erinnere mich morgen", {u"ruf anna an."_s, u"erinnere mich morgen"_s}},
        {"Trag den Termin um 10. Danke!", {u"Trag den Termin um 10."_s, u"Danke!"_s}},
        {"Remind me at 4 pm. Call Anna too.", {u"Remind me at 4 pm."_s, u"Call Anna too."_s}},
        {"Call Anna? No. Call Bob.", {u"Call Anna?"_s, u"No."_s, u"Call Bob."_s}},
        {"Ring Anna. Sen Bob!", {u"Ring Anna."_s, u"Sen Bob!"_s}},
        {"Das ist Dr. Müllers Praxis. Ruf sie an", {u"Das ist Dr. Müllers Praxis."_s, u"Ruf sie an"_s}},
        // Words that end like an abbreviation are none.
        {"Zahl die Steuer. Ruf Anna an", {u"Zahl die Steuer."_s, u"Ruf Anna an"_s}},
        {"Kauf Bier. Ruf Anna an", {u"Kauf Bier."_s, u"Ruf Anna an"_s}},
        {"Anna kommt\nBob nicht", {u"Anna kommt"_s, u"Bob nicht"_s}},
    };
    for (const Case& c : cases)
        expectSplit(c);
}

TEST(Sentences, EndsAreTheLastCharactersBeforeTheSpacesBetweenSentences) {
    const QString text = u"Ruf Dr. Weber an!  Danke.\nTschüss"_s;
    // Gives 16 for the "!" and 25 for the line break, not 24 for the full stop before it. "Dr."
    // adds no entry, and neither does the end of the text after "Tschüss".
    EXPECT_EQ(Sentences::ends(text), (QList<qsizetype>{text.indexOf(u'!'), text.indexOf(u'\n')}));
    // Empty text has no ends and splits into no pieces, not into one empty piece.
    EXPECT_TRUE(Sentences::ends(QString()).isEmpty());
    EXPECT_EQ(Sentences::split(QString()), QStringList());
}

// An abbreviation is one in the text's language and in the case that language writes it; a
// German ordinal before its noun ends nothing, a number after a word of the clock does.
TEST(Sentences, AbbreviationsAreTheLanguagesOwnInTheirWrittenCase) {
    // Like expectSplit, but names the language and leaves the second cue empty, so no word counts
    // as opening a request.
    const auto expectIn = [](const char* language, const Case& c) {
        QStringList trimmed;
        for (const QString& sentence : Sentences::split(QString::fromUtf8(c.text), {QString::fromUtf8(language), {}}))
            trimmed.append(sentence.trimmed());
        EXPECT_EQ(trimmed, c.sentences) << language << ": " << c.text;
    };
    // Case decides in Swedish: "jul." is taken as an abbreviation and the text stays whole, while
    // "Jul." ends its sentence. For German numbers the words around them decide: "80. Geburtstag"
    // and "2. Stock" stay together, even with "um 9" earlier in the text, but "um 10. Danke"
    // splits.
    const std::pair<const char*, Case> cases[] = {
        {"de", {"Trag am Mo. um 9 den Zahnarzt ein", {u"Trag am Mo. um 9 den Zahnarzt ein"_s}}},
        {"de", {"Erinnere mich in 5 Min. an den Tee", {u"Erinnere mich in 5 Min. an den Tee"_s}}},
        {"de", {"Termin bei Dr. med. Weber", {u"Termin bei Dr. med. Weber"_s}}},
        {"de", {"Kauf Brot usw. und ruf Anna an", {u"Kauf Brot usw. und ruf Anna an"_s}}},
        {"de", {"Ich brauche Vitamin D. Das ist wichtig", {u"Ich brauche Vitamin D."_s, u"Das ist wichtig"_s}}},
        {"de", {"Erinnere mich an Omas 80. Geburtstag", {u"Erinnere mich an Omas 80. Geburtstag"_s}}},
        {"de", {"Trag morgen um 9 Meeting 2. Stock ein", {u"Trag morgen um 9 Meeting 2. Stock ein"_s}}},
        {"de", {"Trag den Termin um 10. Danke!", {u"Trag den Termin um 10."_s, u"Danke!"_s}}},
        {"en", {"Buy stamps etc. for the cards", {u"Buy stamps etc. for the cards"_s}}},
        {"en", {"I was born in 1980. Next question", {u"I was born in 1980."_s, u"Next question"_s}}},
        {"sv", {"Det är snart jul. Vi ses", {u"Det är snart jul. Vi ses"_s}}},
        {"sv", {"Köp mjölk, bröd osv. till festen", {u"Köp mjölk, bröd osv. till festen"_s}}},
        {"sv", {"Jag träffade Jul. Han var glad", {u"Jag träffade Jul."_s, u"Han var glad"_s}}},
    };
    for (const auto& [language, c] : cases)
        expectIn(language, c);
}

// The caller says which words open a request: a full stop before one ends a sentence after any
// word but a title.
TEST(Sentences, AFullStopBeforeARequestEndsASentenceButAfterATitle) {
    // The language is left empty, so the function is the only cue. It is given the text that opens
    // after a possible end and answers by its first word.
    const Sentences::Cues cues{QString(), [](const QString& opening) {
                                   return opening.startsWith(u"Erinnere"_s) || opening.startsWith(u"Påminn"_s) ||
                                          opening.startsWith(u"Call"_s);
                               }};
    // The request outweighs an abbreviation in "Jan. Erinnere" and an ordinal in "80. Erinnere".
    // "Dr. Call" stays whole although the function accepts "Call", because a title comes first.
    // The last row is the control: "Mit" opens no request, so "Jan." does not end the sentence.
    const Case cases[] = {
        {"Heute kommt Jan. Erinnere mich um 5", {u"Heute kommt Jan."_s, u"Erinnere mich um 5"_s}},
        {"Det är snart jul. Påminn mig i morgon", {u"Det är snart jul."_s, u"Påminn mig i morgon"_s}},
        {"Omas 80. Erinnere mich", {u"Omas 80."_s, u"Erinnere mich"_s}},
        {"My doctor is Dr. Call, he says so", {u"My doctor is Dr. Call, he says so"_s}},
        {"Heute kommt Jan. Mit Anna", {u"Heute kommt Jan. Mit Anna"_s}},
    };
    for (const Case& c : cases) {
        QStringList trimmed;
        for (const QString& sentence : Sentences::split(QString::fromUtf8(c.text), cues))
            trimmed.append(sentence.trimmed());
        EXPECT_EQ(trimmed, c.sentences) << c.text;
    }
}
