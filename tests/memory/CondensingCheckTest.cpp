/*
 * Feeds CondensingCheck::holds pairs of notes and condensed lines in German, English and Swedish
 * and compares its verdict with the one written beside each pair. The tests build a table of
 * cases, partly on shared note lists, and run it through one loop, so a right merge and a wrong
 * one are often judged against the very same notes. No model, store or file takes part, and no
 * case depends on another. The tables move from plain joins, swapped numbers and dropped negations
 * to objects moved between statements, and then to carried subjects, labels and two-letter names.
 */
#include "memory/CondensingCheck.h"

#include <gtest/gtest.h>

namespace {
// One row of a table. The verdict covers the whole list of condensed lines, so one line without a
// note behind it, or one fact lost, makes holds false even when the other lines are right. The
// text in what reaches the reader through the failure message and should tell the rows of a table
// apart.
struct Case {
    const char* what;
    QStringList notes;
    QStringList condensed;
    bool holds;
};

// The ages mirror each other, so 41 and 14 can change places without any number vanishing from the
// text. The third fact has neither a number nor a proper name, so its loss shows only in ordinary
// words.
const QStringList children{"Anna ist 41.", "Ben ist 14.", "Der Nutzer ist verwitwet."};
// The first two statements share subject and verb, and keinen alone tells coffee from tea. Moving
// it to the tea keeps the same words in the line, so a check that merely counted words would
// accept the reversed meaning.
const QStringList habits{"Der Nutzer trinkt keinen Kaffee.", "Der Nutzer trinkt Tee.", "Der Nutzer hat zwei Katzen."};
// The negation here has no object to hang on: doesn't drive has to count as does not drive, while
// drives alone has to be refused.
const QStringList english{"The user is allergic to peanuts.", "The user does not drive.", "The user lives in Leeds."};
// The age is Sixten's, though the name first turns up in a statement about the user. Joining the
// last two with och would give the 3 years to the user, which one row below tries.
const QStringList swedish{"Användaren dricker inte kaffe.", "Användaren har en hund som heter Sixten.",
                          "Sixten är 3 år."};
}

// The comparison has to work both ways: each fact in the notes must come back, and each claim in
// the condensed lines must have a note. Leaving out the cats breaks the first rule with nothing
// false said; adding York to Leeds breaks the second with nothing lost.
TEST(CondensingCheck, AcceptsOnlyLinesThatSayWhatTheNotesSay) {
    // Inline lists serve where the shared ones do not fit. Tom's two notes differ in the final
    // full stop alone and count as one fact, and the two trips share their month, so exchanging 3
    // and 5 leaves the words unchanged. The row with 41 and 14 in one clause keeps the order of
    // the names and is refused all the same, as it does not give each name its own number.
    const Case cases[] = {
        // Condensations that keep every fact.
        {"clauses joined", children, {"Anna ist 41 und Ben ist 14.", "Der Nutzer ist verwitwet."}, true},
        {"numbers in brackets", children, {"Anna (41) und Ben (14); der Nutzer ist verwitwet."}, true},
        {"negation kept", habits, {"Der Nutzer trinkt Tee, aber keinen Kaffee, und hat zwei Katzen."}, true},
        {"english joined", english, {"The user is allergic to peanuts, does not drive and lives in Leeds."}, true},
        {"english contraction", english, {"The user is allergic to peanuts and doesn't drive.", "The user lives in Leeds."}, true},
        {"swedish joined", swedish, {"Användaren dricker inte kaffe och har en hund som heter Sixten.", "Sixten är 3 år."}, true},
        {"a duplicate dropped", {"Der Nutzer heißt Tom.", "Der Nutzer heißt Tom", "Tom wohnt in Köln."},
         {"Der Nutzer heißt Tom und wohnt in Köln."}, true},
        {"a date keeps its month", {"Flug am 3. Mai.", "Hotel am 5. Mai."}, {"Flug am 3. Mai, Hotel am 5. Mai."}, true},
        // Numbers swapped between names.
        {"ages swapped", children, {"Anna ist 14, Ben ist 41.", "Der Nutzer ist verwitwet."}, false},
        {"ages in one clause", children, {"Anna und Ben sind 41 und 14 Jahre alt; der Nutzer ist verwitwet."}, false},
        {"dates swapped", {"Flug am 3. Mai.", "Hotel am 5. Mai."}, {"Flug am 5. Mai, Hotel am 3. Mai."}, false},
        {"swedish age moved", swedish, {"Användaren dricker inte kaffe.", "Användaren har en hund som heter Sixten och är 3 år."}, false},
        // Negations dropped.
        {"kein dropped", habits, {"Der Nutzer trinkt Kaffee und Tee und hat zwei Katzen."}, false},
        {"negation moved", habits, {"Der Nutzer trinkt Kaffee, aber keinen Tee, und hat zwei Katzen."}, false},
        {"not dropped", english, {"The user is allergic to peanuts and drives.", "The user lives in Leeds."}, false},
        {"inte dropped", swedish, {"Användaren dricker kaffe och har en hund som heter Sixten.", "Sixten är 3 år."}, false},
        // Facts left out, lower-case ones too.
        {"widowed left out", children, {"Anna ist 41 und Ben ist 14."}, false},
        {"allergy left out", english, {"The user does not drive and lives in Leeds."}, false},
        {"cats left out", habits, {"Der Nutzer trinkt Tee, aber keinen Kaffee."}, false},
        // Something no note says.
        {"remarried added", children, {"Anna ist 41, Ben ist 14.", "Der Nutzer ist verwitwet.", "Der Nutzer ist wieder verheiratet."}, false},
        {"married for widowed", children, {"Anna ist 41, Ben ist 14.", "Der Nutzer ist verheiratet."}, false},
        {"a plain claim beside the negation", habits, {"Der Nutzer trinkt keinen Kaffee.", "Der Nutzer trinkt Tee und Kaffee.", "Der Nutzer hat zwei Katzen."}, false},
        {"a new town", english, {"The user is allergic to peanuts, does not drive and lives in Leeds and York."}, false},
    };
    // EXPECT_EQ does not end the test, so a single run names each row with a wrong verdict.
    for (const Case& c : cases)
        EXPECT_EQ(CondensingCheck::holds(c.notes, c.condensed), c.holds) << c.what;
}

// Condensing may join and shorten statements but never move an object, an amount, a day or a
// time from one person or statement to another; words with no digit and no capital count too.
TEST(CondensingCheck, KeepsWhoHasWhat) {
    // Exchanging the two medicines keeps each word of the notes but turns the daily medicine into
    // the allergy.
    const QStringList drugs{"Der Nutzer ist gegen Penicillin allergisch.", "Der Nutzer nimmt täglich Ibuprofen."};
    // The joined row leaves out the second wohnt, so Anna in Graz must borrow its verb from the
    // clause before and still belong to Anna.
    const QStringList towns{"Der Nutzer wohnt in Bern.", "Anna wohnt in Graz."};
    const QStringList food{"The user is allergic to peanuts.", "The user likes strawberries."};
    // The joined row shortens Der Chef des Nutzers to der Chef, so the role alone has to lead back
    // to its note.
    const QStringList people{"Die Schwester des Nutzers heißt Lena.", "Der Chef des Nutzers heißt Markus."};
    // The swapped row says 1 cat and 2 dogs: both nouns change between singular and plural along
    // with their amounts, so neither matches the notes letter for letter. The Swedish katt and
    // hundar do the same.
    const QStringList pets{"The user has 2 cats.", "The user has 1 dog."};
    const QStringList djur{"Användaren har 2 katter.", "Användaren har 1 hund."};
    // Both notes name the same medicine, so the time of day is what separates the doses: morgens
    // goes with 50 mg, abends with 100 mg. The joined row names Metoprolol once, for both.
    const QStringList doses{"Der Nutzer nimmt morgens 50 mg Metoprolol.", "Der Nutzer nimmt abends 100 mg Metoprolol."};
    const QStringList days{"Der Nutzer geht montags schwimmen.", "Der Nutzer geht freitags joggen."};
    // The activity is the verb itself here, so the swap exchanges verbs where the German days
    // exchange what follows geht.
    const QStringList dagar{"Användaren simmar på måndagar.", "Användaren joggar på fredagar."};
    // The right row puts Ben first and gives Jahre alt once, so neither the order of the notes nor
    // the repeated unit is required: Anna ist 41 counts as her full statement.
    const QStringList ages{"Anna ist 41 Jahre alt.", "Ben ist 14 Jahre alt."};
    // Eleven rows are swaps and eleven are right merges, so a check that gave the same answer to
    // everything would fail half the table.
    const Case cases[] = {
        // Swapped.
        {"drugs swapped", drugs, {"Der Nutzer ist gegen Ibuprofen allergisch und nimmt täglich Penicillin."}, false},
        {"towns swapped", towns, {"Der Nutzer wohnt in Graz, Anna in Bern."}, false},
        {"towns swapped in two lines", towns, {"Der Nutzer wohnt in Graz.", "Anna wohnt in Bern."}, false},
        {"food swapped", food, {"The user is allergic to strawberries and likes peanuts."}, false},
        {"sister and boss swapped", people, {"Die Schwester des Nutzers heißt Markus, der Chef heißt Lena."}, false},
        {"cats and dog swapped", pets, {"The user has 1 cat and 2 dogs."}, false},
        {"katter och hund swapped", djur, {"Användaren har 1 katt och 2 hundar."}, false},
        {"doses swapped", doses, {"Der Nutzer nimmt morgens 100 mg und abends 50 mg Metoprolol."}, false},
        {"days swapped", days, {"Der Nutzer geht montags joggen und freitags schwimmen."}, false},
        {"dagar swapped", dagar, {"Användaren joggar på måndagar och simmar på fredagar."}, false},
        {"ages swapped with Jahre", ages, {"Ben ist 41 Jahre alt, Anna ist 14."}, false},
        // Right.
        {"drugs joined", drugs, {"Der Nutzer ist gegen Penicillin allergisch und nimmt täglich Ibuprofen."}, true},
        {"towns joined", towns, {"Der Nutzer wohnt in Bern, Anna in Graz."}, true},
        {"food joined", food, {"The user is allergic to peanuts and likes strawberries."}, true},
        {"sister and boss joined", people, {"Die Schwester des Nutzers heißt Lena, der Chef heißt Markus."}, true},
        {"cats and dog joined", pets, {"The user has 2 cats and 1 dog."}, true},
        {"katter och hund joined", djur, {"Användaren har 2 katter och 1 hund."}, true},
        {"doses joined", doses, {"Der Nutzer nimmt morgens 50 mg und abends 100 mg Metoprolol."}, true},
        {"days joined", days, {"Der Nutzer geht montags schwimmen und freitags joggen."}, true},
        {"dagar joined", dagar, {"Användaren simmar på måndagar och joggar på fredagar."}, true},
        {"ages with Jahre once", ages, {"Ben ist 14 Jahre alt, Anna ist 41."}, true},
        {"english ages", {"Anna is 41 years old.", "Ben is 14 years old."}, {"Ben is 14 years old, Anna is 41."}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CondensingCheck::holds(c.notes, c.condensed), c.holds) << c.what;
}

// A statement that names no one after "und"/"and"/"och" is about the subject before it, a
// relative clause about the noun before it, and what follows a short label and a colon about
// the label; a name of two letters is a name. Right merges in those forms are taken, swaps refused.
TEST(CondensingCheck, ACarriedSubjectALabelAndAShortNameKeepWhoHasWhat) {
    // Both facts are Anna's, so after und the subject may be missing or be the pronoun sie. The
    // same sentence is refused further down, where the notes give the 41 to Ben.
    const QStringList anna{"Anna wohnt in Wien.", "Anna ist 41 Jahre alt."};
    // Nutzer: stands for Der Nutzer without its article. The swap is tried on two lines and on one
    // line split by a semicolon, and a label must keep its reach in both.
    const QStringList towns{"Der Nutzer wohnt in Bern.", "Anna wohnt in Wien."};
    // These labels are predicates, not people: the user is not named in the condensed lines, so a
    // swap has to be caught from label and object alone.
    const QStringList drugs{"The user is allergic to penicillin.", "The user takes ibuprofen daily."};
    // Names this short would be lost to a check that skips words by length, and 7 and 9 would then
    // have no owner.
    const QStringList kids{"Bo är 7 år.", "Li är 9 år."};
    // Both notes share their predicate, so Ben gegen Milch can take ist allergisch from the first
    // clause. Giving both names both allergens contains each noted pair and is still refused,
    // because no note ties Mia to Milch or Ben to Nüsse.
    const QStringList allergies{"Mia ist allergisch gegen Nüsse.", "Ben ist allergisch gegen Milch."};
    // The facts form a chain: the user has a pet, the pet has a name, the name has an age. In one
    // sentence each som är must reach the pet just named, Måns with 3 and Bo with 5.
    const QStringList pets{"Användaren har en katt som heter Måns.", "Användaren har en hund som heter Bo.", "Måns är 3 år.",
                           "Bo är 5 år."};
    // One word can decide a row: som heter Måns, som är 3 år holds, while som heter Måns och är 3
    // år does not, since after och the subject is the user again.
    const Case cases[] = {
        // Right.
        {"a subject carried over und", anna, {"Anna wohnt in Wien und ist 41 Jahre alt."}, true},
        {"a subject carried over and", {"Anna lives in Vienna.", "Anna is 41 years old."},
         {"Anna lives in Vienna and is 41 years old."}, true},
        {"the user's daughter carried over and", {"The user's daughter is called Mia.", "The user's daughter is 7 years old."},
         {"The user's daughter is called Mia and is 7 years old."}, true},
        {"a subject carried over och", {"Eva bor i Umeå.", "Eva är 41 år."}, {"Eva bor i Umeå och är 41 år."}, true},
        {"a swedish relative clause", {"Användaren har en katt som heter Måns.", "Måns är 3 år."},
         {"Användaren har en katt som heter Måns, som är 3 år."}, true},
        {"a german relative clause", {"Der Nutzer hat einen Hund namens Bello.", "Bello ist 3 Jahre alt."},
         {"Der Nutzer hat einen Hund namens Bello, der 3 Jahre alt ist."}, true},
        {"a pronoun carried over und", anna, {"Anna wohnt in Wien und sie ist 41 Jahre alt."}, true},
        {"two subjects sharing a statement", {"Mia ist allergisch gegen Milch.", "Ben ist allergisch gegen Milch."},
         {"Mia und Ben sind allergisch gegen Milch."}, true},
        {"labels", towns, {"Nutzer: wohnt in Bern", "Anna: wohnt in Wien"}, true},
        {"english labels", drugs, {"Allergic to: penicillin", "Takes daily: ibuprofen"}, true},
        {"two-letter names", kids, {"Bo är 7 år och Li 9 år."}, true},
        {"allergies joined", allergies, {"Mia ist allergisch gegen Nüsse, Ben gegen Milch."}, true},
        {"name labels", allergies, {"Mia: allergisch gegen Nüsse", "Ben: allergisch gegen Milch"}, true},
        {"english two-letter names carried over and", {"Al is allergic to nuts.", "Ed is allergic to milk."},
         {"Al is allergic to nuts and Ed to milk."}, true},
        {"two swedish relative clauses", pets, {"Användaren har en katt som heter Måns, som är 3 år, och en hund som heter Bo, som är 5 år."}, true},
        // Swapped.
        {"an age carried to the wrong subject", {"Anna wohnt in Wien.", "Ben ist 41 Jahre alt."},
         {"Anna wohnt in Wien und ist 41 Jahre alt."}, false},
        {"an age carried past a relative noun", {"Användaren har en katt som heter Måns.", "Måns är 3 år."},
         {"Användaren har en katt som heter Måns och är 3 år."}, false},
        {"labels swapped", towns, {"Nutzer: wohnt in Wien", "Anna: wohnt in Bern"}, false},
        {"labels swapped on one line", towns, {"Nutzer: wohnt in Wien; Anna: wohnt in Bern"}, false},
        {"english labels swapped", drugs, {"Allergic to: ibuprofen", "Takes daily: penicillin"}, false},
        {"two-letter names swapped", kids, {"Bo är 9 år och Li 7 år."}, false},
        {"allergies swapped", allergies, {"Mia ist allergisch gegen Milch, Ben gegen Nüsse."}, false},
        {"allergies swapped over und", allergies, {"Mia ist allergisch gegen Milch und Ben gegen Nüsse."}, false},
        {"two subjects given both", allergies, {"Mia und Ben sind allergisch gegen Nüsse und Milch."}, false},
        {"name labels swapped", allergies, {"Mia: allergisch gegen Milch", "Ben: allergisch gegen Nüsse"}, false},
        {"german labels swapped", {"Der Nutzer ist allergisch gegen Penicillin.", "Der Nutzer nimmt täglich Ibuprofen."},
         {"Allergisch gegen: Ibuprofen", "Nimmt täglich: Penicillin"}, false},
        {"english two-letter names swapped", {"Al is allergic to nuts.", "Ed is allergic to milk."},
         {"Al is allergic to milk and Ed to nuts."}, false},
        {"two swedish relative clauses swapped", pets, {"Användaren har en katt som heter Måns, som är 5 år, och en hund som heter Bo, som är 3 år."}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CondensingCheck::holds(c.notes, c.condensed), c.holds) << c.what;
}

// The same forms with other people, facts and words.
TEST(CondensingCheck, CarriedSubjectsLabelsAndShortNamesInOtherWords) {
    const QStringList drinks{"Der Nutzer trinkt Tee.", "Lena trinkt Kaffee."};
    // The unit comes after the second number here: in Jo ist 6 und Ida 8 Jahre alt, the 6 takes it
    // from the clause that follows, where the earlier ages take it from the clause before.
    const QStringList ages{"Jo ist 6 Jahre alt.", "Ida ist 8 Jahre alt."};
    const QStringList nuts{"Al is allergic to nuts.", "Ed is allergic to milk."};
    // A check that leaned on particular names or words from the earlier tables, and not on the
    // form of the sentence, would pass those and fail here.
    const Case cases[] = {
        {"a subject carried over und", {"Tom arbeitet in Graz.", "Tom ist 35 Jahre alt."},
         {"Tom arbeitet in Graz und ist 35 Jahre alt."}, true},
        {"the user's son carried over and", {"The user's son is called Leo.", "The user's son is 4 years old."},
         {"The user's son is called Leo and is 4 years old."}, true},
        {"a swedish relative clause", {"Användaren har en hund som heter Ville.", "Ville är 2 år."},
         {"Användaren har en hund som heter Ville, som är 2 år."}, true},
        {"a subject carried over och", {"Nils bor i Lund.", "Nils är 50 år."}, {"Nils bor i Lund och är 50 år."}, true},
        {"labels", drinks, {"Nutzer: trinkt Tee", "Lena: trinkt Kaffee"}, true},
        {"a two-letter name", ages, {"Jo ist 6 und Ida 8 Jahre alt."}, true},
        {"labels swapped", drinks, {"Nutzer: trinkt Kaffee", "Lena: trinkt Tee"}, false},
        {"english name labels swapped", nuts, {"Al: allergic to milk", "Ed: allergic to nuts"}, false},
        {"two-letter names swapped", ages, {"Jo ist 8 und Ida 6 Jahre alt."}, false},
        {"swedish two-letter names swapped", {"Bo bor i Lund.", "Li bor i Malmö."}, {"Bo bor i Malmö och Li i Lund."}, false},
        {"an age carried to the wrong subject", {"Tom arbeitet in Graz.", "Lena ist 35 Jahre alt."},
         {"Tom arbeitet in Graz und ist 35 Jahre alt."}, false},
        {"children's allergies swapped", {"Mia is allergic to eggs.", "Ben is allergic to fish."},
         {"Mia is allergic to fish, Ben to eggs."}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CondensingCheck::holds(c.notes, c.condensed), c.holds) << c.what;
}
