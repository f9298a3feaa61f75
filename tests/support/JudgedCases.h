#pragma once

#include <QString>
#include <gtest/gtest.h>

// A table of texts and the yes/no a predicate must give for each.
struct JudgedCase {
    const char* text;
    bool expected;
};

template <typename Predicate, size_t N>
void expectJudged(Predicate predicate, const JudgedCase (&cases)[N]) {
    for (const JudgedCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(predicate(QString::fromUtf8(c.text)), c.expected);
    }
}
