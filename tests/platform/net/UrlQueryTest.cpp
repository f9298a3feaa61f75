/*
 * Checks that query items are percent-encoded so that no character in a key or value can change
 * the structure of the URL.
 */
#include "platform/net/UrlQuery.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

TEST(UrlQuery, EncodesEveryReservedCharacterOfKeysAndValues) {
    // Letters outside ASCII are encoded as their UTF-8 bytes, so ü becomes %C3%BC, and a space
    // becomes %20, not +.
    const struct {
        UrlQuery::Items items;
        QByteArray expected;
    } cases[] = {
        {{{"q", "a+b&c=d#e"}}, "q=a%2Bb%26c%3Dd%23e"},
        {{{"q", "Zürich Straße 5"}}, "q=Z%C3%BCrich%20Stra%C3%9Fe%205"},
        {{{"q", "50%?/;"}}, "q=50%25%3F%2F%3B"},
        {{{"a b", "1"}, {"lang", "de"}}, "a%20b=1&lang=de"},
        {{{"q", ""}}, "q="},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlQuery::encode(c.items), c.expected) << c.expected.constData();
}

TEST(UrlQuery, UrlKeepsTheEncodedValueAndDecodesBackToIt) {
    // The given items replace the query that was there, so old=1 is gone.
    const QUrl url = UrlQuery::withItems(QUrl("https://example.org/html/?old=1"), {{"q", "a+b&c=d#e"}});
    EXPECT_EQ(url.toEncoded(), QByteArray("https://example.org/html/?q=a%2Bb%26c%3Dd%23e"));
    // A bare # would have moved the final e into the fragment.
    EXPECT_TRUE(url.fragment().isEmpty());
    EXPECT_EQ(QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a+b&c=d#e"));
}

}
