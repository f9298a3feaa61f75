/*
 * Gives WidgetLanguage::pick a German, an English and a Swedish text plus an ordered list of
 * preferences, and checks which text it picks.
 */
#include "WidgetLanguage.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
    QStringList preferred;
    QString expected;
};

class WidgetLanguagePick : public testing::TestWithParam<LanguageCase> {};

TEST_P(WidgetLanguagePick, FirstKnownPrefixDecides) {
    const QString picked = WidgetLanguage::pick(QStringLiteral("Fragen"), QStringLiteral("Ask"),
                                                QStringLiteral("Fråga"), GetParam().preferred);
    EXPECT_EQ(picked, GetParam().expected);
}

// Unknown languages are skipped, so "fr-FR" before "de-AT" gives "Fragen"; with no match at all
// the English text is used. English also counts as a match, so "en-US" wins over a later "de-DE".
INSTANTIATE_TEST_SUITE_P(
    Preferences, WidgetLanguagePick,
    testing::Values(LanguageCase{{"sv-SE", "de-DE"}, "Fråga"},
                    LanguageCase{{"fr-FR", "de-AT"}, "Fragen"},
                    LanguageCase{{"fr-FR"}, "Ask"},
                    LanguageCase{{}, "Ask"},
                    LanguageCase{{"en-US", "de-DE"}, "Ask"},
                    LanguageCase{{"de"}, "Fragen"},
                    LanguageCase{{"sv_SE"}, "Fråga"},
                    // Shorter than two characters, or a prefix that only starts alike.
                    LanguageCase{{"d", "e", "dk-DK", "sv"}, "Fråga"}));

}  // namespace
