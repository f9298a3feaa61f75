#include "memory/CondensingCheck.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* what;
    QStringList notes;
    QStringList condensed;
    bool holds;
};

const QStringList children{"Anna ist 41.", "Ben ist 14.", "Der Nutzer ist verwitwet."};
const QStringList habits{"Der Nutzer trinkt keinen Kaffee.", "Der Nutzer trinkt Tee.", "Der Nutzer hat zwei Katzen."};
const QStringList english{"The user is allergic to peanuts.", "The user does not drive.", "The user lives in Leeds."};
const QStringList swedish{"Användaren dricker inte kaffe.", "Användaren har en hund som heter Sixten.",
                          "Sixten är 3 år."};
}

TEST(CondensingCheck, AcceptsOnlyLinesThatSayWhatTheNotesSay) {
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
    for (const Case& c : cases)
        EXPECT_EQ(CondensingCheck::holds(c.notes, c.condensed), c.holds) << c.what;
}
