/*
 * Pins that a link goes together with its label, that an upper-case scheme makes no link, and that
 * the ends are trimmed once the text holds "](", even where no link is found.
 */
#include "engine/MarkdownText.h"

#include <gtest/gtest.h>

TEST(MarkdownText, WithoutLinksRemovesOnlyTheLinks) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"  keine Links  ", "  keine Links  "},
        {"Siehe [Quelle](https://example.com) hier.", "Siehe  hier."},
        {"[Nur](https://example.com)\n", ""},
        {"  halb ]( offen  ", "halb ]( offen"},
        {"[Groß](HTTPS://example.com) bleibt", "[Groß](HTTPS://example.com) bleibt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkdownText::withoutLinks(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}
