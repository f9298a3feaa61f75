/*
 * Checks two steps: picking a web address out of a message, and reading that address into plain
 * text together with a small site's subpages. The first two tests run tables of sentences through
 * the address picker and need no server. The others let a local server answer, wait for the
 * coroutine to finish, and compare both the text returned and the paths the server saw, so the
 * crawl order is pinned too. The fixture's helper passes an address policy that admits loopback;
 * the last test reads without it.
 */
#include "engine/WebPageReading.h"
#include "support/FixtureServer.h"
#include "support/QtPrinters.h"

#include <QCoroTask>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// The first link that qualifies wins, not the first one written: "intranet" has no dot and is
// passed over, so the bare example.com after it is taken. The domain of a mail address does not
// count as a link, and http becomes https while path, query and fragment stay.
TEST(WebPageReading, WebAddressIsTheFirstWebLinkWithADottedHostAsHttps) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Schreib an info@firma.de, Infos auf https://firma.de/team"_s, u"https://firma.de/team"_s},
        {u"Was steht auf heise.de?"_s, u"https://heise.de"_s},
        {u"Lies http://example.org/a?b=1#c"_s, u"https://example.org/a?b=1#c"_s},
        {u"Schau http://intranet/wiki und dann example.com"_s, u"https://example.com"_s},
        {u"http://192.168.1.20/admin"_s, u"https://192.168.1.20/admin"_s}, // refused later, when read
        {u"ftp://files.example.org/x"_s, std::nullopt},
        {u"Schreib an info@firma.de"_s, std::nullopt},
        {u"Nichts hier"_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QUrl> address = WebPageReading::webAddress(text);
        // Turning the address into an optional string lets one comparison cover both a missing
        // address and a wrong one.
        EXPECT_EQ(address ? std::optional(address->toString()) : std::nullopt, expected);
    }
}

// The same link can count or not depending on where it stands: after "Summarize this: " a lone
// link is the request itself, while a link inside a longer pasted text is only material.
TEST(WebPageReading, OnlyALinkTheRequestNamesIsFetched) {
    // This link has a dotted host and would pass the rules of the test above, so a result of none
    // can only come from its place in the pasted text.
    const QString readme = u"Tk for Debian\n-------------\n\nThis package is built from the upstream sources at "
                           u"http://www.tcl.tk/ with the Debian changes applied. Report bugs through reportbug, "
                           u"not upstream."_s;
    const QString mail = u"From: Anna Lind <anna@example.org>\nSubject: Umzug\nX-Mailer: Postbote 2.1 "
                         u"(https://postbote.example.org)\n\nHallo, kommst du am Samstag?"_s;
    const std::pair<QString, std::optional<QString>> cases[] = {
        // The request names the page, also as all the text a framing hands over.
        {u"Fasse https://firma.de/news zusammen"_s, u"https://firma.de/news"_s},
        {u"Summarize this: https://firma.de/news"_s, u"https://firma.de/news"_s},
        {u"Sammanfatta: „https://firma.se/nyheter“"_s, u"https://firma.se/nyheter"_s},
        {u"Was steht auf heise.de? Mein Kollege meinte, dort gebe es News."_s, u"https://heise.de"_s},
        // Material names a host: a pasted text, a pasted mail's header, quoted or reported text.
        {u"Summarize this: "_s + readme, std::nullopt},
        {u"Fasse das zusammen:\n\n"_s + readme, std::nullopt},
        {u"Sammanfatta:\n\n"_s + mail, std::nullopt},
        {u"Was bedeutet das?\n"_s + mail, std::nullopt},
        {u"Mein Chef sagt „schau mal auf firma.de“ – was soll ich antworten?"_s, std::nullopt},
        {u"My boss said that example.com is down, how do I tell him it is not?"_s, std::nullopt},
        {u"Min chef sa att example.se är nere, hur säger jag emot?"_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QUrl> address = WebPageReading::webAddress(text);
        EXPECT_EQ(address ? std::optional(address->toString()) : std::nullopt, expected);
    }
}

namespace {

// Gives every string its own paragraph; the reader is expected to join them with one line feed.
// The text is not escaped, so it must hold no markup characters.
QByteArray page(const QStringList& paragraphs) {
    QByteArray html = "<html><body>\n";
    for (const QString& paragraph : paragraphs)
        html += "<p>" + paragraph.toUtf8() + "</p>\n";
    return html + "</body></html>";
}

// One repeated letter gives an exact length for the limits below and shows which page a piece of
// text came from.
QString prose(qsizetype length, char16_t letter) {
    return QString(length, QChar(letter));
}

class ReadSite : public testing::Test {
protected:
    // Blocks the test until the coroutine is done. The policy has to admit loopback because the
    // fixture server runs on this machine.
    std::optional<QString> readSite(const QUrl& url, std::chrono::milliseconds budget = PageReader::timeout) {
        return QCoro::waitFor(WebPageReading::readSite(url, AddressPolicy::outsideAllowingLoopbackForTests(), budget));
    }

    void serve(const QString& path, const QByteArray& body) { server.addRoute({.path = path, .body = body}); }
    void serveFixture(const QString& path, const QString& file) {
        serve(path, FixtureServer::fixtureFile(u"web/"_s + file));
    }

    // Keeps the order of arrival and any repeats, so a followed redirect shows up as a request of
    // its own.
    QStringList requestedPaths() const {
        QStringList paths;
        for (const FixtureRequest& request : server.received())
            paths.append(request.path);
        return paths;
    }

    FixtureServer server;
};

}

// Unserved paths such as /about add nothing and do not stop the crawl. /leistungen leads back to
// the start page and /kontakt has too little text, so neither gets a section.
TEST_F(ReadSite, SmallSiteAddsItsSubpagesButNotShortOrRepeatedOnes) {
    serveFixture(u"/"_s, u"baeckerei-start.html"_s);
    serveFixture(u"/ueber-uns"_s, u"baeckerei-ueber-uns.html"_s);
    server.addRoute({.path = u"/leistungen"_s, .status = 302, .redirectTo = u"/"_s}); // the start page again
    serveFixture(u"/kontakt"_s, u"baeckerei-kontakt.html"_s);                          // too little text
    serveFixture(u"/impressum"_s, u"baeckerei-impressum.html"_s);

    const QString start = QString::fromUtf8(FixtureServer::fixtureFile(u"web/baeckerei-start.expected.txt"_s));
    const std::optional<QString> text = readSite(server.url(u"/"_s));

    ASSERT_TRUE(text);
    // The replace applies to the literal alone, not to the start text, because the member call
    // binds tighter than the plus. Entities are expected to stay as written in the page.
    EXPECT_TRUE(text->startsWith(start + u"\n\n[ueber-uns]\nÜber uns – drei Generationen"_s.replace(u"–"_s, u"&ndash;"_s)));
    EXPECT_TRUE(text->contains(u"\n\n[impressum]\nAngaben gemäß &sect; 5 DDG: Bäckerei Sonnenkorn GmbH"_s));
    EXPECT_FALSE(text->contains(u"[leistungen]"_s));
    EXPECT_FALSE(text->contains(u"[kontakt]"_s));
    // The second "/" is the redirect from /leistungen being followed.
    EXPECT_EQ(requestedPaths(), (QStringList{u"/"_s, u"/about"_s, u"/ueber-uns"_s, u"/uber-oss"_s, u"/leistungen"_s,
                                             u"/"_s, u"/services"_s, u"/tjanster"_s, u"/kontakt"_s, u"/contact"_s,
                                             u"/impressum"_s}));
}

// The about page has 3 × 1966 letters and 2 line feeds, 5900 characters; with the 300 of the start
// page that is over 6000. The text comes back uncut, and /ueber-uns is no longer asked for.
TEST_F(ReadSite, StopsOnceMoreThan6000CharactersAreCollected) {
    const QString start = prose(300, u's');
    const QStringList about{prose(1966, u'a'), prose(1966, u'b'), prose(1966, u'c')};
    serve(u"/"_s, page({start}));
    serve(u"/about"_s, page(about));

    EXPECT_EQ(readSite(server.url(u"/"_s)), start + u"\n\n[about]\n"_s + about.join(u'\n'));
    EXPECT_EQ(requestedPaths(), (QStringList{u"/"_s, u"/about"_s}));
}

// Two separate reasons to skip subpages: a start page of 1000 + 1 + 999 = 2000 characters is long
// enough, and a path other than "/" is read alone even with only 60 characters.
TEST_F(ReadSite, ALongStartPageOrAnArticleIsReadAlone) {
    const QStringList longStart{prose(1000, u'x'), prose(999, u'y')}; // 2000 characters with the line feed
    serve(u"/"_s, page(longStart));
    serve(u"/artikel/42"_s, page({prose(60, u'z')}));
    serve(u"/about"_s, page({prose(500, u'a')}));

    EXPECT_EQ(readSite(server.url(u"/"_s)), longStart.join(u'\n'));
    EXPECT_EQ(readSite(server.url(u"/artikel/42"_s)), prose(60, u'z'));
    EXPECT_EQ(requestedPaths(), (QStringList{u"/"_s, u"/artikel/42"_s}));
}

TEST_F(ReadSite, GivesNoneWhenEveryRequestFails) {
    // Listening and closing again yields a port that was free a moment ago, so the connection is
    // refused at once instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    EXPECT_EQ(readSite(QUrl(u"http://127.0.0.1:%1/"_s.arg(port))), std::nullopt);
}

// With a budget of 800 ms and a delay of 2 s, no subpage can answer in time. The start page's text
// must still come back rather than none.
TEST_F(ReadSite, StartPageAndSubpagesShareOneTimeBudget) {
    const QString start = prose(100, u's');
    serve(u"/"_s, page({start}));
    for (const char* path : {"/about", "/ueber-uns", "/uber-oss", "/leistungen", "/services", "/tjanster", "/kontakt",
                             "/contact", "/impressum"})
        server.addRoute({.path = QString::fromLatin1(path), .body = page({prose(300, u'a')}), .delay = 2s});

    EXPECT_EQ(readSite(server.url(u"/"_s), 800ms), start);
    // each subpage alone would have had the full page time-out
    EXPECT_LT(requestedPaths().size(), 10);
    EXPECT_EQ(requestedPaths().mid(0, 2), (QStringList{u"/"_s, u"/about"_s}));
}

// Picking the address succeeds, since a numeric host has dots; the refusal comes only when the
// address is read.
TEST_F(ReadSite, AnAddressFromAMessageNeverReachesThisMachine) {
    serve(u"/"_s, page({prose(300, u's')}));
    const std::optional<QUrl> address = WebPageReading::webAddress(u"Lies "_s + server.url(u"/"_s).toString());
    ASSERT_TRUE(address);

    // Calls the reader directly, because the fixture's helper would let loopback through.
    EXPECT_EQ(QCoro::waitFor(WebPageReading::readSite(*address)), std::nullopt);
    EXPECT_TRUE(server.received().isEmpty());
}
