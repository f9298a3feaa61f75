/*
 * Checks which addresses are found in running text, the URL each one becomes, and where it stands
 * in the text.
 */
#include "platform/text/LinkDetector.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Reduces the links to their URLs in order of appearance, so that a whole result compares as one
// list.
QStringList addresses(const QString& text) {
    QStringList found;
    for (const DetectedLink& link : LinkDetector::links(text))
        found.append(link.url.toString());
    return found;
}
}

TEST(LinkDetector, FindsLinksAsWrittenInText) {
    // Closing punctuation is not part of a link, but a bracket opened inside it is: of the two at
    // the end of Foo_(Bar)) only the first belongs. An address without a scheme gets http, and a
    // mail address gets mailto. File names, version numbers and abbreviations with dots must give
    // nothing.
    const std::pair<QString, QStringList> cases[] = {
        {u"Schau auf https://example.com/preise."_s, {u"https://example.com/preise"_s}},
        {u"example.com"_s, {u"http://example.com"_s}},
        {u"Lies „www.heise.de/news“!"_s, {u"http://www.heise.de/news"_s}},
        {u"Mail an anna@firma.de, danke"_s, {u"mailto:anna@firma.de"_s}},
        {u"(siehe https://de.wikipedia.org/wiki/Foo_(Bar))"_s, {u"https://de.wikipedia.org/wiki/Foo_(Bar)"_s}},
        {u"(siehe example.org/a)"_s, {u"http://example.org/a"_s}},
        {u"ftp://files.example.org/a.zip und http://localhost:8080/x"_s,
         {u"ftp://files.example.org/a.zip"_s, u"http://localhost:8080/x"_s}},
        {u"Menü auf müller-bäckerei.de, oder?"_s, {u"http://müller-bäckerei.de"_s}},
        {u"Datei bericht.pdf, Node.js und Version 1.2.3"_s, {}},
        {u"z.B. und d.h. sind keine Adressen"_s, {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(addresses(text), expected);
    }
}

TEST(LinkDetector, ReportsWhereTheLinkStands) {
    const QString text = u"Öffnungszeiten: example.com/zeiten."_s;
    const QList<DetectedLink> found = LinkDetector::links(text);
    // Stops here if nothing was found, because the next line reads the first entry.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(text.mid(found[0].start, found[0].length), u"example.com/zeiten"_s);
}
