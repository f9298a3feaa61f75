/*
 * Checks the judgements made about a user's message: whether a writing request lacks content,
 * whether the message is about the weather, outings or a table calculation, whether a web search
 * can be skipped, and which place is meant. Yes-or-no predicates are passed with their table to
 * expectJudged(); the place tests compare lists of candidates, likeliest first. Hits stand next to
 * near misses that share a word or stem with them, so a wider word list that catches too much
 * fails here. Quoted, reported and handed-over text must not count as the user's own question.
 */
#include "engine/ChainPredicates.h"
#include "support/JudgedCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace ChainPredicates;

TEST(ChainPredicates, LacksContentWhenOnlyFillerWordsRemain) {
    struct Case {
        const char* text;
        // The name of the addressee if it is known. Its words are then set aside, so "Schreib eine
        // Mail an Anna Berg" has nothing left to write about; without it the same name counts as
        // content.
        std::optional<QString> recipient;
        bool expected;
    };
    // A mail address is no content even without a recipient. Text after a colon counts by itself
    // once it is long enough: "Bitte" has five characters and is content there, although "bitte"
    // is filler in the first row. The three characters of "PDF" are too few, so the words decide,
    // and "PDF" is filler while "ok" is not.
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

TEST(ChainPredicates, WeatherQuestionByWholeWords) {
    // A weather stem inside another word must not match: "rain" sits in "Ukraine" and
    // "brainstorm", "snö" in "missnöjd", "regn" in "regnbåge" and "wind" in "Windows". Inflected
    // forms such as "regnet", "raining" and "soligt" must match all the same.
    const JudgedCase cases[] = {
        {"Wie wird das Wetter in Köln?", true},
        {"Brauche ich morgen einen Regenschirm?", true},
        {"Wie ist der Wetterbericht für morgen?", true},
        {"Schneit es morgen?", true},
        {"Regnet es in Hamburg?", true},
        {"Wird es morgen windig?", true},
        {"Ob morgen die Sonne scheint?", true},
        {"Wie warm wird es am Sonntag?", true},
        {"Will it rain in Oslo?", true},
        {"Is it raining in London?", true},
        {"How cold is it tonight?", true},
        {"Blir det soligt i helgen?", true},
        {"Hur är vädret?", true},
        {"Kommer det att snöa i natt?", true},
        {"Hur kallt blir det i morgon?", true},
        {"Sind Windpocken für Erwachsene gefährlich?", false},
        {"Was gibt es Neues in der Ukraine?", false},
        {"What is the capital of Ukraine?", false},
        {"Ich brauche neue Windows-Lizenzen", false},
        {"Hur fungerar uppdateringar i Windows?", false},
        {"Varför är jag så missnöjd med mitt jobb?", false},
        {"Wie schneide ich Zwiebeln?", false},
        {"Wie komme ich nach Regensburg?", false},
        {"What's a good brainstorm technique?", false},
        {"Vad betyder regnbåge på engelska?", false},
        {"Das ist ein Solarpanel", false},
        {"Was kostet ein Kaffee?", false},
        {"Summarize this: Heavy rain is expected in Oslo tomorrow.", false},      // handed over
        {"Was bedeutet „aufs Glatteis führen“?", false},                          // quoted
        {"Meine Oma sagt immer, dass es morgen regnet. Wie gehe ich damit um?", false}, // reported
    };
    expectJudged(isWeatherQuestion, cases);
}

TEST(ChainPredicates, DegreesAreWeatherOnlyAsAnAirTemperature) {
    // With a number, its size counts: 30, 20 and -5 can be air temperatures, while 180, 225 and
    // 1800 can't. The rows leave the exact limits open. Without a number the other words decide:
    // "draußen" or "morgen im Schatten" makes it weather, "Winkel" or "triangle" makes it
    // geometry.
    const JudgedCase cases[] = {
        {"Werden es morgen 30 Grad?", true},
        {"Wie viel Grad hat es draußen?", true},
        {"Sind es heute -5 Grad in Kiel?", true},
        {"Hur många grader blir det i morgon?", true},
        {"Blir det 20 grader i Lund?", true},
        {"Wie lange backe ich einen Kuchen bei 180 Grad?", false},
        {"Ugnen ska stå på 225 grader, hur länge?", false},
        {"Welchen Grad der Behinderung habe ich?", false},
        {"Ist 1800 Grad heiß genug für Glas?", false},
        {"Wie viel Grad hat ein rechter Winkel?", false},
        {"Hur många grader är en rät vinkel?", false},
        {"How many degrees are in a triangle?", false},
        {"Wie viel Grad hat es morgen im Schatten?", true},
    };
    expectJudged(isWeatherQuestion, cases);
}

TEST(ChainPredicates, CompoundsThatNameTheWeatherAreWeatherWords) {
    // The start of a compound isn't enough to judge it. "Regenwahrscheinlichkeit" and "Regenwald"
    // both begin with "Regen", "snöstorm" and "snögubbe" both with "snö", yet just the first of
    // each pair is about the weather. Matching by prefix would let the second ones through.
    const JudgedCase cases[] = {
        {"Wie ist die Regenwahrscheinlichkeit morgen?", true},
        {"Wie hoch ist die Schneefallgrenze morgen?", true},
        {"Gibt es eine Unwetterwarnung für morgen?", true},
        {"Hur blir väderprognosen för helgen?", true},
        {"Blir det snöstorm i helgen?", true},
        {"Wie viel Regenmenge fällt morgen?", true},
        {"Finns det risk för snöfall i morgon?", true},
        {"Sind Windpocken ansteckend?", false},
        {"Wie installiere ich Windows neu?", false},
        {"Wie groß ist der Regenwald am Amazonas?", false},
        {"Wer hat Schneewittchen geschrieben?", false},
        {"Wie komme ich nach Regensburg?", false},
        {"Hur bygger man en snögubbe?", false},
        {"Was frisst ein Regenwurm?", false},
    };
    expectJudged(isWeatherQuestion, cases);
}

TEST(ChainPredicates, NamesPlaceAsWrittenWithACapital) {
    // This check is coarser than placeCandidates() and differs from it both ways: "Wetter für
    // Morgen" passes here but yields no candidate there, and "wetter in berlin" fails here but
    // yields "berlin" there. The capital may lie outside ASCII, as in "Århus".
    const JudgedCase cases[] = {
        {"Wie wird das Wetter in Köln?", true},
        {"weather at Århus", true},
        {"Wetter für Morgen", true}, // a capital after the preposition is enough here
        {"wetter in berlin", false},
        {"Wetter morgen", false},
    };
    expectJudged(namesPlace, cases);
}

TEST(ChainPredicates, ThePlaceAskedIsANameAfterAPrepositionOrBesideTheForecastNoun) {
    // The longest reading of a name comes first and a shorter one may follow: "New York" before
    // "New", "Neustadt an der Weinstraße" before "Neustadt". The "an" inside that name must not
    // end it, whereas "am Samstag" after "München" is a time and stays out. "Winterthur" and
    // "Morgenland" begin with time words but are compared as whole words. Names come back in the
    // spelling of the message, so "berlin" stays small.
    const std::pair<const char*, QStringList> cases[] = {
        {"Wie wird das Wetter in Köln?", {u"Köln"_s}},
        {"Regenschirm nötig in New York?", {u"New York"_s, u"New"_s}},
        {"Wetter am Wochenende in Berlin?", {u"Berlin"_s}},
        {"Weather in Baden-Baden tomorrow", {u"Baden-Baden"_s}},
        {"Hur blir vädret i Malmö", {u"Malmö"_s}},
        {"Wie warm ist es gerade auf Mallorca?", {u"Mallorca"_s}},
        {"Wetter im Sommer in Rom?", {u"Rom"_s}},
        {"Wetter in München am Samstag", {u"München"_s}},
        // A whole name keeps all its words, and is no time word for a time word it begins with.
        {"Wie wird das Wetter in Neustadt an der Weinstraße?", {u"Neustadt an der Weinstraße"_s, u"Neustadt"_s}},
        {"Wetter in Winterthur morgen", {u"Winterthur"_s}},
        {"Gibt es Regen im Morgenland?", {u"Morgenland"_s}},
        // In lower case after a preposition, and beside the forecast noun of a terse request.
        {"wetter in berlin", {u"berlin"_s}},
        {"regnar det i örebro på lördag", {u"örebro"_s}},
        {"will it snow in zakopane this weekend", {u"zakopane"_s}},
        {"wetter münchen samstag", {u"münchen"_s}},
        {"Wetter Krakau morgen", {u"Krakau"_s}},
        {"weather dubrovnik saturday", {u"dubrovnik"_s}},
        {"Wetter morgen Krakau", {u"Krakau"_s}},
        {"Krakau Wetter morgen", {u"Krakau"_s}},
        // The full stop of an abbreviation inside a name, not after a word of the sentence.
        {"Wie ist das Wetter in St. Moritz?", {u"St. Moritz"_s, u"St"_s}},
        {"Will it rain in Ft. Lauderdale tomorrow?", {u"Ft. Lauderdale"_s, u"Ft"_s}},
        {"Wie wird das Wetter in Bern. Morgen fahre ich hin", {u"Bern"_s}},
        // Near misses: a time, an article, a pronoun, a weather word or nothing where a place
        // could stand; a handed-over text.
        {"Wetter für Morgen", {}},
        {"Will it rain at the party on Saturday?", {}},
        {"Wie wird das Wetter bei der Hochzeit?", {}},
        {"What's the weather like for my wedding tomorrow?", {}},
        {"Wie ist das Wetter bei dir?", {}},
        {"Wie wird das Wetter am Wochenende?", {}},
        {"Hur blir vädret i helgen?", {}},
        {"Wird es im Urlaub regnen?", {}},
        {"What's the weather like today?", {}},
        {"Gibt es morgen Regen in der Nähe?", {}},
        {"Fasse das zusammen: Regen in Hamburg", {}},
    };
    for (const auto& [text, places] : cases) {
        SCOPED_TRACE(text);
        // Compares the whole list, so an extra candidate or a different order fails too.
        EXPECT_EQ(placeCandidates(QString::fromUtf8(text)), places);
    }
}

TEST(ChainPredicates, TheNamedPlaceIsTheMostLikelyCandidate) {
    // Where a name has two readings the longer one wins: "New York", not "New". The München row
    // takes its place from the statement before the question.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Wie wird das Wetter in Köln?", u"Köln"_s},
        {"Regenschirm nötig in New York?", u"New York"_s},
        {"Wetter am Wochenende in Berlin?", u"Berlin"_s},
        {"Ich fahre morgen nach München. Wie wird dort das Wetter?", u"München"_s},
        {"Wetter für Morgen", std::nullopt},
        {"Wie wird das Wetter morgen?", std::nullopt},
    };
    for (const auto& [text, place] : cases) {
        SCOPED_TRACE(text);
        const QString message = QString::fromUtf8(text);
        EXPECT_EQ(namedPlace(message), place);
        // Ties namedPlace() to the head of the candidate list, so a change to one that bypasses
        // the other fails. The emptiness test has to come first because first() needs a list with
        // an element.
        EXPECT_EQ(namedPlace(message), placeCandidates(message).isEmpty() ? std::nullopt
                                                                          : std::optional(placeCandidates(message).first()));
    }
}

TEST(ChainPredicates, AQuestionWithoutAPlaceAsksAboutThePlaceTheUserNamesAroundIt) {
    // A place in the question itself beats one in a statement: Paris wins over Wien. Otherwise the
    // statements before or after the question are searched, and the last place named wins, as Graz
    // does over Wien. After "nach" or "in" no pointing word is needed, so "nach
    // Garmisch-Partenkirchen" is found although the question has no "dort". After "to" a person
    // may follow, so "to Boston" is backed by "there" while "to Anna" is dropped.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        // "There" after two places is the last one, with or without a preposition.
        {"First Paris, then Edinburgh. How cold will it be there tomorrow?", u"Edinburgh"_s},
        {"Först Stockholm, sedan Visby. Hur kallt blir det där?", u"Visby"_s},
        {"Erst fahre ich nach Köln, dann nach Hamburg. Wie wird dort das Wetter?", u"Hamburg"_s},
        {"Ich fahre morgen nach München. Wie wird dort das Wetter?", u"München"_s},
        {"Wir fahren am Wochenende nach Garmisch-Partenkirchen. Wie wird das Wetter?", u"Garmisch-Partenkirchen"_s},
        {"Ich bin gerade in Wien. Wie ist das Wetter hier?", u"Wien"_s},
        {"Wie wird dort das Wetter? Ich fahre morgen nach München.", u"München"_s},
        {"Ich war in Wien, jetzt fahre ich nach Graz. Wie wird dort das Wetter?", u"Graz"_s}, // the last one named
        {"Ich bin in Wien. Wie wird das Wetter in Paris?", u"Paris"_s}, // the question's own place first
        {"I'm in London this week. Will it rain tomorrow?", u"London"_s},
        {"I'm in London and it's cold. Will it snow tomorrow?", u"London"_s}, // apostrophes hold no quote
        {"I'm flying to Boston tomorrow. What's the weather like there?", u"Boston"_s},
        {"Jag ska till Göteborg i helgen. Hur blir vädret där?", u"Göteborg"_s},
        {"Jag är i Malmö i dag. Blir det regn?", u"Malmö"_s},
        // Near misses: a person after "to"/"till" without a pointing word, quoted or pasted
        // text, no preposition at all.
        {"I talked to Anna yesterday. Will it rain tomorrow?", std::nullopt},
        {"Jag pratade med Anna. Blir det regn i morgon?", std::nullopt},
        {"Im Lied heißt es „Ich fahr nach München“. Wie wird das Wetter?", std::nullopt},
        {"My friend wrote \"I'm in London\". Will it rain?", std::nullopt},
        {"Fasse das zusammen: Wir fahren nach München. Wie wird dort das Wetter?", std::nullopt},
        {"Ich habe Windpocken. Wie wird das Wetter?", std::nullopt},
    };
    for (const auto& [text, place] : cases) {
        SCOPED_TRACE(text);
        const QStringList places = placeCandidates(QString::fromUtf8(text));
        // Just the first candidate is compared, so shorter readings further down the list don't
        // matter here.
        EXPECT_EQ(places.isEmpty() ? std::nullopt : std::optional(places.first()), place);
    }
}

TEST(ChainPredicates, SurroundingsByPhrase) {
    const JudgedCase cases[] = {
        {"Was kann ich heute unternehmen?", true},
        {"Gibt es hier einen Ausflugstipp?", true},
        {"Things to do near me?", true},
        {"Vad kan jag göra i helgen?", true},
        {"Finns det några utflyktsmål här i Lund?", true},
        {"Was kann ich morgen kochen?", false},
        // What to do asks for outings only when it asks what to do, not what to do about something.
        {"Was kann ich heute Abend machen?", true},
        {"What can I do this weekend?", true},
        {"What can I do in Hamburg today?", true},
        {"Vad kan vi göra i kväll?", true},
        {"Was kann ich heute Abend kochen?", false},
        {"Was kann ich gegen Kopfschmerzen tun?", false},
        {"What can I do about a headache?", false},
        {"What can I do with leftover rice?", false},
        {"Vad kan jag göra åt min huvudvärk?", false},
        {"Wie setze ich eine Umgebungsvariable in der Bash?", false},
        {"Vad är en utvecklingsomgivning?", false},
        {"Fasse das zusammen: In der Umgebung von Berlin gibt es viele Seen.", false},
        {"Sammanfatta: Det finns mycket att göra här i Lund.", false},
        {"Summarize this: There are many things to do nearby.", false},
        // What one should do after telling what happened is advice about it.
        {"Bad news, my car broke down. What should I do?", false},
        {"Der Zug fällt heute aus. Was soll ich jetzt tun?", false},
        {"Bussen kom aldrig i morse. Vad ska jag göra?", false},
        {"What should I do?", true},
        {"Hi! What should I do today?", true},
        {"My car broke down. What can I do this weekend?", true},
    };
    expectJudged(asksAboutSurroundings, cases);
}

TEST(ChainPredicates, TableCalculationByWordInsideLongerWords) {
    // Unlike the weather words, these match inside longer words too, so the "Konsument" row is
    // expected to be true. Switching to whole words would turn it false. Naming a row isn't
    // enough: "Was steht in der zweiten Zeile?" asks for a cell to be read, not for a calculation.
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
    // The snow question asks for neither date nor time, so it is true by way of the weather. In
    // the last row "What time is it" stands behind "Summarize this:" and belongs to the
    // handed-over text, so the message must not be treated as a question about the clock.
    const JudgedCase cases[] = {
        {"Wie spät ist es?", true},
        {"Welcher Tag ist heute?", true},
        {"Vad är klockan?", true},
        {"Wird es morgen schneien?", true},
        {"Was gibt es Neues?", false},
        {"Summarize this: What time is it in the world of this novel?", false},
    };
    expectJudged(skipsWeb, cases);
}
