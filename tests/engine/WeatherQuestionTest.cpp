/*
 * Checks the one judgement whether a message asks for a weather forecast. A weather word alone
 * never settles it: the tables set questions about the weather beside sentences with the same
 * words that state it, make it a condition, ask about something else or quote it. The groups build
 * on one another, since all of them go through WeatherQuestion::asks, so a change made for one has
 * to hold in the others and in three languages.
 */
#include "engine/WeatherQuestion.h"
#include "support/JudgedCases.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(WeatherQuestion, AConditionOfTheWeatherAsksWithATimeAPlaceOrAnImpersonalSubject) {
    // The twins show what decides. "Wie kalt wird es heute Nacht in Hamburg?" and "Wie heiß wird
    // es heute in der Sauna?" both have "es" and a time, and only the place makes the second no
    // weather. "Scheint morgen die Sonne?" asks, while "Morgen scheint die Sonne" uses the same
    // words to tell. For an umbrella the verb counts: needing one asks about the weather, buying
    // or finding one does not.
    const JudgedCase cases[] = {
        {"Gibt es morgen Sonnenschein?", true},
        {"Wird es heute heiß?", true},
        {"Gibt es heute Nebel?", true},
        {"Wie viel Niederschlag gibt es morgen?", true},
        {"Wird es morgen bewölkt?", true},
        {"Is it going to be cloudy tomorrow?", true},
        {"Any chance of showers this afternoon?", true},
        {"Will there be a heatwave next week?", true},
        {"Is it going to be foggy tomorrow morning?", true},
        {"Is it cold outside?", true},
        {"Blir det molnigt i morgon?", true},
        {"Blåser det i Göteborg?", true},
        {"Welche Temperatur hat es morgen in Rom?", true},
        {"Scheint morgen die Sonne?", true},
        {"Skiner solen i morgon?", true},
        {"Soll es morgen gewittern?", true},
        {"How hot will it get today?", true},
        {"Fryser det i natt?", true},
        // The same words of other things: no time, no place, nothing impersonal.
        {"Was ist Nebel eigentlich?", false},
        {"Was ist radioaktiver Niederschlag?", false},
        {"Ist der Tee heute heiß?", false}, // warmth said of something, not of "es"
        {"Is the soup still hot?", false},
        {"How many showers does the gym have?", false},
        {"Vad är moln gjorda av?", false},
        {"Welche Temperatur sollte ein Kühlschrank haben?", false},
        {"Wann geht morgen die Sonne unter?", false},
        {"Stimmt es, dass Regen gut für die Haut ist?", false}, // "es" of another clause
        // The warmth of a room, a thing or another world, and a title, are no weather.
        {"How cold is it on Mars?", false},
        {"Wie kalt sollte es im Kühlschrank sein?", false},
        {"Wie heiß wird es heute in der Sauna?", false},
        {"Is it normal that it's so hot in the car today?", false},
        {"Hur varmt ska det vara i bastun?", false},
        {"Wann kommt heute Sturm der Liebe?", false},
        {"Wie kalt wird es heute Nacht in Hamburg?", true},
        {"How hot will it be in Rome tomorrow?", true},
        {"Hur kallt blir det i Kiruna i morgon?", true},
        {"Kommt heute noch Sturm?", true},
        // A statement of the weather asks nothing.
        {"Morgen scheint die Sonne, ich freu mich!", false},
        {"Tomorrow the sun shines, great!", false},
        // Whether to take rain gear is asked of today's weather, without a time or place.
        {"Brauche ich einen Regenschirm?", true},
        {"Do I need an umbrella?", true},
        {"Behöver jag paraply?", true},
        {"Wo kaufe ich einen Regenschirm?", false},
        {"Which umbrella should I buy?", false},
        {"Var hittar jag ett billigt paraply?", false},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

TEST(WeatherQuestion, AStatedFactOrAConditionAsksNothing) {
    const JudgedCase cases[] = {
        {"The weather in Seattle is always gray. How do people there cope with seasonal depression?", false},
        {"Das Wetter hat mich schon immer interessiert. Wie wird man Meteorologe?", false},
        {"It rained all weekend so the barbecue was cancelled. What can kids do indoors?", false},
        {"Jag hörde att det blir storm i helgen. Vad ska jag ta med?", false},
        {"The forecast says snow tomorrow – is it safe to drive with all-season tires?", false},
        {"Wenn es morgen regnet, fällt das Grillen aus, oder?", false},
        {"If it rains tomorrow the barbecue is off, right?", false},
        {"Om det regnar i morgon blir det ingen grillning, eller hur?", false},
        {"What do snails do when it rains?", false},
        {"Es soll morgen regnen, was kann ich mit den Kindern machen?", false},
        {"It's going to rain tomorrow, so I'll stay home. Any movie tips?", false},
        // Whether it will rain is asked, with "if", "om" and "when" too; and a condition after
        // the weather question leaves it one.
        {"I wonder if it will snow this weekend", true},
        {"I'd like to know if it will rain tomorrow", true},
        {"Jag undrar om det blir regn i morgon", true},
        {"When will it stop raining today?", true},
        {"Wie wird das Wetter, wenn wir morgen fahren?", true},
        {"Ich fahre morgen nach München – wie wird dort das Wetter?", true},
        {"Ich fahre morgen nach Hamburg, wie wird dort das Wetter?", true},
        {"Weißt du, ob es morgen regnet?", true},
        {"Wetter in Garmisch-Partenkirchen", true}, // a request of a few words has no verb
        {"Väder i Malmö", true},
        {"Wetterbericht für morgen bitte", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

TEST(WeatherQuestion, WeatherAsTheCircumstanceOfAnotherQuestionIsNotAsked) {
    // "Kann man morgen im Regen joggen gehen?" has a weather word, a time and a question mark, yet
    // it asks about jogging. "Gibt es morgen Regen in Hamburg?" asks for the rain itself. Degrees
    // work the same way: "bei 5 Grad" describes the setting for a jacket, while "Werden es morgen
    // 30 Grad?" wants to know them.
    const JudgedCase cases[] = {
        {"Welche Jacke brauche ich bei 5 Grad und Nieselregen in Hamburg?", false},
        {"What can kids do indoors on a rainy day?", false},
        {"Kann man morgen im Regen joggen gehen?", false},
        {"Vad gör man i regn på lördag?", false},
        {"At what temperature does water freeze?", false},
        {"Gibt es morgen Regen in Hamburg?", true},
        {"Finns det risk för snöfall i morgon?", true},
        {"Werden es morgen 30 Grad?", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

TEST(WeatherQuestion, MeaningWordsAuthorshipReasonsAndHowToAreNoForecast) {
    // A time or a place does not rescue these: "Wie heißt Regen morgen auf Englisch?" names a day
    // and still asks for a word, and "Why is it so cold today?" wants a reason. The check for
    // names has to spare German, where ordinary nouns are capitalised too: "Rain Man" is a title,
    // but "Regen und Schnee" stays weather.
    const JudgedCase cases[] = {
        {"Was bedeutet Sturm und Drang in der Literatur?", false},
        {"Who wrote the fairy tale Snow White?", false},
        {"Hur kan man blåsa upp en ballong utan pump?", false},
        {"Hur förbereder man ett hus för storm i helgen?", false},
        {"Kannst du mir den Unterschied zwischen Wetter und Klima erklären?", false},
        {"Wie heißt Regen morgen auf Englisch?", false},
        {"Why is it so cold today?", false},
        {"How do I protect my plants from frost tonight?", false},
        {"What causes thunderstorms in summer?", false},
        // Names: a capitalised weather word beside another name.
        {"Is Rain Man on TV tonight?", false},
        {"Regen und Schnee morgen in Bern?", true}, // two weather words, no name
        {"Sturm und Gewitter heute in Kiel?", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

// The forecast knows no day gone by: the model answers for it.
TEST(WeatherQuestion, AQuestionOnlyOfDaysGoneByIsNoForecast) {
    // A past day rules a question out only when it stands alone. In "Wird es morgen so kalt wie
    // gestern?" yesterday is just the measure, and the question is about tomorrow, so a plain
    // search for "gestern" would wrongly refuse it.
    const JudgedCase cases[] = {
        {"Wie war das Wetter gestern?", false},
        {"Hat es gestern in Hamburg geregnet?", false},
        {"Did it snow yesterday?", false},
        {"Hur var vädret i går?", false},
        {"Regnade det igår i Malmö?", false},
        {"Wird es morgen so kalt wie gestern?", true},
        {"Will it be as windy tomorrow as yesterday?", true},
        {"Blir det lika kallt i morgon som i går?", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

// A joke, a poem or a story about the weather is written, not forecast; the weather asked
// beside it still is.
TEST(WeatherQuestion, TheWeatherAsTheTopicOfAJokeOrAPoemIsNoForecast) {
    // The opening does not decide: "Tell me a joke about the weather" and "Tell me about the
    // weather tomorrow" begin alike. A time does not either, since "a short poem about snow
    // tonight" has one. Where a forecast and a joke are both asked for, the forecast question
    // still counts.
    const JudgedCase cases[] = {
        {"Tell me a joke about the weather", false},
        {"Erzähl mir einen Witz über das Wetter", false},
        {"Skriv en dikt om regnet i morgon", false},
        {"Write a short poem about snow tonight", false},
        {"Kannst du mir ein Gedicht über den Regen in Hamburg schreiben?", false},
        {"Tell me about the weather tomorrow", true},
        {"Erzähl mir, wie das Wetter morgen wird", true},
        {"Wie wird das Wetter morgen? Erzähl mir auch einen Witz", true},
        {"Berätta om vädret i morgon", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

TEST(WeatherQuestion, TheBodysTemperatureIsNoWeather) {
    // "Grad" with "heute" is not enough: "38 Grad Fieber" is about the body, "Wie viel Grad hat es
    // heute draußen?" about the weather.
    const JudgedCase cases[] = {
        {"What body temperature counts as a fever in children?", false},
        {"Min son har 39 i temperatur – ska jag ringa vården?", false},
        {"Ist es normal, heute 38 Grad Fieber zu haben?", false},
        {"Wie viel Grad hat es heute draußen?", true},
        {"Hur många grader blir det i morgon?", true},
    };
    expectJudged(WeatherQuestion::asks, cases);
}

TEST(WeatherQuestion, AWordInScareQuotesIsTheUsersOwn) {
    // Quotation marks around a single word change nothing, so "Wie wird das „Wetter“ morgen?" is
    // judged as if they were absent. A whole question inside them is cited and not asked, as in
    // the row about the song. The rows use German, straight and Swedish marks, so all three have
    // to be recognised.
    const JudgedCase cases[] = {
        {"Wie wird das „Wetter“ morgen?", true},
        {"Will it \"rain\" tomorrow?", true},
        {"Was bedeutet „Wetter“?", false},
        {"Vad handlar filmen ”Snö” om?", false},
        {"Wie spricht man „Regenschirm“ richtig aus?", false},
        {"Fasse das zusammen: Das „Wetter“ wird morgen schön.", false}, // handed over
        {"Im Lied heißt es „Wie wird das Wetter morgen“. Von wem ist das?", false},
    };
    expectJudged(WeatherQuestion::asks, cases);
}
