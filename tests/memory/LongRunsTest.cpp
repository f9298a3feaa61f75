/*
 * Checks that ContextUpdater::rememberContent finds the same note behind one blank as behind
 * 20,000, for spaces, tabs and newlines, and that no regex time-out is reported on the way.
 */
#include "memory/ContextUpdater.h"
#include "support/RegexTimeOuts.h"

#include <gtest/gtest.h>

// A note to remember reads the same whatever the length of the blank runs inside it, and no
// pattern gives up on them.
TEST(LongRuns, RememberedContentAsWithAShortRun) {
    struct Case {
        QString head;
        QString tail;
        // std::nullopt marks input that holds nothing to remember, such as the bare command.
        std::optional<QString> content;
    };
    const Case cases[] = {
        {QStringLiteral("Merk dir:"), QStringLiteral("Milch kaufen"), QStringLiteral("Milch kaufen")},
        {QStringLiteral("Merk dir Milch"), QStringLiteral("ins Grundwissen"), QStringLiteral("Milch")},
        {QStringLiteral("Merk dir Milch"), QString(), QStringLiteral("Milch")},
        {QStringLiteral("Merk dir, dass"), QStringLiteral("Anna Tee mag"), QStringLiteral("Anna Tee mag")},
        {QStringLiteral("Merk dir"), QString(), std::nullopt},
    };
    // simplified() trims and collapses white space, so blanks left at the edges of a note don't
    // count; a missing result becomes "(none)" and so still differs from an empty note.
    const auto shown = [](const std::optional<QString>& found) {
        return found ? found->simplified() : QStringLiteral("(none)");
    };
    for (const QChar blank : {QChar(u' '), QChar(u'\t'), QChar(u'\n')}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((c.head + u'|' + c.tail).toStdString() + " over U+" + QString::number(blank.unicode(), 16).toStdString());
            const RegexTimeOuts timeOuts;
            EXPECT_EQ(shown(ContextUpdater::rememberContent(c.head + blank + c.tail)), shown(c.content));
            EXPECT_EQ(shown(ContextUpdater::rememberContent(c.head + QString(20'000, blank) + c.tail)), shown(c.content));
            EXPECT_EQ(timeOuts.messages(), QStringList());
        }
    }
}
