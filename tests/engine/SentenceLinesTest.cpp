#include "engine/SentenceLines.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(SentenceLines, ABreakInsideASentenceIsASpaceAndOneAfterItStays) {
    const std::pair<const char*, const char*> cases[] = {
        // Inside a sentence: the next line goes on in lower case or with a number, the line
        // before is a request verb alone, ends in a word no sentence ends with, or in a comma.
        {"Erinnere mich\nmorgen um 9\nan den Zahnarzt", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Erinnere mich morgen um 9 an den\nZahnarzt", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Setz\nMilch\nauf die Einkaufsliste", "Setz Milch auf die Einkaufsliste"},
        {"Trag\nZahnarzt\nam Freitag um 10 ein", "Trag Zahnarzt am Freitag um 10 ein"},
        {"remind me\ntomorrow at 9\nabout the dentist", "remind me tomorrow at 9 about the dentist"},
        {"Påminn mig\ni morgon kl 9\nom tandläkaren", "Påminn mig i morgon kl 9 om tandläkaren"},
        {"Ich brauche Milch,\nSahne und Eier", "Ich brauche Milch, Sahne und Eier"},
        {"Erinnere mich am\n12.5. an Anna", "Erinnere mich am 12.5. an Anna"},
        // Between sentences, after a heading with a colon, around a blank line, before list
        // items and before a capitalised line after a line of several words.
        {"Erinnere mich morgen an Milch.\nund dann?", "Erinnere mich morgen an Milch.\nund dann?"},
        {"Einkaufsliste:\nmilch\neier", "Einkaufsliste:\nmilch eier"},
        {"Ruf Anna an\n\nmorgen ist sie weg", "Ruf Anna an\n\nmorgen ist sie weg"},
        {"Einkaufen\n- Milch\n- Eier", "Einkaufen\n- Milch\n- Eier"},
        {"Zu tun\n1. Milch\n2. Eier", "Zu tun\n1. Milch\n2. Eier"},
        {"Ruf Anna an\nSchreib Bob eine Mail", "Ruf Anna an\nSchreib Bob eine Mail"},
        {"Milch\nEier\nBrot\nSetz das auf die Liste", "Milch\nEier\nBrot\nSetz das auf die Liste"},
        {"Elternabend\nAusflug am Freitag\nKosten 10 Euro", "Elternabend\nAusflug am Freitag\nKosten 10 Euro"},
        {"Anna hat angerufen\nDer Termin ist verschoben", "Anna hat angerufen\nDer Termin ist verschoben"},
        {"\nmorgen", "\nmorgen"},
        {"morgen\n", "morgen\n"},
    };
    for (const auto& [text, joined] : cases) {
        SCOPED_TRACE(text);
        const QString result = SentenceLines::joined(QString::fromUtf8(text));
        EXPECT_EQ(result, QString::fromUtf8(joined));
        EXPECT_EQ(result.size(), QString::fromUtf8(text).size());
    }
}

// A carriage return with its line feed, a line separator and a next-line mark break a line as
// a line feed does, inside a sentence and between sentences alike.
TEST(SentenceLines, EveryKindOfLineBreakReadsAsALineFeedDoes) {
    const std::pair<QString, QString> cases[] = {
        {u"Don't\r\nremind me about the dentist tomorrow"_s, u"Don't  remind me about the dentist tomorrow"_s},
        {u"DON'T\u2028add milk to the list"_s, u"DON'T add milk to the list"_s},
        {u"If I asked you to\u0085remind me tomorrow, would you?"_s, u"If I asked you to remind me tomorrow, would you?"_s},
        {u"Påminn mig\rom tandläkaren"_s, u"Påminn mig om tandläkaren"_s},
        // Between sentences the break stays.
        {u"Ruf Anna an.\r\nDanke"_s, u"Ruf Anna an.\r\nDanke"_s},
        {u"Einkaufen\u2028- Milch\u2028- Eier"_s, u"Einkaufen\u2028- Milch\u2028- Eier"_s},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(SentenceLines::joined(text), joined) << text.toStdString();
}

// "Text" alone on a line is an English request verb, and a German heading.
TEST(SentenceLines, AVerbAloneOnItsLineIsOneOfTheTextsOwnLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"Notizen zum Mietvertrag\nText\nDer Vertrag läuft im Mai aus und wird nicht verlängert.",
         "Notizen zum Mietvertrag\nText\nDer Vertrag läuft im Mai aus und wird nicht verlängert."},
        {"Text\nAnna that I will be late for dinner tonight because of the traffic",
         "Text Anna that I will be late for dinner tonight because of the traffic"},
        {"Setz\nMilch\nauf die Einkaufsliste", "Setz Milch auf die Einkaufsliste"},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(SentenceLines::joined(QString::fromUtf8(text)), QString::fromUtf8(joined)) << text;
}
