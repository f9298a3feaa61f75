/*
 * Checks the text rules of ContextUpdater: splitting an answer into note lines, reducing notes to
 * a comparable form, spotting questions, and testing a line and its source against each other in
 * both directions. These run as tables of literal inputs, with no store or model set up. Finding a
 * free window name depends on the stored windows, so that test alone uses the updater fixture.
 */
#include "UpdaterTesting.h"
#include "memory/ContextUpdater.h"
#include "support/JudgedCases.h"

using namespace UpdaterTesting;

namespace {
// A text judged against another, and the verdict.
struct PairCase {
    const char* text;
    const char* other;
    bool expected;
};

// N is deduced from the table, so rows can be added without updating a count. The pair goes to the
// judge in table order, and that order differs: isGrounded takes the line first, keepsKeyTerms the
// source first.
template <size_t N>
void expectPairs(bool (*judge)(const QString&, const QString&), const PairCase (&cases)[N]) {
    for (const PairCase& c : cases)
        EXPECT_EQ(judge(QString::fromUtf8(c.text), QString::fromUtf8(c.other)), c.expected) << c.text << " / " << c.other;
}
}

TEST(NoteGuards, UsableLinesLoseListMarkersEmptyLinesAndKeine) {
    struct Case {
        const char* answer;
        QStringList expected;
    };
    // A leading hyphen goes even without a space after it, so "-5 Grad - Minus" becomes "5 Grad -
    // Minus" while the inner one stays. A line opening with "keine" in any case is dropped whole,
    // "Keinesfalls" included, without affecting the lines after it.
    const Case cases[] = {
        {"- Der Nutzer heißt Wenka.\n• Der Nutzer wohnt in Lund.\n* Der Nutzer mag Tee. *", {"Der Nutzer heißt Wenka.", "Der Nutzer wohnt in Lund.", "Der Nutzer mag Tee."}},
        {"KEINE", {}},
        {"keine Angaben.\nKeinesfalls\nDer Nutzer ist 42.", {"Der Nutzer ist 42."}},
        {"\t-  \n\n  ", {}},
        {"eins\r\nzwei\rdrei\u2028vier\u2029fünf\u0085sechs", {"eins", "zwei", "drei", "vier", "fünf", "sechs"}},
        {"-5 Grad - Minus", {"5 Grad - Minus"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContextUpdater::lines(QString::fromUtf8(c.answer)), c.expected) << c.answer;
}

TEST(NoteGuards, NotesCompareByLettersAndNumbersOnly) {
    EXPECT_EQ(ContextUpdater::norm("der Nutzer mag Kaffee"), ContextUpdater::norm("Der Nutzer mag Kaffee."));
    EXPECT_EQ(ContextUpdater::norm("Tel.: 0171-22 (Malmö)"), "tel017122malmö");
    EXPECT_NE(ContextUpdater::norm("Der Nutzer mag Kaffee"), ContextUpdater::norm("Der Nutzer mag Kakao"));
}

TEST(NoteGuards, QuestionsEndInAQuestionMarkOrOpenWithAQuestionWord) {
    // The closing mark is found behind trailing blanks and line breaks. Without a mark the opening
    // word decides, and "Island" does not pass for "is".
    const JudgedCase cases[] = {
        {"Wie alt ist der Eiffelturm?", true},
        {"  ich wohne in Bern? \n", true},
        {"Wieviele Einwohner hat Lund", true},
        {"Gibt es hier Parkplätze", true},
        {"is it raining", true},
        {"Can you help me", true},
        {"Vad heter du", true},
        {"Finns det mjölk", true},
        {"ich wohne in Bern", false},
        {"Island is beautiful", false},
        {"Mein Name ist Wenka", false},
        {"Jag heter Wenka", false},
        {"", false},
    };
    expectJudged(ContextUpdater::isQuestion, cases);
}

TEST(NoteGuards, AGroundedLineNamesOnlyWhatTheSourceHolds) {
    // Numbers and capitalised words must occur in the source, whatever their case there. "ich bin
    // 42" fails for want of "Jahre", not of 42. Words for the user, such as "Nutzer", are exempt,
    // and a longer source form like "ylvenas" covers "Ylvena".
    const PairCase cases[] = {  // line, source
        {"Der Nutzer ist 42 Jahre alt.", "ich bin 42 jahre alt", true},
        {"Der Nutzer ist 42 Jahre alt.", "ich bin 42", false},
        {"Der Nutzer ist 42 Jahre alt.", "ich bin vierzig", false},
        {"Der Nutzer wohnt in Bern.", "ich wohne in Bern", true},
        {"Der Nutzer wohnt in Bern.", "ich wohne in der Schweiz", false},
        // the first word opens the sentence; lower-case words are never tested
        {"Ylvena wohnt woanders.", "keine Namen hier", true},
        {"The user's dog is called Bello.", "my dog is bello", true},
        {"Användarens hund heter Bello.", "min hund heter Bello", true},
        {"Der Nutzer heißt Ylvena.", "wir nennen sie ylvenas", true},
        {"Die Tochter des Nutzers heißt Ylvena.", "meine Tochter heißt Ylva", false},
        {"", "", true},
    };
    expectPairs(ContextUpdater::isGrounded, cases);
}

TEST(NoteGuards, ARewriteKeepsEveryNameAndNumberOfTheSource) {
    // The reverse check: dropping the 5 from "Termin am 5. Mai" fails even though "Mai" survives.
    // First-person words such as "Mein", "Ich" and "Jag" may vanish, since a rewrite speaks of the
    // user in the third person.
    const PairCase cases[] = {  // source, rewritten line
        {"meine Tochter Ylvena heißt", "Die Tochter des Nutzers heißt Ylvena.", true},
        {"Mein Hund heißt Bello", "Der Hund des Nutzers heißt Bello.", true},
        {"Termin am 5. Mai", "Der Nutzer hat einen Termin im Mai.", false},
        {"Termin am 5. Mai", "Der Nutzer hat am 5. Mai einen Termin.", true},
        // unlike the grounding test, the first word counts
        {"Bern ist schön", "Der Nutzer mag die Stadt.", false},
        {"Ich treffe Anna", "Der Nutzer trifft jemanden.", false},
        {"Jag och min Fru", "Användaren och hans fru.", true},
    };
    expectPairs(ContextUpdater::keepsKeyTerms, cases);
}

class UniqueNames : public UpdaterTest {};

TEST_F(UniqueNames, ANameTakenInAnyCaseGetsTheNextFreeNumber) {
    window("Notizen", 500);
    window("notizen 2", 500);
    const ContextWindow reise = window("Reise", 500);
    const ContextWindow third = window("Neuer Kontext", 500);

    // "notizen 2" blocks the number 2 despite its lower case, so counting goes on to 3. The id
    // passed along names the window left out of the comparison.
    EXPECT_EQ(ContextUpdater::uniqueName("Notizen", third.id), "Notizen 3");
    EXPECT_EQ(ContextUpdater::uniqueName("REISE", third.id), "REISE 2");
    EXPECT_EQ(ContextUpdater::uniqueName("reise", reise.id), "reise") << "a window does not collide with itself";
    EXPECT_EQ(ContextUpdater::uniqueName("Arbeit", third.id), "Arbeit");
}
