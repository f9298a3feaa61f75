/*
 * Checks how a polite request is turned into a plain command in German, Swedish and English. One
 * function takes what follows a frame such as "can you", another a question that starts with its
 * verb, and both return no value when no known step is asked for. A third helper turns a German
 * zu-infinitive at the end of a phrase into the plain infinitive and leaves other phrases alone.
 */
#include "engine/PoliteRequests.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Shared by two tests; the one for requests without a command leaves the last field empty, since
// it expects std::nullopt.
struct Case {
    Lang lang;
    const char* rest;
    const char* command;
};

}

TEST(PoliteRequests, WhatFollowsAFrameBecomesTheStepsImperative) {
    // The verb moves to the front as an imperative and a separable prefix goes to the end: "Oma
    // anrufen" becomes "Ruf Oma an". A clause after the comma stays behind it, and a helper verb
    // such as "kannst" or "kunna" is dropped.
    const Case cases[] = {
        // German: the verb at the end, as an infinitive, a zu-infinitive or after "dass du"
        {Lang::de, "mich morgen um 7 ans Joggen erinnern", "Erinnere mich morgen um 7 ans Joggen"},
        {Lang::de, "Oma anrufen", "Ruf Oma an"},
        {Lang::de, "Milch abhaken", "Hake Milch ab"},
        {Lang::de, "mich morgen um 9 daran erinnern, Günter Deuschle anzurufen",
         "Erinnere mich morgen um 9 daran, Günter Deuschle anzurufen"},
        {Lang::de, "mich morgen um 9 an den Zahnarzt zu erinnern", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {Lang::de, "mich morgen um 9 an den Zahnarzt erinnerst", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {Lang::de, "Bob eine SMS schreiben, dass ich später komme", "Schreib Bob eine SMS, dass ich später komme"},
        {Lang::de, "dir merken, dass Anna Tee mag", "Merk dir, dass Anna Tee mag"},
        {Lang::de, "mir den Termin mit Bob am Freitag um 11 reinschreiben", "Trag mir den Termin mit Bob am Freitag um 11 ein"},
        {Lang::de, "Oma heute Abend anrufst", "Ruf Oma heute Abend an"},
        {Lang::de, "mich morgen erinnern kannst", "Erinnere mich morgen"},
        {Lang::de, "erinnere mich morgen an den Müll", "Erinnere mich morgen an den Müll"},
        // Swedish: the infinitive or the present first
        {Lang::sv, "påminna mig i morgon om att ringa mamma", "Påminn mig i morgon om att ringa mamma"},
        {Lang::sv, "påminner mig i morgon om tandläkaren", "Påminn mig i morgon om tandläkaren"},
        {Lang::sv, "kunna ringa Anna", "Ring Anna"},
        {Lang::sv, "komma ihåg att Anna gillar te", "Kom ihåg att Anna gillar te"},
        // English: the verb itself
        {Lang::en, "please remind me tomorrow at 9 to call Anna", "Remind me tomorrow at 9 to call Anna"},
        {Lang::en, "check off Laundry", "Check off Laundry"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoliteRequests::command(QString::fromUtf8(c.rest), c.lang), QString::fromUtf8(c.command)) << c.rest;
}

TEST(PoliteRequests, WithoutAStepVerbThereIsNoCommand) {
    // Other verbs give nothing, and neither does a step verb behind "not" or "to".
    const Case cases[] = {
        {Lang::de, "schwimmen", ""},
        {Lang::de, "mir sagen, ob es morgen regnet", ""},
        {Lang::sv, "hjälpa mig med en sak", ""},
        {Lang::en, "not remind me", ""},
        {Lang::en, "to remind me", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoliteRequests::command(QString::fromUtf8(c.rest), c.lang), std::nullopt) << c.rest;
}

TEST(PoliteRequests, AVerbFirstQuestionOfAStepIsItsCommand) {
    // The pronoun goes and the verb becomes an imperative. A question in the perfect, such as
    // "Hast du Oma angerufen", asks about the past and gives no command.
    EXPECT_EQ(PoliteRequests::commandOfVerbFirst(u"Erinnerst du mich morgen an den Zahnarzt"_s, Lang::de),
              u"Erinnere mich morgen an den Zahnarzt"_s);
    EXPECT_EQ(PoliteRequests::commandOfVerbFirst(u"Rufst du Oma an"_s, Lang::de), u"Ruf Oma an"_s);
    EXPECT_EQ(PoliteRequests::commandOfVerbFirst(u"Påminner du mig i morgon"_s, Lang::sv), u"Påminn mig i morgon"_s);
    EXPECT_EQ(PoliteRequests::commandOfVerbFirst(u"Hast du Oma angerufen"_s, Lang::de), std::nullopt);
    EXPECT_EQ(PoliteRequests::commandOfVerbFirst(u"Har du ringt Anna"_s, Lang::sv), std::nullopt);
}

TEST(PoliteRequests, APhraseEndingInAZuInfinitiveNamesItsInfinitive) {
    // Only the "zu" between prefix and stem goes. "hinzuzufügen" loses the second one and keeps
    // its prefix "hinzu", while the "zu" of "zuordnen" is itself the prefix and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"Günter Deuschle anzurufen", "Günter Deuschle anrufen"},
        {"die Pflanzen zu gießen", "die Pflanzen gießen"},
        {"Milch hinzuzufügen", "Milch hinzufügen"},
        {"Anna abzuholen", "Anna abholen"},
        // no zu-infinitive at the end
        {"Zahnarzt", "Zahnarzt"},
        {"Zucker", "Zucker"},
        {"zu Oma", "zu Oma"},
        {"Anrufe zuordnen", "Anrufe zuordnen"},
    };
    for (const auto& [phrase, plain] : cases)
        EXPECT_EQ(PoliteRequests::withPlainInfinitive(QString::fromUtf8(phrase)), QString::fromUtf8(plain)) << phrase;
}
