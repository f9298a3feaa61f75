#include "engine/ChainPredicates.h"
#include "support/JudgedCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace ChainPredicates;

TEST(ChainPredicates, LacksContentWhenOnlyFillerWordsRemain) {
    struct Case {
        const char* text;
        std::optional<QString> recipient;
        bool expected;
    };
    const Case cases[] = {
        {"Erstelle mir bitte ein neues PDF", std::nullopt, true},
        {"Schreib eine Mail an Anna Berg", u"Anna Berg"_s, true},
        {"Schreib eine Mail an anna@example.org", std::nullopt, true},
        {"Write me a letter please", std::nullopt, true},
        {"Skriv ett mejl till Erik", u"Erik"_s, true},
        {"Schreib eine Mail:", std::nullopt, true},    // nothing after the colon: judged by its words
        {"Schreib eine Mail:  PDF ", std::nullopt, true}, // three characters after the colon: judged by words
        {"Schreib eine Mail über das Treffen morgen", std::nullopt, false},
        {"Schreib eine Mail an Anna Berg", std::nullopt, false}, // the name stays a word without a recipient
        {"Schreib eine Mail: Bitte", std::nullopt, false},
        {"Schreib eine Mail: ok", std::nullopt, false}, // "ok" has two letters and is no filler
        {"Erstelle eine Tabelle mit Preisen", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lacksContent(QString::fromUtf8(c.text), c.recipient), c.expected);
    }
}

TEST(ChainPredicates, WeatherQuestionByWordListInsideLongerWords) {
    const JudgedCase cases[] = {
        {"Wie wird das Wetter in Köln?", true},
        {"Brauche ich morgen einen Regenschirm?", true},
        {"Will it rain in Oslo?", true},
        {"Blir det soligt i helgen?", true},
        {"Hur är vädret?", true},
        {"Was gibt es Neues in der Ukraine?", true}, // "rain" inside "Ukraine"
        {"Ich brauche neue Windows-Lizenzen", true},  // "wind" inside "Windows"
        {"Das ist gerade gut", false},
        {"Das ist ein Solarpanel", false}, // "sol " needs its space
        {"Was kostet ein Kaffee?", false},
    };
    expectJudged(isWeatherQuestion, cases);
}

TEST(ChainPredicates, NamesPlaceAsWrittenWithACapital) {
    const JudgedCase cases[] = {
        {"Wie wird das Wetter in Köln?", true},
        {"weather at Århus", true},
        {"Wetter für Morgen", true}, // a capital after the preposition is enough here
        {"wetter in berlin", false},
        {"Wetter morgen", false},
    };
    expectJudged(namesPlace, cases);
}

TEST(ChainPredicates, NamedPlaceIsTheFirstCapitalisedPlaceUnlessATimeWord) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Wie wird das Wetter in Köln?", u"Köln"_s},
        {"Regenschirm nötig in New York?", u"New York"_s},
        {"Wetter am Wochenende in Berlin?", u"Berlin"_s},
        {"Weather in Baden-Baden tomorrow", u"Baden-Baden"_s},
        {"Hur blir vädret i Malmö", u"Malmö"_s},
        {"Wetter im Sommer in Rom?", std::nullopt}, // the first match is a time word; no later match is tried
        {"Wetter für Morgen", std::nullopt},
        {"Gibt es Regen im Morgenland?", std::nullopt}, // time words are prefixes
        {"wetter in berlin", std::nullopt},
    };
    for (const auto& [text, place] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(namedPlace(QString::fromUtf8(text)), place);
    }
}

TEST(ChainPredicates, SurroundingsByPhrase) {
    const JudgedCase cases[] = {
        {"Was kann ich heute unternehmen?", true},
        {"Gibt es hier einen Ausflugstipp?", true},
        {"Things to do near me?", true},
        {"Vad kan jag göra i helgen?", true},
        {"Was kann ich morgen kochen?", false},
    };
    expectJudged(asksAboutSurroundings, cases);
}

TEST(ChainPredicates, TableCalculationByWordInsideLongerWords) {
    const JudgedCase cases[] = {
        {"Wie viel kostet alles zusammen?", true},
        {"Welches Produkt ist am teuersten?", true},
        {"Which country has the most rows?", true}, // "count" inside "country"
        {"Wer ist der Konsument in Zeile 3?", true}, // "sum" inside "Konsument"
        {"Hur många rader finns det?", true},
        {"Was steht in der zweiten Zeile?", false},
    };
    expectJudged(isTableCalculation, cases);
}

TEST(ChainPredicates, SkipsWebForWeatherDateAndTime) {
    const JudgedCase cases[] = {
        {"Wie spät ist es?", true},
        {"Welcher Tag ist heute?", true},
        {"Vad är klockan?", true},
        {"Wird es morgen schneien?", true},
        {"Was gibt es Neues?", false},
    };
    expectJudged(skipsWeb, cases);
}
