/*
 * Checks the UTF-16 offsets at which user-perceived characters begin, and the pieces a text falls
 * into when cut there.
 */
#include "platform/text/GraphemeBoundaries.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(GraphemeBoundaries, MarkWhereEachClusterBeginsAndTheEnd) {
    // The family is three emoji of two units with two joiners, 8 units from 1 to 9; the flag is
    // two indicators of two units, from 9 to 13.
    EXPECT_EQ(GraphemeBoundaries::of(u"a👨‍👩‍👧🇸🇪b"_s), (std::vector<qsizetype>{0, 1, 9, 13, 14}));
    EXPECT_EQ(GraphemeBoundaries::of(u"e\u0301x"_s), (std::vector<qsizetype>{0, 2, 3}));
    EXPECT_EQ(GraphemeBoundaries::of(u"\r\n"_s), (std::vector<qsizetype>{0, 2}));
    EXPECT_EQ(GraphemeBoundaries::of(QString()), (std::vector<qsizetype>{0}));
}

TEST(GraphemeBoundaries, ClustersAreTheTextCutAtThoseMarks) {
    EXPECT_EQ(GraphemeBoundaries::clusters(u"a👨‍👩‍👧e\u0301\r\n"_s), (QStringList{u"a"_s, u"👨‍👩‍👧"_s, u"e\u0301"_s, u"\r\n"_s}));
    EXPECT_EQ(GraphemeBoundaries::clusters(QString()), QStringList());
}
