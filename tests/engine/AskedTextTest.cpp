#include "engine/AskedText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The words and marks a text keeps, in order, one space apart.
QString wordsOf(const QString& text) {
    return text.simplified();
}

}

TEST(AskedText, AskedKeepsTheRequestAndToldKeepsTheUsersOwnWordsToo) {
    struct Case {
        const char* message;
        const char* asked;
        const char* told;
    };
    const Case cases[] = {
        {"Ich fahre morgen nach München. Wie wird dort das Wetter?", ". Wie wird dort das Wetter?",
         "Ich fahre morgen nach München. Wie wird dort das Wetter?"},
        {"I'm in London this week. Will it rain tomorrow?", ". Will it rain tomorrow?",
         "I'm in London this week. Will it rain tomorrow?"},
        {"Im Lied heißt es „Ich fahr nach München“. Wie wird das Wetter?",
         "Im Lied heißt es „ “. Wie wird das Wetter?", "Im Lied heißt es „ “. Wie wird das Wetter?"},
        {"My friend wrote \"I'm in London\". Will it rain?", "My friend wrote . Will it rain?",
         "My friend wrote \" \". Will it rain?"},
        {"Sammanfatta: Vi åkte till Göteborg och sedan hem.", "Sammanfatta:", "Sammanfatta:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const QString message = QString::fromUtf8(c.message);
        const QString asked = AskedText::asked(message);
        const QString told = AskedText::told(message);
        EXPECT_EQ(asked.size(), message.size());
        EXPECT_EQ(told.size(), message.size());
        EXPECT_EQ(wordsOf(asked), QString::fromUtf8(c.asked));
        EXPECT_EQ(wordsOf(told), QString::fromUtf8(c.told));
    }
}

TEST(AskedText, QuotedSpanIsTheFirstQuoteBeginningInTheRange) {
    const QString message = u"Er sagt „Hallo“. Add \"Buy milk\" to my shopping list"_s;
    const std::optional<RequestReading::Span> first = AskedText::quotedSpan(message, 0, message.size());
    ASSERT_TRUE(first);
    EXPECT_EQ(message.mid(first->start, first->length), u"Hallo"_s);
    const qsizetype add = message.indexOf(u"Add"_s);
    const std::optional<RequestReading::Span> second = AskedText::quotedSpan(message, add, message.size());
    ASSERT_TRUE(second);
    EXPECT_EQ(message.mid(second->start, second->length), u"Buy milk"_s);
    EXPECT_FALSE(AskedText::quotedSpan(u"What's up, I'm fine"_s, 0, 19));
}
