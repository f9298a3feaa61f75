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
                          named(u"Jean-Luc"_s, u"Müller"_s)};

}

TEST(ContactName, TheLongestRunOfWordsThatNamesOneContact) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Bitte Mama"_s, std::nullopt},
        {u"bitte oma"_s, u"Oma"_s},
        {u"Mamma Imorgon"_s, u"Mamma"_s},
        {u"Mamma Om"_s, u"Mamma"_s},  // "Om" is no "Oma": whole words only
        {u"Anna Die"_s, u"Anna"_s},
        {u"anna schmidt bitte"_s, u"Anna Schmidt"_s},
        {u"Schmidt Anna"_s, u"Schmidt Anna"_s},
        {u"Anna Berg"_s, u"Anna"_s},  // two people's words make no one
        {u"Den Zahnarzt"_s, u"Zahnarzt"_s},
        {u"Jean-Luc"_s, u"Jean-Luc"_s},
        {u"luc mueller"_s, u"Luc Mueller"_s},
        {u"Inga"_s, u"Inga"_s},
        {u"Greta"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [phrase, expected] : cases)
        EXPECT_EQ(ContactName::inContacts(phrase, book), expected) << phrase.toStdString();
}

TEST(ContactName, APronounPointsToTheLastContactNamedBefore) {
    EXPECT_EQ(ContactName::lastNamedIn(u"Ich habe Anna und Oma lange nicht gesehen. "_s, book), u"Oma"_s);
    EXPECT_EQ(ContactName::lastNamedIn(u"I met Anna Schmidt yesterday, "_s, book), u"Anna Schmidt"_s);
    EXPECT_EQ(ContactName::lastNamedIn(u"Das Wetter ist schön. "_s, book), std::nullopt);
    for (const QString& pronoun : {u"sie"_s, u"Sie"_s, u"her"_s, u"him"_s, u"henne"_s, u"honom"_s, u"ihn"_s})
        EXPECT_TRUE(ContactName::isPronoun(pronoun)) << pronoun.toStdString();
    for (const QString& name : {u"Anna"_s, u"Sie Anna"_s, u"Siegfried"_s})
        EXPECT_FALSE(ContactName::isPronoun(name)) << name.toStdString();
}

TEST(ContactName, WithNoContactTheFunctionWordsOfTheLanguageGo) {
    const std::vector<std::tuple<QString, std::optional<Lang>, QString>> cases{
        {u"Bitte Mama"_s, Lang::de, u"Mama"_s},
        {u"Greta Heute Abend"_s, Lang::de, u"Greta"_s},
        {u"The Dentist"_s, Lang::en, u"Dentist"_s},
        {u"Mamma Imorgon"_s, Lang::sv, u"Mamma"_s},
        {u"Mamma Om"_s, std::nullopt, u"Mamma"_s},
        // A word of another language is a name in this one.
        {u"Inga Om"_s, Lang::de, u"Inga Om"_s},
        {u"Bitte Greta"_s, Lang::sv, u"Bitte Greta"_s},
        {u"Die"_s, Lang::de, u"Die"_s},  // nothing else left
    };
    for (const auto& [phrase, language, expected] : cases)
        EXPECT_EQ(ContactName::withoutFunctionWords(phrase, language), expected) << phrase.toStdString();
}
