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
        {"Er lebt in Castrop-Rauxel", u"Castrop-Rauxel"_s},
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

TEST(CurrentPlace, WithoutTheDevicesPlaceTheMemoryNamesItAndNothingIsLogged) {
    LocationService::setEnabled(false);
    const auto log = std::make_shared<ResearchLog>();

    const auto fromMemory = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer wohnt in Kiel. "_s, log));
    const auto unknown = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer mag Tee. "_s, log));

    EXPECT_EQ(fromMemory, (CurrentPlace::Place{u"Kiel"_s, std::nullopt}));
    EXPECT_EQ(unknown, std::nullopt);
    EXPECT_TRUE(log->entries().isEmpty());
}
