/*
 * Checks a log of text lines that is read by position: a count taken when a turn starts is later
 * handed to entriesSince(), which gives the lines added after it. The tests also pin what a count
 * taken before clear() yields, and that lines added from two threads neither get lost nor mix.
 */
#include "engine/ResearchLog.h"

#include <gtest/gtest.h>
#include <thread>

TEST(ResearchLog, ATurnTakesOnlyTheLinesAddedSinceItsStart) {
    ResearchLog log;
    log.add(QStringLiteral("Kalender: Privat"));
    log.add(QStringLiteral("Ort: Berlin"));

    const qsizetype quietTurn = log.count();
    EXPECT_TRUE(log.entriesSince(quietTurn).isEmpty());

    const qsizetype turn = log.count();
    log.add(QStringLiteral("Wetter: Berlin"));
    log.add(QStringLiteral("Web: example.org"));

    EXPECT_EQ(log.entriesSince(turn), QStringList({QStringLiteral("Wetter: Berlin"), QStringLiteral("Web: example.org")}));
    // Reading a turn's lines removes nothing: two from before the turn and two from it make four.
    EXPECT_EQ(log.entries().size(), 4);
    EXPECT_EQ(log.entriesSince(0), log.entries());
}

TEST(ResearchLog, ClearingStartsTheCountAfresh) {
    ResearchLog log;
    log.add(QStringLiteral("Wikipedia: Ulm"));
    log.add(QStringLiteral("Web: a"));
    // The count is 2 here. After clear() and one add the log holds a single line, so position 2
    // lies past its end and has to give an empty list.
    const qsizetype staleTurn = log.count();

    log.clear();
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(log.count(), 0);

    log.add(QStringLiteral("Rechner: 2+2"));
    EXPECT_EQ(log.entriesSince(0), QStringList{QStringLiteral("Rechner: 2+2")});
    EXPECT_TRUE(log.entriesSince(staleTurn).isEmpty());
}

TEST(ResearchLog, LinesFromConcurrentWritersAllArriveWholeAndInTheirOrder) {
    ResearchLog log;
    constexpr int perWriter = 2000;
    const auto write = [&log](const QString& tool) {
        for (int i = 0; i < perWriter; ++i)
            log.add(QStringLiteral("%1: Zeile %2").arg(tool).arg(i));
    };

    std::thread weather(write, QStringLiteral("Wetter"));
    std::thread web(write, QStringLiteral("Web"));
    weather.join();
    web.join();

    const QStringList entries = log.entries();
    ASSERT_EQ(entries.size(), 2 * perWriter);
    for (const QString& tool : {QStringLiteral("Wetter"), QStringLiteral("Web")}) {
        // The filter keeps the order of the log, so own[i] is the writer's i-th line even where
        // the other thread's lines stood between. Reading starts after both joins.
        const QStringList own = entries.filter(tool + QStringLiteral(": "));
        ASSERT_EQ(own.size(), perWriter) << tool.toStdString();
        for (int i = 0; i < perWriter; ++i)
            ASSERT_EQ(own[i], QStringLiteral("%1: Zeile %2").arg(tool).arg(i));
    }
}
