#include "tools/personal/ContactName.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

Contact named(const QString& given, const QString& family = {}, const QString& organisation = {}) {
    Contact contact;
    contact.givenName = given;
    contact.familyName = family;
    contact.organizationName = organisation;
    return contact;
}

const QList<Contact> book{named(u"Anna"_s, u"Schmidt"_s), named(u"Oma"_s), named(u"Mamma"_s),
                          named(u"Inga"_s, u"Berg"_s), named({}, {}, u"Zahnarzt Dr. Weiß"_s),
                          named(u"Jean-Luc"_s, u"Müller"_s), named(u"Jürgen"_s, u"Hartmann"_s, u"Zahnarztpraxis Dr. Weber"_s),
                          named({}, {}, u"Haus am See"_s), named(u"Jan"_s, u"Freitag"_s)};

}

TEST(ContactName, EveryWordOfTheNameSaidIsANameOfTheContact) {
    const std::vector<std::tuple<QString, std::optional<Lang>, std::optional<QString>>> cases{
        {u"bitte oma"_s, Lang::de, u"Oma"_s},
        {u"Bitte Mama"_s, Lang::de, std::nullopt},
        {u"Mamma Imorgon"_s, Lang::sv, u"Mamma"_s},
        {u"Mamma Om"_s, std::nullopt, u"Mamma"_s},  // "Om" is no "Oma": whole words only
        {u"Anna Die"_s, Lang::de, u"Anna"_s},
        {u"anna schmidt bitte"_s, Lang::de, u"Anna Schmidt"_s},
        {u"Schmidt Anna"_s, Lang::de, u"Schmidt Anna"_s},
        {u"Jean-Luc"_s, Lang::de, u"Jean-Luc"_s},
        {u"luc mueller"_s, Lang::de, u"Luc Mueller"_s},
        {u"Inga"_s, Lang::sv, u"Inga"_s},
        {u"Greta"_s, Lang::de, std::nullopt},
        {QString(), Lang::de, std::nullopt},
        // Two people's words, or a word more, make no one.
        {u"Anna Berg"_s, Lang::de, std::nullopt},
        {u"Anna Maria"_s, Lang::de, std::nullopt},
        {u"Schmidt Dylan"_s, Lang::en, std::nullopt},
        // The name ends at the first function word after it.
        {u"Mama Nach Dem Essen"_s, Lang::de, std::nullopt},
        {u"Oma Nach Dem Essen"_s, Lang::de, u"Oma"_s},
        // An organisation names only a card without a person's name.
        {u"Den Zahnarzt"_s, Lang::de, u"Zahnarzt"_s},
        {u"Jürgen Weber"_s, Lang::de, std::nullopt},
        {u"Zahnarztpraxis"_s, Lang::de, std::nullopt},
        // A title need not be on the card, and names no one alone.
        {u"Dr. Weiß"_s, Lang::de, u"Dr. Weiß"_s},
        {u"Frau Schmidt"_s, Lang::de, u"Schmidt"_s},
        {u"Dr. Smith"_s, Lang::en, std::nullopt},
        {u"Dr"_s, Lang::en, std::nullopt},
        // Function words name no one alone, but may be part of a whole name.
        {u"Den Klempner Am Montag"_s, Lang::de, std::nullopt},
        {u"Am"_s, Lang::de, std::nullopt},
        {u"Haus Am See"_s, Lang::de, u"Haus Am See"_s},
        {u"Jan Freitag"_s, Lang::de, u"Jan Freitag"_s},
        {u"Jan Morgen"_s, Lang::de, u"Jan"_s},
        {u"Mich"_s, Lang::de, std::nullopt},
        // Words around a name that name no one are no part of it; a form of address is none.
        {u"Herrn Schmidt"_s, Lang::de, u"Schmidt"_s},
        {u"lieber Anna"_s, Lang::de, u"Anna"_s},
        {u"Anna auf dem Handy"_s, Lang::de, u"Anna"_s},
        {u"Anna on her mobile"_s, Lang::en, u"Anna"_s},
        {u"Anna Berg auf dem Handy"_s, Lang::de, std::nullopt},
        {u"den Klempner auf dem Handy"_s, Lang::de, std::nullopt},
        // Titles and forms of address go before one another; an initial stands for a name.
        {u"Herrn Dr. Weiß"_s, Lang::de, u"Dr. Weiß"_s},
        {u"Anna S."_s, Lang::de, u"Anna S."_s},
        {u"Inga B."_s, Lang::sv, u"Inga B."_s},
        {u"Anna B."_s, Lang::de, std::nullopt},
        {u"S."_s, Lang::de, std::nullopt},
        {u"Anna S"_s, Lang::de, std::nullopt},
    };
    for (const auto& [phrase, language, expected] : cases)
        EXPECT_EQ(ContactName::inContacts(phrase, book, language), expected) << phrase.toStdString();
}

TEST(ContactName, APronounPointsToTheLastContactNamedWhollyBefore) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ich habe Anna und Oma lange nicht gesehen. "_s, u"Oma"_s},
        {u"I met Anna Schmidt yesterday, "_s, u"Anna Schmidt"_s},
        {u"Gestern Oma getroffen. "_s, u"Oma"_s},
        {u"jag har inte pratat med mamma på länge. "_s, u"Mamma"_s},
        {u"Das Wetter ist schön. "_s, std::nullopt},
        // Someone else of the same first or family name.
        {u"Ich habe Anna Berg getroffen. "_s, std::nullopt},
        {u"I met Bob Dylan and Anna Maria yesterday, "_s, std::nullopt},
        {u"Ich war am Montag beim Arzt. "_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ContactName::lastNamedIn(text, book), expected) << text.toStdString();
    for (const QString& pronoun : {u"sie"_s, u"Sie"_s, u"her"_s, u"him"_s, u"henne"_s, u"honom"_s, u"ihn"_s})
        EXPECT_TRUE(ContactName::isPronoun(pronoun)) << pronoun.toStdString();
    for (const QString& name : {u"Anna"_s, u"Sie Anna"_s, u"Siegfried"_s})
        EXPECT_FALSE(ContactName::isPronoun(name)) << name.toStdString();
}

TEST(ContactName, TheSpeakerAndTheOneSpokenToAreNoName) {
    for (const QString& phrase : {u"Mich"_s, u"mir"_s, u"Me Maybe"_s, u"You Tomorrow"_s, u"Mig Sen"_s, u"dig"_s, u"Uns"_s})
        EXPECT_TRUE(ContactName::isSpeakerOrListener(phrase)) << phrase.toStdString();
    for (const QString& phrase : {u"Anna"_s, u"Michael"_s, u"Meier"_s, u"Youssef"_s, u"Ihr"_s})
        EXPECT_FALSE(ContactName::isSpeakerOrListener(phrase)) << phrase.toStdString();
}

TEST(ContactName, WithNoContactTheNameSaidIsItsFirstRunOfWordsThatAreNoFunctionWords) {
    const std::vector<std::tuple<QString, std::optional<Lang>, std::optional<QString>>> cases{
        {u"Bitte Mama"_s, Lang::de, u"Mama"_s},
        {u"Greta Heute Abend"_s, Lang::de, u"Greta"_s},
        {u"The Dentist"_s, Lang::en, u"Dentist"_s},
        {u"Mamma Imorgon"_s, Lang::sv, u"Mamma"_s},
        {u"Mamma Om"_s, std::nullopt, u"Mamma"_s},
        {u"Den Klempner Am Montag"_s, Lang::de, u"Klempner"_s},
        {u"Dr. Smith"_s, Lang::en, u"Dr. Smith"_s},
        // A word of another language is a name in this one.
        {u"Inga Om"_s, Lang::de, u"Inga Om"_s},
        {u"Bitte Greta"_s, Lang::sv, u"Bitte Greta"_s},
        // Nothing but function words and titles, or the speaker: no name.
        {u"Die"_s, Lang::de, std::nullopt},
        {u"Meine Frau"_s, Lang::de, std::nullopt},
        {u"Me Maybe"_s, Lang::en, std::nullopt},
        {u"Mig Sen"_s, Lang::sv, std::nullopt},
    };
    for (const auto& [phrase, language, expected] : cases)
        EXPECT_EQ(ContactName::nameSaid(phrase, language), expected) << phrase.toStdString();
}
