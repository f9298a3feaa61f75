#include "engine/CurrentPlace.h"

#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(CurrentPlace, TheHomeTownIsTheCapitalisedPlaceAfterAWordOfLiving) {
    struct Case {
        const char* text;
        std::optional<QString> town;
    };
    const Case cases[] = {
        {"Der Nutzer wohnt in Bad Homburg.", u"Bad Homburg"_s},
        {"Mein Wohnort ist München.", u"München"_s},
        {"My home town is Uppsala.", u"Uppsala"_s},
        {"hometown is Oslo", u"Oslo"_s},
        {"Användaren bor i Malmö.", u"Malmö"_s},
        {"Der Nutzer lebt in Castrop-Rauxel", u"Castrop-Rauxel"_s},
        {"wohnt in Frankfurt Oder Süd", u"Frankfurt Oder"_s},
        {"lebt in Bern, Wohnort ist Basel", u"Basel"_s},
        {"wohnt in der Nähe von Köln", std::nullopt},
        {"Lives in Paris", u"Paris"_s},
        {"lives in paris", std::nullopt},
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

// The ways people say where they live, in notes that say more than that, in the three
// languages; and those that name someone else's town, through a pronoun, a relative or a
// quoted first person.
TEST(CurrentPlace, TheHomeTownIsReadFromEveryWayTheUserSaysIt) {
    struct Case {
        const char* text;
        std::optional<QString> town;
    };
    const Case cases[] = {
        {"Der Nutzer heißt Tom und wohnt in Köln.", u"Köln"_s},
        {"The user works as a nurse and lives in Köln.", u"Köln"_s},
        {"Ich bin Lehrerin und wohne in Köln.", u"Köln"_s},
        {"Der Nutzer ist 41, verheiratet und lebt in Graz.", u"Graz"_s},
        {"Användaren heter Sara och bor i Umeå.", u"Umeå"_s},
        {"Ich bin in Bern zu Hause.", u"Bern"_s},
        {"Der Nutzer ist zuhause in Basel.", u"Basel"_s},
        {"I'm based in Leeds.", u"Leeds"_s},
        {"The user is currently based in Leeds.", u"Leeds"_s},
        {"I moved to Bristol last year.", u"Bristol"_s},
        {"Jag har flyttat till Umeå.", u"Umeå"_s},
        {"Användaren är bosatt i Luleå.", u"Luleå"_s},
        {"wohnhaft in Bern", u"Bern"_s},
        {"Der Nutzer ist wohnhaft in Bern.", u"Bern"_s},
        {"Ich komme aus Wien, wohne aber in Bern.", u"Bern"_s},
        {"komme aus Wien, wohne aber in Bern", u"Bern"_s},
        {"Der Nutzer wohnt seit 2019 in Bern.", u"Bern"_s},
        {"Ich bin übrigens nach Graz gezogen.", u"Graz"_s},
        {"Der Nutzer ist 2021 nach Linz umgezogen.", u"Linz"_s},
        {"Wir wohnen in Kiel.", u"Kiel"_s},
        {"Der Wohnort des Nutzers ist Bern.", u"Bern"_s},
        {"The user's hometown is York.", u"York"_s},
        {"Wichtig: Ich wohne in Bern.", u"Bern"_s},
        {"Der Nutzer lebt seit drei Jahren in Dresden.", u"Dresden"_s},
        {"Mein Zuhause ist Erfurt.", u"Erfurt"_s},
        {"Meine Heimatstadt ist Trier.", u"Trier"_s},
        {"Der Nutzer hat seinen Wohnsitz in Mainz.", u"Mainz"_s},
        {"My home is in Oxford.", u"Oxford"_s},
        {"I have lived in Cork since 2015.", u"Cork"_s},
        {"Jag har bott i Gävle i fem år.", u"Gävle"_s},
        {"Min hemstad är Borås.", u"Borås"_s},
        // After a move, the note written later.
        {"Grundwissen über den Nutzer (gilt immer): Der Nutzer wohnt in Wien; Der Nutzer wohnt jetzt in Graz. ",
         u"Graz"_s},
        {"Grundwissen über den Nutzer (gilt immer): The user lives in York; I moved to Leeds. ", u"Leeds"_s},
        // Someone else's.
        {"Der Bruder des Nutzers heißt Max; sein Wohnort ist Wien.", std::nullopt},
        {"Der Bruder des Nutzers heißt Max und wohnt in Wien.", std::nullopt},
        {"His hometown is Leeds.", std::nullopt},
        {"Sein Wohnort ist München.", std::nullopt},
        {"Frau Weber schreibt: Ich wohne jetzt in Hamburg.", std::nullopt},
        {"Grundwissen über den Nutzer (gilt immer): Frau Weber schreibt: Ich wohne jetzt in Hamburg. ", std::nullopt},
        {"Der Nutzer sagt, sein Bruder wohnt in Wien.", std::nullopt},
        {"The user's sister moved to Leeds.", std::nullopt},
        {"The user visits his brother who lives in Leeds.", std::nullopt},
        {"„Ich wohne in Hamburg“, schreibt Frau Weber.", std::nullopt},
        {"Min bror har flyttat till Umeå.", std::nullopt},
        {"Die Firma des Nutzers ist in Köln ansässig.", std::nullopt},
        {"Der Nutzer wohnte früher in Wien.", std::nullopt},
        {"Der Nutzer kommt aus Wien.", std::nullopt},
        {"Home Office ist am Montag.", std::nullopt},
        {"Das Zuhause meiner Eltern ist Kassel.", std::nullopt},
        {"I have lived in Paris, London and Rome.", std::nullopt},
        {"Hennes hemstad är Lund.", std::nullopt},
        {"Der Bruder des Nutzers hat seinen Wohnsitz in Mainz.", std::nullopt},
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
