/*
 * Feeds short German, English and Swedish notes to CurrentPlace::homePlace and checks which town,
 * if one at all, it reads as the user's home. The tables pass through expectTowns, which runs them
 * row by row and compares the optional town with the expected one. Many tables set accepted
 * sentences beside near misses that differ by a word or a verb form, so a loosened rule tends to
 * break a row in the same table or a neighbouring one. One further test goes through
 * CurrentPlace::here with the location service switched off, to show that the same kind of note
 * supplies the place there and that the research log stays empty.
 */
#include "engine/CurrentPlace.h"

#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "tools/web/LocationService.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// One row: a note and the town that must be read from it. The rows live in the initializer list of
// the expectTowns call and need to last only that long; their texts are string literals, so the
// raw pointer stays valid.
struct TownCase {
    // Kept as a narrow string because it serves twice: as the trace message and as the UTF-8
    // input. The bytes must be UTF-8, or names such as München would not decode to the expected
    // QString.
    const char* text;
    // std::nullopt says that no town may be named at all. That differs from an empty QString,
    // which would be an engaged optional and would fail the comparison.
    std::optional<QString> town;
};

// Uses EXPECT rather than ASSERT, so a row that fails does not hide the results of the rows after
// it.
void expectTowns(std::initializer_list<TownCase> cases) {
    for (const TownCase& c : cases) {
        // Failures in a table are reported at the one comparison below, so the trace is what tells
        // the rows apart. It is scoped to the loop body and dropped before the next row, so a
        // failure carries the text of its own row only.
        SCOPED_TRACE(c.text);
        // Compares whole optionals: nullopt equals only nullopt, and a town must match exactly,
        // including case and the absence of trailing punctuation. "Der Nutzer wohnt in Bad
        // Homburg." must give "Bad Homburg" without the full stop.
        EXPECT_EQ(CurrentPlace::homePlace(QString::fromUtf8(c.text)), c.town);
    }
}

}

// Bare phrases without a subject, such as "wohnt in ..." or "Lives in ...", count as being about
// the user here. The tables further down narrow that once a note names somebody.
TEST(CurrentPlace, TheHomeTownIsTheCapitalisedPlaceAfterAWordOfLiving) {
    // The rows fix where a name begins and ends. "Frankfurt Oder Süd" yields "Frankfurt Oder", so
    // a third capitalised word is left off, while the hyphen keeps "Castrop-Rauxel" in one piece.
    // In "wohnt in der Nähe von Köln" the lower-case word after "in" rules the phrase out,
    // although a town follows later. With "lebt in Bern, Wohnort ist Basel" the later statement
    // wins. After "Wohnort: unbekannt." the capitalised "Er" of the next sentence must not be
    // taken for a town.
    expectTowns({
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
    });
}

// The heading "Grundwissen über den Nutzer (gilt immer):" itself mentions the user, yet the
// mother's town behind it still gives nullopt. The subject therefore has to come from the note
// itself, with semicolons parting one note from the next.
TEST(CurrentPlace, OnlyANoteAboutTheUserNamesTheHomeTown) {
    // In the mixed rows the relative comes first and the user second, so taking the first town
    // found would fail: Wien is passed over and Bern returned. "Anna, die Schwester des Nutzers,
    // wohnt in Leeds" mentions the user right before the verb, but only in the genitive, and so
    // names nobody's home but Anna's. "Er lebt in Graz" under a context heading has no one for the
    // pronoun to point to and gives nullopt.
    expectTowns({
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
    });
}

// The ways people say where they live, in notes that say more than that, in the three
// languages; and those that name someone else's town, through a pronoun, a relative or a
// quoted first person.
TEST(CurrentPlace, TheHomeTownIsReadFromEveryWayTheUserSaysIt) {
    expectTowns({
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
        {"Der Bruder des Nutzers hat seinen Wohnsitz in Mainz.", std::nullopt},
    });
}

// A note says "sein"/"ihr" of the person its sentence before names, and a note that opens with
// it speaks of the user.
TEST(CurrentPlace, APossessiveBeforeTheHomeTownPointsBackToWhomTheNoteSpeaksOf) {
    // What follows the possessive decides the row: "Der Nutzer heißt Tom, sein Wohnort ist Ulm"
    // gives Ulm, but "sein Bruder wohnt in Wien" in the same position gives nullopt. The reference
    // survives a sentence that only says "Er", as in the Jena row. It moves away once another
    // person is brought in: after "Der Nutzer besucht oft seine Mutter." the word "Ihr" points to
    // the mother, even though the user is the subject of that sentence.
    expectTowns({
        {"Sein Wohnort ist München.", u"München"_s},
        {"Grundwissen über den Nutzer (gilt immer): Sein Wohnort ist München. ", u"München"_s},
        {"Der Nutzer heißt Tom. Sein Wohnort ist München.", u"München"_s},
        {"Grundwissen über den Nutzer (gilt immer): Die Nutzerin heißt Eva; Ihr Wohnort ist Graz. ", u"Graz"_s},
        {"Der Nutzer heißt Tom, sein Wohnort ist Ulm.", u"Ulm"_s},
        {"Der Nutzer ist Koch. Er ist 41 Jahre alt. Sein Wohnort ist Jena.", u"Jena"_s},
        {"The user is called Sam. His home town is Leeds.", u"Leeds"_s},
        {"Användaren heter Eva. Hennes hemstad är Lund.", u"Lund"_s},
        // Someone else's.
        {"Der Bruder des Nutzers heißt Max; sein Wohnort ist Wien.", std::nullopt},
        {"Kontext »Familie«: Die Mutter des Nutzers heißt Ada; Ihr Wohnort ist Graz. ", std::nullopt},
        {"Der Nutzer besucht oft seine Mutter. Ihr Wohnort ist Graz.", std::nullopt},
        {"The user's sister is called Kim. Her home town is Leeds.", std::nullopt},
        {"Min bror heter Per. Hans hemstad är Lund.", std::nullopt},
        {"Frau Weber schreibt: Ihr Wohnort ist Hamburg.", std::nullopt},
        {"Der Nutzer heißt Tom, sein Bruder wohnt in Wien.", std::nullopt},
    });
}

// Where someone no longer, not yet or only perhaps lives, and a way of living after "lebt in",
// name no home town; the same words saying where the user lives now do.
TEST(CurrentPlace, ARefusalAWishOrAWayOfLivingIsNoHomeTown) {
    expectTowns({
        {"I don't live in Leeds anymore.", std::nullopt},
        {"I no longer live in Leeds.", std::nullopt},
        {"The user used to live in Leeds.", std::nullopt},
        {"The user wants to live in Paris one day.", std::nullopt},
        {"The user would love to live in Paris.", std::nullopt},
        {"The user doesn't live in Leeds.", std::nullopt},
        {"I live in Leeds no longer.", std::nullopt},
        {"The user is not based in Leeds.", std::nullopt},
        {"Der Nutzer wohnt nicht mehr in Wien.", std::nullopt},
        {"Der Nutzer möchte eines Tages in Paris leben.", std::nullopt},
        {"Användaren bor inte längre i Leeds.", std::nullopt},
        {"Användaren vill bo i Paris en dag.", std::nullopt},
        {"Der Nutzer lebt in Scheidung.", std::nullopt},
        {"Der Nutzer lebt in Untermiete.", std::nullopt},
        {"Der Nutzer lebt in Trennung.", std::nullopt},
        {"Der Nutzer lebt in Frieden.", std::nullopt},
        {"Der Nutzer wohnt in Untermiete bei seiner Tante.", std::nullopt},
        {"Der Nutzer lebt in Teilzeit.", std::nullopt},
        {"Der Nutzer wohnt in Eigentum.", std::nullopt},
        {"The user lives in denial.", std::nullopt},
        {"The user lives in denial about his drinking.", std::nullopt},
        {"Der Nutzer wohnt in Bern. Der Nutzer lebt in Teilzeit.", u"Bern"_s},
        {"Der Nutzer wohnt in Bern. Der Nutzer lebt in Scheidung.", u"Bern"_s},
        {"The user lives in York. The user used to live in Leeds.", u"York"_s},
        {"I don't live in Leeds anymore, I live in York now.", u"York"_s},
        // Near misses: where the user lives now.
        {"I live in Leeds.", u"Leeds"_s},
        {"The user still lives in Leeds.", u"Leeds"_s},
        {"I have lived in Leeds for years.", u"Leeds"_s},
        {"Der Nutzer lebt in Sion.", u"Sion"_s},
        {"Der Nutzer lebt in Frankfurt Oder.", u"Frankfurt Oder"_s},
        {"Der Nutzer lebt in Zeitz.", u"Zeitz"_s},
        {"Användaren bor i Malmö sedan 2020.", u"Malmö"_s},
    });
}

// A move still to come, one only thought about and a place the user feels at home in leave the
// home town where it is; a move made, and the latest of several, set it.
TEST(CurrentPlace, OnlyAMoveMadeChangesTheHomeTown) {
    // Tense separates the Swedish pair: "flyttar till Malmö" is still to come and ignored,
    // "flyttade till Malmö" is done and counts. A second destination may lack a verb of its own:
    // "zog 1998 nach Graz und 2015 nach Bern" ends at Bern. A new verb breaks that chain, so "zog
    // nach Graz und fährt oft nach Bern" stays at Graz. With "from Leeds to York" the destination
    // is taken, not the origin. "Ist in Paris zu Hause" replaces Bern, whereas "fühlt sich in
    // Paris zu Hause" does not.
    expectTowns({
        {"Användaren flyttar till Malmö i augusti.", std::nullopt},
        {"Jag flyttar till Malmö nästa månad.", std::nullopt},
        {"Användaren bor i Lund. Användaren flyttar till Malmö i augusti.", u"Lund"_s},
        {"Grundwissen über den Nutzer (gilt immer): Jag bor i Lund; Jag flyttar till Malmö nästa månad. ", u"Lund"_s},
        {"The user is thinking about living in Paris.", std::nullopt},
        {"The user lives in York. The user is considering living in Paris.", u"York"_s},
        {"Der Nutzer wohnt in Bern. Der Nutzer fühlt sich in Paris zu Hause.", u"Bern"_s},
        {"The user feels at home in Paris.", std::nullopt},
        {"Der Nutzer zog 1998 nach Graz und 2015 nach Bern.", u"Bern"_s},
        {"The user moved to Leeds in 2010 and to York in 2015.", u"York"_s},
        {"Jag flyttade till Umeå och sedan till Malmö.", u"Malmö"_s},
        {"Der Nutzer ist 1998 nach Graz und 2015 nach Bern gezogen.", u"Bern"_s},
        {"The user moved from Leeds to York.", u"York"_s},
        {"Der Nutzer zog 2015 von Graz nach Bern.", u"Bern"_s},
        {"Jag flyttade från Umeå till Malmö.", u"Malmö"_s},
        {"The user lives in Hamburg but is thinking about living in Paris.", u"Hamburg"_s},
        {"Der Nutzer wohnt in Bern, fühlt sich aber in Paris zu Hause.", u"Bern"_s},
        {"Der Nutzer wohnt in Hamburg und zieht im August nach Berlin.", u"Hamburg"_s},
        {"I'm moving to Malmö in August.", std::nullopt},
        {"Användaren ska flytta till Malmö.", std::nullopt},
        // Near misses: a move made, living there now, being at home there.
        {"Användaren flyttade till Malmö i augusti.", u"Malmö"_s},
        {"Användaren bor i Lund. Användaren har flyttat till Malmö.", u"Malmö"_s},
        {"The user is living in Paris.", u"Paris"_s},
        {"I'm currently living in Leeds.", u"Leeds"_s},
        {"The user has been living in Leeds since 2019.", u"Leeds"_s},
        {"Der Nutzer wohnt in Bern. Der Nutzer ist in Paris zu Hause.", u"Paris"_s},
        {"Der Nutzer zog 1998 nach Graz.", u"Graz"_s},
        {"Der Nutzer zog nach Graz und fährt oft nach Bern.", u"Graz"_s},
    });
}

// The user among several who live there, or the user set against the others a note names
// first, lives there; the others alone do not tell where the user lives.
TEST(CurrentPlace, TheUserAmongOthersNamesTheHomeTown) {
    // "Er selbst" needs a preceding statement that mentions the user: after "Die Eltern des
    // Nutzers leben in Graz" it gives Bern, after "Max wohnt in Graz" it gives nullopt. The later
    // town wins only among the user's own, so the brother's Kiel does not displace Hamburg. A
    // companion between verb and town, as in "mit seiner Frau in Graz", is skipped over, but what
    // follows must still be a place: "mit seiner Frau in Trennung" yields nothing.
    expectTowns({
        {"Der Nutzer und seine Frau wohnen in Graz.", u"Graz"_s},
        {"The user and his wife live in Leeds.", u"Leeds"_s},
        {"Ich und meine Frau wohnen in Graz.", u"Graz"_s},
        {"Användaren och hans fru bor i Lund.", u"Lund"_s},
        {"Die Eltern des Nutzers leben in Graz, er selbst wohnt in Bern.", u"Bern"_s},
        {"The user's parents live in Leeds, he himself lives in York.", u"York"_s},
        {"Användarens föräldrar bor i Lund, hon själv bor i Umeå.", u"Umeå"_s},
        {"Grundwissen über den Nutzer (gilt immer): Die Eltern des Nutzers leben in Graz; Er selbst wohnt in Bern. ",
         u"Bern"_s},
        {"Der Nutzer wohnt mit seiner Frau in Graz.", u"Graz"_s},
        {"The user lives with his parents in Leeds.", u"Leeds"_s},
        {"Användaren bor med sin sambo i Lund.", u"Lund"_s},
        // Someone else's.
        {"Der Bruder des Nutzers und seine Frau wohnen in Graz.", std::nullopt},
        {"Der Nutzer wohnt in Hamburg und seine Eltern wohnen in Kiel.", u"Hamburg"_s},
        {"The user lives in Hamburg and his brother lives in Kiel.", u"Hamburg"_s},
        {"The user's sister and her husband live in Leeds.", std::nullopt},
        {"Die Eltern des Nutzers leben in Graz.", std::nullopt},
        {"Max wohnt in Graz, er selbst wohnt in Bern.", std::nullopt},
        {"Kontext »Familie«: Max wohnt in Graz. Er selbst wohnt in Bern. ", std::nullopt},
        {"Kontext »Familie«: Er selbst wohnt in Bern. ", std::nullopt},
        {"Die Schwester des Nutzers wohnt mit ihrem Mann in Graz.", std::nullopt},
        {"Der Nutzer lebt mit seiner Frau in Trennung.", std::nullopt},
        {"Die Mutter des Nutzers heißt Ada, sie wohnt in Graz.", std::nullopt},
    });
}

// What a note says beside the home town, before or after it, is about something else; a wish
// or a refusal carries over "and" only to a verb that it governs.
TEST(CurrentPlace, AnotherClauseBesideTheHomeTownKeepsIt) {
    // The verb form shows what a refusal or wish governs. "Doesn't drive and lives in Hamburg" has
    // a finite "lives", a fresh statement, so Hamburg counts; "doesn't smoke and live in Paris"
    // has the bare "live", which still hangs on "doesn't". Swedish does the same with "bor"
    // against "bo". After the town, "raucht nicht mehr" refuses smoking only, while "lives in
    // Hamburg no longer" refuses the home itself.
    expectTowns({
        {"The user lives in Hamburg and works from home one day a week.", u"Hamburg"_s},
        {"The user lives in Hamburg and doesn't smoke anymore.", u"Hamburg"_s},
        {"Der Nutzer wohnt in Hamburg und raucht nicht mehr.", u"Hamburg"_s},
        {"The user likes to cook and lives in Hamburg.", u"Hamburg"_s},
        {"Användaren bor i Lund och röker inte längre.", u"Lund"_s},
        {"Der Nutzer kocht nicht gern und wohnt in Hamburg.", u"Hamburg"_s},
        {"The user doesn't drive and lives in Hamburg.", u"Hamburg"_s},
        // Near misses: the refusal or the wish is the home town's own.
        {"The user wants to learn Spanish and live in Madrid.", std::nullopt},
        {"The user doesn't smoke and live in Paris.", std::nullopt},
        {"Användaren vill sälja lägenheten och bo i Paris.", std::nullopt},
        {"The user doesn't live in Hamburg anymore and works in Kiel.", std::nullopt},
        {"Der Nutzer wohnt nicht mehr in Hamburg und arbeitet in Kiel.", std::nullopt},
        {"The user lives in Hamburg no longer and works in Kiel.", std::nullopt},
    });
}

// Where the user lives beats where they come from, whichever note came first.
TEST(CurrentPlace, WhereTheUserLivesBeatsWhereTheyComeFrom) {
    // Here the rule that the later statement wins does not apply across the two kinds: Graz
    // follows Bern in the first row and still loses. The origin is a fallback that only the user's
    // own residence overrides, so in the last row the brother living in Bern leaves Graz standing.
    expectTowns({
        {"Der Nutzer wohnt in Bern. Die Heimatstadt des Nutzers ist Graz.", u"Bern"_s},
        {"Grundwissen über den Nutzer (gilt immer): Die Heimatstadt des Nutzers ist Graz; Der Nutzer wohnt in Bern. ",
         u"Bern"_s},
        {"The user lives in York; The user's hometown is Leeds.", u"York"_s},
        {"Användaren bor i Lund. Användarens hemstad är Kiruna.", u"Lund"_s},
        {"Der Wohnort des Nutzers ist Bern. Der Heimatort des Nutzers ist Chur.", u"Bern"_s},
        // Without a note of where they live, where they come from is all there is.
        {"Die Heimatstadt des Nutzers ist Graz.", u"Graz"_s},
        {"The user's hometown is Leeds.", u"Leeds"_s},
        {"Die Heimatstadt des Nutzers ist Graz. Der Bruder des Nutzers wohnt in Bern.", u"Graz"_s},
    });
}

TEST(CurrentPlace, WithoutTheDevicesPlaceTheMemoryNamesItAndNothingIsLogged) {
    // Must come before the lookups. With the service off, the answers rest on the memory text and
    // not on where the test machine happens to be.
    LocationService::setEnabled(false);
    // Both lookups share this log, and the test keeps its own reference so that it can read the
    // entries once they are done.
    const auto log = std::make_shared<ResearchLog>();

    const auto fromMemory = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer wohnt in Kiel. "_s, log));
    // "Tee" is capitalised but follows no word of living, so this memory offers no town to fall
    // back on.
    const auto unknown = TestTasks::wait(CurrentPlace::here(u"Kontext »Privat«: Der Nutzer mag Tee. "_s, log));

    // A place taken from memory carries the town alone; the second member stays nullopt. The extra
    // parentheses keep the comma inside the braces from being read as a separator between macro
    // arguments.
    EXPECT_EQ(fromMemory, (CurrentPlace::Place{u"Kiel"_s, std::nullopt}));
    // With neither source giving a town, the result is no Place at all, not a Place with an empty
    // name.
    EXPECT_EQ(unknown, std::nullopt);
    // Checked after both waits have returned, so one look covers the lookup that found a town and
    // the one that did not.
    EXPECT_TRUE(log->entries().isEmpty());
}

// Other towns, moves and clauses beside them: a move to come is no home town, the latest
// move made is, and the user among others or beside another statement still lives there.
TEST(CurrentPlace, OtherWaysOfSayingWhereTheUserLivesAndWillLive) {
    // A dwelling may stand between the verb and the town: "lebt in einer WG in Jena" gives Jena,
    // not the capitalised "WG". The second "in" is held to the same test as the first, so "in
    // einer WG in Untermiete" and "in a flat in the centre" name nothing. Years may stand on
    // either side of a destination, "2019 nach Kiel" or "till Lund 2020", and in both rows the
    // last move made decides.
    expectTowns({
        {"Jag ska flytta till Göteborg i höst.", std::nullopt},
        {"The user plans to move to Berlin next year.", std::nullopt},
        {"Der Nutzer überlegt, nach Leipzig zu ziehen.", std::nullopt},
        {"The user is moving to Berlin in May.", std::nullopt},
        {"Der Nutzer lebt in Armut.", std::nullopt},
        {"Der Nutzer wohnt in Kiel und arbeitet in Hamburg.", u"Kiel"_s},
        {"The user lives in Bath and doesn't drink coffee.", u"Bath"_s},
        {"Användaren bor i Visby och spelar gitarr.", u"Visby"_s},
        {"The user plays chess and lives in Bath.", u"Bath"_s},
        {"Der Nutzer und sein Mann wohnen in Kiel.", u"Kiel"_s},
        {"Die Kinder des Nutzers wohnen in Kiel, er selbst lebt in Lübeck.", u"Lübeck"_s},
        {"Användaren och hennes sambo bor i Visby.", u"Visby"_s},
        {"Der Nutzer lebt in einer WG in Jena.", u"Jena"_s},
        {"The user lives in a flat in Leeds.", u"Leeds"_s},
        {"Användaren bor i en lägenhet i Visby.", u"Visby"_s},
        {"Der Nutzer wohnt in einer WG in Untermiete.", std::nullopt},
        {"The user lives in a flat in the centre.", std::nullopt},
        {"Die Schwester des Nutzers lebt in einer WG in Jena.", std::nullopt},
        {"Der Nutzer zog 2001 nach Jena und 2019 nach Kiel.", u"Kiel"_s},
        {"Användaren flyttade till Visby 2010 och till Lund 2020.", u"Lund"_s},
    });
}
