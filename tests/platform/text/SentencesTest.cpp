#include "platform/text/Sentences.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case {
    const char* text;
    QStringList sentences;
};

void expectSplit(const Case& c) {
    QStringList trimmed;
    for (const QString& sentence : Sentences::split(QString::fromUtf8(c.text)))
        trimmed.append(sentence.trimmed());
    EXPECT_EQ(trimmed, c.sentences) << c.text;
}

}

TEST(Sentences, TitlesMonthsAndTheClockEndNoSentenceInAnyOfTheThreeLanguages) {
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
    EXPECT_EQ(Sentences::ends(text), (QList<qsizetype>{text.indexOf(u'!'), text.indexOf(u'\n')}));
    EXPECT_TRUE(Sentences::ends(QString()).isEmpty());
    EXPECT_EQ(Sentences::split(QString()), QStringList());
}
