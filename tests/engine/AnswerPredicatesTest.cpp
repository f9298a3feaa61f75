/*
 * Judges the wording of an answer: whether it promises a check or a search, and whether an opening
 * sentence that gives the date may be cut off. Each test walks a table of German, English and
 * Swedish sentences and compares the result with the value in the row. The trace names the
 * sentence of a failing row, since the loop goes on after a mismatch.
 */
#include "engine/AnswerPredicates.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace AnswerPredicates;

namespace {
struct Judged {
    QString text;
    bool expected;
};
}

TEST(AnswerPredicates, PromisedCheck) {
    // Tense decides, not the stem: "prüfe" and "schaue" announce something, while "geprüft" and
    // "schaute" report what is done. Letter case doesn't matter.
    const Judged cases[] = {
        {u"Ich prüfe das gern für dich."_s, true},
        {u"Let me check that."_s, true},
        {u"Ich werde das überprüfen."_s, true},
        {u"ICH SCHAUE MAL"_s, true},
        {u"I'm checking the schedule now."_s, true},
        {u"Jag kollar det."_s, true},
        {u"Ich sehe das anders."_s, true}, // any "ich sehe" counts
        {u"Ich habe das geprüft."_s, false},
        {u"Ich schaute gestern nach."_s, false},
    };
    for (const Judged& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(promisesAction(c.text), c.expected);
    }
}

TEST(AnswerPredicates, PromisedSearchWithinTheGapWithoutAFullStop) {
    const Judged cases[] = {
        {u"Ich werde im Internet danach suchen."_s, true},
        {u"I'll look up the opening hours."_s, true},
        {u"Let me search for it."_s, true},
        {u"Ich suche nach Infos."_s, true},
        {u"Das suche ich dir gleich heraus."_s, true},
        {u"Jag letar upp det."_s, true},
        {u"I can't search the web."_s, true}, // "i can" followed by the verb
        {u"Ich kann"_s + QString(40, u'x') + u"suchen"_s, true},
        {u"Ich kann"_s + QString(41, u'x') + u"suchen"_s, false},
        {u"I will"_s + QString(30, u'x') + u"search"_s, true},
        {u"I will"_s + QString(31, u'x') + u"search"_s, false},
        {u"Ich werde morgen. Dann suchen wir"_s, false},
        {u"I will\nsearch"_s, false},
        {u"Ich habe gesucht."_s, false},
    };
    for (const Judged& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(promisesSearch(c.text), c.expected);
    }
}

TEST(AnswerPredicates, DropDatePreambleUnlessThePromptAsksForTheDate) {
    struct Case {
        QString answer;
        QString prompt;
        QString expected;
    };
    // The full stop after "3" must not end the preamble. The cut comes after the year, which
    // leaves "Das Museum öffnet um 10 Uhr."
    const QString museum = u"Heute ist Montag, der 3. März 2025. Das Museum öffnet um 10 Uhr."_s;
    // 61 filler characters and a space separate the opening from the year, too far to be read as a
    // date, so the answer stays whole.
    const QString farYear = u"Today is "_s + QString(61, u'x') + u" 2025. Rest"_s;
    const Case cases[] = {
        {museum, u"Wann öffnet das Museum?"_s, u"Das Museum öffnet um 10 Uhr."_s},
        {museum, u"Welches Datum ist heute?"_s, museum},
        {u"  Idag är det måndag 3 mars 2025.\nMuseet öppnar kl 10."_s, u"När öppnar museet?"_s, u"Museet öppnar kl 10."_s},
        {u"Today is Monday, March 3, 2025. The update is out."_s, u"Is there an update?"_s, // "date" in "update"
         u"Today is Monday, March 3, 2025. The update is out."_s},
        {u"Today is Monday."_s, u"Opening hours?"_s, u"Today is Monday."_s},
        {u"Today is March 3, 2025 and it opens at 10."_s, u"Opening hours?"_s, u"Today is March 3, 2025 and it opens at 10."_s},
        {u"Es öffnet um 10. Heute ist Montag, 3. März 2025."_s, u"Wann?"_s, u"Es öffnet um 10. Heute ist Montag, 3. März 2025."_s},
        {u"heute ist Montag, 3. März 2025. Rest"_s, u"Wann?"_s, u"heute ist Montag, 3. März 2025. Rest"_s},
        {farYear, u"Wann?"_s, farYear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        EXPECT_EQ(dropDatePreamble(c.answer, c.prompt), c.expected);
    }
}
