/*
 * Checks how an HTML page becomes lines of prose. The text tests call readableText,
 * withoutDroppedElements and clean directly, and two of them hold a linear scan against regular
 * expressions that serve as the reference. The fetch tests go through pageText and a local
 * FixtureServer, so status, size, content coding and address rules take effect as well. Their
 * result has three forms, which the comparisons keep apart: text, an empty string for a response
 * that is not used, and no value.
 */
#include "tools/web/PageReader.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "support/FixtureServer.h"
#include "support/PackedBodies.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString paragraph(qsizetype length, char16_t letter = u'a') {
    return QString(length, QChar(letter));
}

QString paragraphs(const QStringList& texts) {
    QString html;
    for (const QString& text : texts)
        html += u"<p>"_s + text + u"</p>"_s;
    return html;
}

// The lazy patterns the linear scan stands in for, applied one element after the other.
QString droppedByPattern(const QString& html) {
    QString text = html;
    // Each pass works on the result of the one before, so the order of names matters. In
    // "<svg><nav>x</svg></nav>after" the svg pass removes "<svg><nav>x</svg>" and leaves "
    // </nav>after", where the nav pass finds no opening tag.
    for (const char* name : {"script", "style", "noscript", "svg", "nav", "footer", "header"}) {
        // The name is matched as a prefix, so "<navbar class=x>" opens a nav element too. (?s)
        // lets the lazy part cross line breaks, and it stops at the first closing tag even when
        // elements are nested.
        const Regex element(u"(?s)<%1[^>]*>.*?</%1>"_s.arg(QString::fromLatin1(name)), Regex::CaseInsensitive);
        text = element.replaceAll(text, u" "_s);
    }
    return text;
}

}

TEST(PageReaderText, KeepsOnlyLinesOfProseLength) {
    // Both limits are exclusive: lines of 41 and 1999 letters stay, those of 40 and 2000 go.
    // Without block tags the 2500 letters form a single line, which is dropped whole rather than
    // cut.
    const std::pair<const char*, QString> cases[] = {
        {"two paragraphs of 50", paragraphs({paragraph(50), paragraph(50, u'b')})},
        {"two paragraphs of 30", paragraphs({paragraph(30), paragraph(30, u'b')})},
        {"one line of 2500 without block tags", u"<span>"_s + paragraph(2500) + u"</span>"_s},
        {"lines of 40, 41, 1999 and 2000", paragraphs({paragraph(40), paragraph(41, u'b'), paragraph(1999, u'c'),
                                                      paragraph(2000, u'd')})},
    };
    const QString expected[] = {
        paragraph(50) + u'\n' + paragraph(50, u'b'),
        QString(),
        QString(),
        paragraph(41, u'b') + u'\n' + paragraph(1999, u'c'),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(PageReader::readableText(cases[i].second), expected[i]);
    }
}

TEST(PageReaderText, DropsScriptsAndPageFurnitureAndEndsLinesAtBlocks) {
    const QString line = u"Ein Absatz, der lang genug ist, um als Text zu gelten."_s;
    // The same sentence stands in dropped and kept places, so a leak would show up as an extra
    // line. The last case fixes that entities are decoded once: "&amp;lt;" ends as "&lt;", not as
    // "<", and entities such as "&mdash;" that are not decoded stay as written.
    const std::pair<QString, QString> cases[] = {
        {u"<SCRIPT type=\"x\">var p = '<p>"_s + line + u"</p>';</SCRIPT><p>"_s + line + u"</p>"_s, line},
        {u"<script>a()</script><p>"_s + line + u"</p><script>b()</script>"_s, line},
        {u"<nav><ul><li>"_s + line + u"</li></ul></nav><header><p>"_s + line + u"</p></header><p>Rest: "_s + line +
             u"</p>"_s,
         u"Rest: "_s + line},
        {u"<head><title>"_s + line + u"</title>\n</head><body><p>Kurz</p></body>"_s, line},
        {line + u"<br/>"_s + line + u"<BR>"_s + line + u"<BR />"_s + u"<ul><li>"_s + line + u"</LI></ul>"_s,
         QStringList(4, line).join(u'\n')},
        {u"<p>Zwischen B&auml;cker &amp; M&uuml;ller &mdash; seit &#8212; 1962 &amp;lt;</p>"_s,
         u"Zwischen Bäcker & Müller &mdash; seit &#8212; 1962 &lt;"_s},
    };
    for (const auto& [html, expected] : cases) {
        SCOPED_TRACE(html.toStdString());
        EXPECT_EQ(PageReader::readableText(html), expected);
    }
}

TEST(PageReaderText, ARealPageLosesScriptsStylesAndNavigation) {
    const QString html = QString::fromUtf8(FixtureServer::fixtureFile(u"web/baeckerei-start.html"_s));
    const QString expected = QString::fromUtf8(FixtureServer::fixtureFile(u"web/baeckerei-start.expected.txt"_s));
    EXPECT_EQ(PageReader::readableText(html), expected);
}

TEST(PageReaderText, LinearElementScanAgreesWithTheLazyPattern) {
    // The inputs cover where a scan could part from the pattern: a ">" inside an attribute, mixed
    // case, nesting, overlapping elements, and openings without an end. A removed element leaves
    // one space, so the second input gives "a b c".
    const QString cases[] = {
        QString::fromUtf8(FixtureServer::fixtureFile(u"web/baeckerei-start.html"_s)),
        u"a<script>1</script>b<SCRIPT a='>'>2</sCrIpT>c"_s,
        u"<navbar class=x>menu</nav>text<nav>never closed"_s,
        u"<header><header>x</header>y</header>z"_s,
        u"<style>a</style><style>b"_s,
        u"<script src=x"_s,
        u"<svg><nav>x</svg></nav>after"_s,
        u"<noscript>n</noscript><script>s</script>"_s,
    };
    for (const QString& html : cases) {
        SCOPED_TRACE(html.left(80).toStdString());
        EXPECT_EQ(PageReader::withoutDroppedElements(html), droppedByPattern(html));
    }
}

TEST(PageReaderText, UnclosedElementsAndTagsStayAsText) {
    // With no closing tag anywhere, a lazy pattern would search to the end of the text again from
    // each of the 2000 openings. The text has to come back unchanged.
    const QString unclosed = QString(u"<script>"_s).repeated(2000) + u" Ende"_s;
    EXPECT_EQ(PageReader::withoutDroppedElements(unclosed), unclosed);
    EXPECT_EQ(PageReader::clean(u"a <> c <d"_s, false), u"a <> c <d"_s);
}

TEST(PageReaderText, LinearTagScanAgreesWithThePattern) {
    static const Regex tag(u"<[^>]+>"_s);
    static const Regex spaces(u"[ \\t]+"_s);
    // The pattern needs at least one character between the brackets, so "<>" alone is no tag. In
    // "a < b <> c <d" the match runs from the first "<" to the only ">", which leaves "a c <d"
    // once the spaces are collapsed.
    const QString cases[] = {
        u"a < b <> c <d"_s, u"<<b>>x"_s, u"<>"_s, u"x<y"_s, u"<a href='x'>link</a> <br/>"_s, u"<<<<"_s,
    };
    for (const QString& html : cases) {
        SCOPED_TRACE(html.toStdString());
        const QString oracle = spaces.replaceAll(tag.replaceAll(html, QString()), u" "_s);
        EXPECT_EQ(PageReader::clean(html, true), TextFold::trimmedWhitespace(oracle));
    }
}

TEST(PageReaderClean, RemovesTagsAndEntitiesAndCollapsesWhiteSpace) {
    struct Case {
        QString html;
        bool keepNewlines;
        QString expected;
    };
    // The expected texts fix the order of steps. Tags go before entities are decoded, or the "<z>"
    // made from "&lt;z&gt;" would vanish; spaces are collapsed after decoding, so two "&nbsp;"
    // become one space.
    const Case cases[] = {
        {u"  Hallo\n  <b>Welt</b>  "_s, false, u"Hallo Welt"_s},
        {u"a \t b\nc  "_s, true, u"a b\nc"_s},
        {u"a&nbsp;&nbsp;b"_s, false, u"a b"_s},
        {u"&quot;x&quot; &#39;y&#x27; &lt;z&gt;"_s, true, u"\"x\" 'y' <z>"_s},
        {u"&Auml;&Ouml;&Uuml;&szlig;"_s, true, u"ÄÖÜß"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.toStdString());
        EXPECT_EQ(PageReader::clean(c.html, c.keepNewlines), c.expected);
    }
}

namespace {

// GoogleTest builds a new fixture object for each test, so routes and received requests do not
// carry over.
class PageReaderFetch : public testing::Test {
protected:
    std::optional<QString> pageText(const QString& path) {
        // waitFor runs an event loop until the coroutine ends, which keeps the call synchronous
        // for the test. The policy has to admit loopback addresses because the test server is
        // reached through one.
        return QCoro::waitFor(PageReader::pageText(server.url(path), AddressPolicy::outsideAllowingLoopbackForTests()));
    }

    FixtureServer server;
};

}

TEST_F(PageReaderFetch, ReadsARealPageAsADesktopBrowser) {
    server.addRoute({.path = u"/"_s,
                     .headers = {{"Content-Type", "text/html; charset=UTF-8"}},
                     .body = FixtureServer::fixtureFile(u"web/baeckerei-start.html"_s)});

    EXPECT_EQ(pageText(u"/"_s), QString::fromUtf8(FixtureServer::fixtureFile(u"web/baeckerei-start.expected.txt"_s)));
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_TRUE(findHeader(server.received()[0].headers, "User-Agent")->startsWith("Mozilla/5.0 (Macintosh;"));
}

TEST_F(PageReaderFetch, UnusablePagesGiveTheEmptyText) {
    const QByteArray prose = "<p>" + QByteArray(100, 'x') + "</p>";
    // The body holds readable prose, so only the status can be the reason for the empty result;
    // the same goes for the 206 below.
    server.addRoute({.path = u"/missing"_s, .status = 404, .body = prose.repeated(20)});
    server.addRoute({.path = u"/partial"_s, .status = 206, .body = prose});
    // Padding brings the body to exactly one byte over the limit. "/largest" is filled to the
    // limit itself and must still be read.
    server.addRoute({.path = u"/huge"_s, .body = prose + QByteArray(PageReader::maxBodyBytes + 1 - prose.size(), ' ')});
    server.addRoute({.path = u"/endless"_s, .body = prose, .endlessBody = true});
    server.addRoute({.path = u"/largest"_s, .body = prose + QByteArray(PageReader::maxBodyBytes - prose.size(), ' ')});

    EXPECT_EQ(pageText(u"/missing"_s), QString());
    EXPECT_EQ(pageText(u"/partial"_s), QString());
    EXPECT_EQ(pageText(u"/huge"_s), QString());
    EXPECT_EQ(pageText(u"/endless"_s), QString()); // cut off while receiving
    EXPECT_EQ(pageText(u"/largest"_s), QString(100, u'x'));
}

// A packed page reached the model as "\x1f\x8b\x08…" when its codings were stacked, not offered
// or not declared at all.
TEST_F(PageReaderFetch, APackedPageIsReadUnpackedOrNotAtAll) {
    const QByteArray prose = "<p>" + QByteArray(100, 'x') + "</p>";
    const auto packed = [&](const QString& path, const QByteArray& coding, const QByteArray& body) {
        server.addRoute({.path = path, .headers = {{"Content-Encoding", coding}}, .body = body});
    };
    // Codings are listed in the order they were applied: gzip is the inner layer and deflate, in
    // zlib format, the outer one, so unpacking runs from the last to the first.
    packed(u"/stacked"_s, "gzip, deflate", PackedBodies::zlib(PackedBodies::gzip(prose)));
    // A gzip body may consist of several members in a row; stopping after the first would lose the
    // second line.
    packed(u"/members"_s, "gzip", PackedBodies::gzip(prose) + PackedBodies::gzip(prose));
    packed(u"/br"_s, "br", QByteArray("\x1b\x63\x00\xf8", 4) + prose);
    QByteArray varied = "<p>";
    // The fixed seed gives the same letters on each run. Random letters pack poorly, so the body
    // stays thousands of bytes long, where one repeated letter would shrink to almost nothing.
    QRandomGenerator letters(7);
    for (int i = 0; i < 20000; ++i)
        varied += char('a' + letters.bounded(26));
    server.addRoute({.path = u"/undeclared"_s, .body = PackedBodies::gzip(varied + "</p>")});
    // The explicit length is needed because the literal contains NUL bytes, at which a plain C
    // string would end.
    server.addRoute({.path = u"/nul"_s, .body = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + prose});

    EXPECT_EQ(pageText(u"/stacked"_s), QString(100, u'x'));
    EXPECT_EQ(pageText(u"/members"_s), QString(100, u'x') + u'\n' + QString(100, u'x'));
    EXPECT_EQ(pageText(u"/br"_s), std::nullopt);
    EXPECT_EQ(pageText(u"/undeclared"_s), QString());
    EXPECT_EQ(pageText(u"/nul"_s), QString());
}

TEST_F(PageReaderFetch, ARedirectToAPrivateAddressIsRefused) {
    server.addRoute({.path = u"/go"_s, .status = 302, .redirectTo = u"http://192.168.1.10/admin"_s});

    EXPECT_EQ(pageText(u"/go"_s), std::nullopt);
    // The single request is the one for "/go"; the policy is applied to the redirect target too,
    // and it admits loopback but not this private address.
    EXPECT_EQ(server.received().size(), 1);
}
