#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

// A table of texts and the value (or nothing) a reading function must give for each.
template <typename T>
struct MappedCase {
    const char* text;
    std::optional<T> expected;
};

template <typename T, typename Function>
void expectMapped(Function function, std::initializer_list<MappedCase<T>> cases) {
    for (const MappedCase<T>& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(function(QString::fromUtf8(c.text)), c.expected);
    }
}
