#include "engine/CurrentPlace.h"

#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(CurrentPlace, TheHomeTownIsTheFirstCapitalisedPlaceAfterAWordOfLiving) {
    struct Case {
        const char* text;
        std::optional<QString> town;
    };
    const Case cases[] = {
        {"Der Nutzer wohnt in Bad Homburg.", u"Bad Homburg"_s},
        {"Sein Wohnort ist München.", u"München"_s},
        {"My home town is Uppsala.", u"Uppsala"_s},
        {"hometown is Oslo", u"Oslo"_s},
        {"Användaren bor i Malmö.", u"Malmö"_s},
        {"Der Nutzer lebt in Castrop-Rauxel", u"Castrop-Rauxel"_s},
        {"wohnt in Frankfurt Oder Süd", u"Frankfurt Oder"_s},
        {"lebt in Bern, Wohnort ist Basel", u"Bern"_s},
        {"wohnt in der Nähe von Köln", std::nullopt},
        {"Lives in Paris", std::nullopt},
        {"Wohnort: unbekannt. Er ist Koch.", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CurrentPlace::homePlace(QString::fromUtf8(c.text)), c.town);
    }
}

TEST(CurrentPlace, OnlyANoteAboutTheUserNamesTheHomeTown) {
    struct Case {
        const char* text;
        std::optional<QString> town;
    };
    const Case cases[] = {
        {"Grundwissen über den Nutzer (gilt immer): Die Mutter des Nutzers lebt in Wien; Der Nutzer wohnt in Bern. ",
         u"Bern"_s},
        {"Grundwissen über den Nutzer (gilt immer): The user's sister lives in Leeds; The user lives in York. ",
         u"York"_s},
        {"Kontext »Familie«: Min syster Anna bor i Uppsala; Jag bor i Lund. ", u"Lund"_s},
        {"Grundwissen über den Nutzer (gilt immer): ich wohne in Bern. ", u"Bern"_s},
        {"Kontext »Notizen«: Ich wohne jetzt in Bad Homburg. ", u"Bad Homburg"_s},
        {"Grundwissen über den Nutzer (gilt immer): Die Mutter des Nutzers lebt in Wien. ", std::nullopt},
        {"Kontext »Familie«: Min syster Anna bor i Uppsala. ", std::nullopt},
        {"Kontext »Familie«: The user's sister lives in Leeds. ", std::nullopt},
        {"Kontext »Familie«: Anna, die Schwester des Nutzers, wohnt in Leeds. ", std::nullopt},
        {"Kontext »Familie«: Der Wohnort der Mutter ist Wien. ", std::nullopt},
        {"Kontext »Familie«: Er lebt in Graz. ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CurrentPlace::homePlace(QString::fromUtf8(c.text)), c.town);
    }
}

TEST(CurrentPlace, WithoutTheDevicesPlaceTheMemoryNamesItAndNothingIsLogged) {
    LocationService::setEnabled(false);
    const auto log = std::make_shared<ResearchLog>();

    const auto fromMemory = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer wohnt in Kiel. "_s, log));
    const auto unknown = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer mag Tee. "_s, log));

    EXPECT_EQ(fromMemory, (CurrentPlace::Place{u"Kiel"_s, std::nullopt}));
    EXPECT_EQ(unknown, std::nullopt);
    EXPECT_TRUE(log->entries().isEmpty());
}
