/*
 * Drives HttpClient against local servers and checks what the caller gets back beside what really
 * went over the wire. A test first registers routes, then calls the fixture's get(), which waits
 * for the coroutine to end, and at last compares the response with the server's record of
 * requests. The policy tests add a proxy trap that must stay untouched. The resolution tests at
 * the end use no server: they hand the client a resolver with a fixed answer and a transport that
 * counts exchanges, so that only the address decisions are under test.
 */
#include "platform/net/HostLookup.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/UrlQuery.h"
#include "support/FixtureServer.h"
#include "support/PackedBodies.h"
#include "support/ThreadedServer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// gtest finds PrintTo through the namespace of its argument, so this stays outside the unnamed
// namespace below. A failed comparison then shows the kind by its text.
void PrintTo(HttpErrorKind kind, std::ostream* out) {
    *out << toString(kind).toStdString();
}

namespace {

using PackedBodies::gzip;
using PackedBodies::zlib;

// Text that packing hardly shrinks, so its packed form arrives over several reads.
QByteArray scrambledText(qsizetype size, quint32 seed) {
    // The generator is seeded only from the argument, so a seed gives the same text on every run,
    // and different seeds keep two texts apart when their order matters.
    QRandomGenerator random(seed);
    QByteArray text(size, Qt::Uninitialized);
    // bounded(26) yields 0 to 25, so the bytes run from 'a' to 'z'. The loop writes every byte,
    // which the uninitialized array needs before it is read.
    for (char& byte : text)
        byte = char('a' + random.bounded(26));
    return text;
}

// gtest builds a new fixture for each test, so routes and recorded requests never carry over from
// one test to the next.
class HttpClientTest : public testing::Test {
protected:
    // The loopback fixture server is reachable unless a test names another policy.
    HttpResponse get(const QUrl& url, HttpRequest request = {}) {
        request.url = url;
        // The strict policy is swapped even when a test asks for it by name. A test of the strict
        // policy therefore has to call client.get() itself.
        if (request.policy == AddressPolicy::outside())
            request.policy = AddressPolicy::outsideAllowingLoopbackForTests();
        // waitFor runs an event loop until the task is done, so the test can go on in plain
        // sequence with a finished response.
        return QCoro::waitFor(client.get(request));
    }

    // A route that redirects to the next path, for a chain /hop1 → /hop2 → … → /final.
    void addRedirectChain(int hops) {
        // With hops = 5 the routes are /hop1 to /hop5, where /hop5 points to /final. That makes
        // five redirects and six requests in all.
        for (int i = 1; i <= hops; ++i) {
            const QString next = i == hops ? QStringLiteral("/final") : QStringLiteral("/hop%1").arg(i + 1);
            server.addRoute({.path = QStringLiteral("/hop%1").arg(i), .status = 302, .redirectTo = next});
        }
        server.addRoute({.path = "/final", .body = "arrived"});
    }

    // Declared before the client and so destroyed after it: the client never outlives the server
    // it talks to.
    FixtureServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, ReturnsAJsonBodyWithStatusHeadersAndDefaultUserAgent) {
    const QByteArray json = FixtureServer::fixtureFile("net/answer.json");
    server.addRoute({.path = "/api", .headers = {{"Content-Type", "application/json"}}, .body = json});

    const HttpResponse response = get(server.url("/api"));

    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, json);
    // Asked for in lower case although the route sends "Content-Type", as header names are
    // compared without regard to case.
    EXPECT_EQ(response.header("content-type"), "application/json");
    EXPECT_EQ(response.finalUrl, server.url("/api"));
    // An ASSERT, not an EXPECT, because the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(findHeader(server.received()[0].headers, "User-Agent"), QByteArray("Velmora/" VELMORA_VERSION));
}

TEST_F(HttpClientTest, GivenUserAgentReplacesTheDefault) {
    server.addRoute({.path = "/ua"});
    get(server.url("/ua"), {.headers = {{"user-agent", "Mozilla/5.0 Test"}, {"Accept-Language", "de"}}});

    ASSERT_EQ(server.received().size(), 1);
    const HttpHeaders sent = server.received()[0].headers;
    // Looking the header up would not show a second one. The count proves that the caller's
    // lower-case "user-agent" took the place of the default instead of being sent beside it.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const auto& h) { return h.first.compare("User-Agent", Qt::CaseInsensitive) == 0; }),
              1);
    EXPECT_EQ(findHeader(sent, "User-Agent"), QByteArray("Mozilla/5.0 Test"));
    EXPECT_EQ(findHeader(sent, "Accept-Language"), QByteArray("de"));
}

TEST_F(HttpClientTest, StatusOutside2xxIsAFailureCarryingStatusAndBody) {
    // 204 stands among the failures as the counterexample: it lies within 2xx, so a missing body
    // alone must not turn a response into an error. It is given no body because HTTP allows none
    // with that status.
    for (const int status : {404, 500, 204}) {
        const QString path = QStringLiteral("/status%1").arg(status);
        const QByteArray body = status == 204 ? QByteArray() : QByteArray("error page");
        server.addRoute({.path = path, .status = status, .body = body});

        const HttpResponse response = get(server.url(path));

        EXPECT_EQ(response.status, status);
        // The error page is handed on with the failure, unlike the cases of size, time-out and
        // transport below, which leave the body empty.
        EXPECT_EQ(response.body, body);
        if (status == 204) {
            EXPECT_TRUE(response.ok()) << "204 is a success";
            continue;
        }
        EXPECT_FALSE(response.ok()) << status;
        EXPECT_EQ(response.error, HttpErrorKind::httpStatus) << status;
        EXPECT_TRUE(response.errorText.contains(QString::number(status)));
    }
}

TEST_F(HttpClientTest, FollowsFiveRedirectsKeepingHeadersOnEveryHop) {
    // Exactly as many redirects as the client accepts, so this is the upper edge of success; the
    // test of the sixth redirect takes the first count beyond it.
    addRedirectChain(HttpClient::kMaxRedirects);

    const HttpResponse response = get(server.url("/hop1"), {.headers = {{"X-Trace", "1"}}});

    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_EQ(response.body, "arrived");
    EXPECT_EQ(response.finalUrl, server.url("/final"));
    const QList<FixtureRequest> requests = server.received();
    // Five hops and /final. Each one is then checked for the caller's header, since a client that
    // rebuilds its request at a redirect could lose it after the first hop.
    ASSERT_EQ(requests.size(), 6);
    for (const FixtureRequest& request : requests)
        EXPECT_EQ(findHeader(request.headers, "X-Trace"), QByteArray("1")) << request.path.toStdString();
}

TEST_F(HttpClientTest, FollowsAnAbsoluteLocation) {
    // The Location is a full URL with a query, while the route is registered by its path alone.
    // The query must survive into finalUrl.
    server.addRoute({.path = "/moved", .status = 301, .redirectTo = server.url("/new?x=1").toString()});
    server.addRoute({.path = "/new", .body = "new place"});

    const HttpResponse response = get(server.url("/moved"));

    EXPECT_EQ(response.body, "new place");
    EXPECT_EQ(response.finalUrl, server.url("/new?x=1"));
}

TEST_F(HttpClientTest, RefusesTheSixthRedirectWithoutRequestingItsTarget) {
    // Six redirects, /hop1 to /hop6. The client may still request /hop6, as that is the target of
    // the fifth redirect, but the answer from there is the sixth and is not followed.
    addRedirectChain(HttpClient::kMaxRedirects + 1);

    const HttpResponse response = get(server.url("/hop1"));

    EXPECT_EQ(response.error, HttpErrorKind::tooManyRedirects);
    EXPECT_TRUE(response.body.isEmpty());
    // Six requests ending with /hop6 show that /final was never asked for. A limit applied one
    // step too late would give seven.
    ASSERT_EQ(server.received().size(), 6);
    EXPECT_EQ(server.received().last().path, "/hop6");
}

TEST_F(HttpClientTest, AbortsABodyThatGrowsPastTheCapWhileReceiving) {
    // The body has no end, so the client can't wait for the whole of it before comparing its size
    // with the cap.
    server.addRoute({.path = "/endless", .endlessBody = true});
    const qint64 cap = 100 * 1024;

    const HttpResponse response = get(server.url("/endless"), {.timeout = 10s, .maxBytes = cap});

    EXPECT_EQ(response.error, HttpErrorKind::tooLarge);
    // The status had already arrived when the body was given up, so it stays in the response,
    // while the bytes received so far are dropped.
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_GT(server.bodyBytesSent(), cap) << "the server streamed past the cap";
}

// A threaded server writes an endless page as fast as the network thread reads it. The page
// cut off at the cap went on being read until the process ended (gigabytes), and the requests
// after it, to that server or another, never left until their time-out. The stall came and
// went, hence the rounds.
TEST_F(HttpClientTest, ACutOffPageEndsItsConnectionAndTheNextRequestsGoOutAtOnce) {
    // Two hosts, because a stalled client may hold up requests to every server and not just to the
    // one whose page was cut off.
    ThreadedServer endlessHost;
    ThreadedServer otherHost;
    const QByteArray page = "<p>" + QByteArray(300, 'a') + "</p>";
    endlessHost.addEndlessPage("/endless");
    endlessHost.addPage("/page", page);
    otherHost.addPage("/page", page);
    // With inFlight added, a round may cost the server at most 3,000,000 + 16,777,216 = 19,777,216
    // bytes. A connection that is still being read soon goes past that.
    constexpr qint64 cap = 3'000'000;
    // What the kernel's socket buffers and the client's read buffer hold beyond the cap.
    constexpr qint64 inFlight = 16 * 1024 * 1024;
    constexpr int rounds = 5;

    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        // The server's counter runs on over all rounds, so each round is measured from where the
        // last one ended.
        const qint64 sentBefore = endlessHost.endlessBytesSent();
        const HttpResponse cut = get(endlessHost.url("/endless"), {.timeout = 10s, .maxBytes = cap});
        EXPECT_EQ(cut.error, HttpErrorKind::tooLarge) << cut.errorText.toStdString();
        // The host of the cut-off page comes first, while its old connection may still be closing,
        // and the other host follows.
        for (ThreadedServer* host : {&endlessHost, &otherHost}) {
            QElapsedTimer took;
            took.start();
            const HttpResponse next = get(host->url("/page"), {.timeout = 5s});
            EXPECT_TRUE(next.ok()) << next.errorText.toStdString();
            EXPECT_EQ(next.body, page);
            // Far below the time-out of 5 s, so a request that is held back for a while but
            // succeeds in the end fails the test too.
            EXPECT_LT(took.elapsed(), 1000);
        }
        // The server notices a closed connection a little later than the client closes it, so the
        // count is polled for up to 2 s. Only then is the byte count below final enough to
        // compare.
        EXPECT_TRUE(QTest::qWaitFor([&] { return endlessHost.openConnections() == 0; }, 2000))
            << "the cut-off page is still being read";
        EXPECT_LT(endlessHost.endlessBytesSent() - sentBefore, cap + inFlight) << "read on past the cap";
    }
    // One request for each round: a page that was fetched twice, for example by a silent retry,
    // would raise the count above five.
    EXPECT_EQ(endlessHost.requestedPaths().count("/page"), rounds);
    EXPECT_EQ(otherHost.requestedPaths().count("/page"), rounds);
}

TEST_F(HttpClientTest, CapAllowsABodyOfExactlyTheCap) {
    // The cap is inclusive: 1000 bytes pass whole and aren't marked as truncated, 1001 bytes are
    // too large. Both sides are tested because a comparison that is off by one would break just
    // one of them.
    const qint64 cap = 1000;
    server.addRoute({.path = "/exact", .body = QByteArray(cap, 'a')});
    server.addRoute({.path = "/over", .body = QByteArray(cap + 1, 'a')});

    const HttpResponse exact = get(server.url("/exact"), {.maxBytes = cap});
    const HttpResponse over = get(server.url("/over"), {.maxBytes = cap});

    EXPECT_TRUE(exact.ok());
    EXPECT_EQ(exact.body.size(), cap);
    EXPECT_FALSE(exact.truncated);
    EXPECT_EQ(over.error, HttpErrorKind::tooLarge);
}

TEST_F(HttpClientTest, APackedBodyArrivesUnpacked) {
    const QByteArray page = "<html><p>" + QByteArray(20000, 'w') + "</p></html>";
    server.addRoute({.path = "/gzip", .headers = {{"Content-Encoding", "gzip"}}, .body = gzip(page)});
    // In HTTP the coding named "deflate" means deflate data in a zlib wrapper, which is why this
    // body is packed with zlib().
    server.addRoute({.path = "/deflate", .headers = {{"Content-Encoding", "deflate"}}, .body = zlib(page)});

    for (const char* path : {"/gzip", "/deflate"}) {
        SCOPED_TRACE(path);
        const HttpResponse response = get(server.url(path));
        EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
        EXPECT_EQ(response.body, page);
    }
    ASSERT_EQ(server.received().size(), 2);
    // The offer names just the codings that the client can undo. Whatever is added here must also
    // be unpacked, or servers will send bodies that fail.
    EXPECT_EQ(findHeader(server.received()[0].headers, "Accept-Encoding"), QByteArray("gzip, deflate"));
}

// Codings stacked in the order the server applied them, and gzip members one after another as
// gzip writes appended files: only the first member came through, a stack came as binary.
TEST_F(HttpClientTest, StackedCodingsAndGzipMembersArriveUnpacked) {
    ThreadedServer host;
    const QByteArray page = "<html><p>" + QByteArray(20000, 'w') + "</p></html>";
    // Two seeds give two different texts, so a member that is lost, repeated or out of order
    // changes the 500,000 bytes expected.
    const QByteArray first = scrambledText(300'000, 1);
    const QByteArray second = scrambledText(200'000, 2);
    struct Case {
        const char* path;
        QByteArray coding;
        QByteArray body;
        QByteArray expected;
    };
    // The header lists codings in the order applied, so they are undone from the right: "gzip,
    // deflate" is built as zlib(gzip(page)) and loses its zlib layer first. The list is read
    // without regard to case or to the space after a comma, identity changes nothing and x-gzip
    // counts as gzip. An empty body under a coding is an empty page, not a broken stream.
    const Case cases[] = {
        {"/gzip-gzip", "gzip, gzip", gzip(gzip(page)), page},
        {"/gzip-deflate", "gzip, deflate", zlib(gzip(page)), page},
        {"/deflate-gzip", "deflate,gzip", gzip(zlib(page)), page},
        {"/identity-gzip", "identity, X-GZIP", gzip(page), page},
        {"/members", "gzip", gzip(first) + gzip(second), first + second},
        {"/members-in-a-stack", "gzip, gzip", gzip(gzip(first) + gzip(second)), first + second},
        {"/nothing", "gzip", QByteArray(), QByteArray()},
    };
    for (const Case& c : cases)
        host.addPage(c.path, c.body, {{"Content-Encoding", c.coding}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse response = get(host.url(c.path), {.timeout = 10s});
        EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
        // The sizes are compared on their own, and the bodies with a plain ==, so a failure
        // reports two numbers instead of printing several hundred thousand bytes.
        EXPECT_EQ(response.body.size(), c.expected.size());
        EXPECT_TRUE(response.body == c.expected);
    }
}

// A body of a few hundred kilobytes that unpacks to far more than the cap held the page read
// for its whole time budget: it is given up once the unpacked bytes pass the cap, also when the
// bomb is wrapped in a second coding.
TEST_F(HttpClientTest, APackedBodyThatUnpacksPastTheCapIsGivenUpAtTheCap) {
    constexpr qint64 cap = 1024 * 1024;
    // 128 times the cap is 134,217,728 zero bytes, which pack extremely well.
    const QByteArray bomb = gzip(QByteArray(128 * cap, '\0'));
    // The premise of the test: the packed body alone stays below the cap, so tooLarge can come
    // only from counting the unpacked bytes.
    ASSERT_LT(bomb.size(), cap);
    server.addRoute({.path = "/bomb", .headers = {{"Content-Encoding", "gzip"}}, .body = bomb});
    // Undoing the outer layer gives the small packed bomb, still below the cap. The growth comes
    // in the inner layer, so the limit has to hold for the end of the chain.
    server.addRoute({.path = "/wrapped", .headers = {{"Content-Encoding", "gzip, gzip"}}, .body = gzip(bomb)});

    for (const char* path : {"/bomb", "/wrapped"}) {
        SCOPED_TRACE(path);
        // The same body is fetched both ways. Without truncateAtCap it is an error with no body;
        // with it, a success that holds exactly the first 1,048,576 bytes and says so in
        // truncated.
        const HttpResponse refused = get(server.url(path), {.timeout = 10s, .maxBytes = cap});
        const HttpResponse cut = get(server.url(path), {.timeout = 10s, .maxBytes = cap, .truncateAtCap = true});

        EXPECT_EQ(refused.error, HttpErrorKind::tooLarge) << refused.errorText.toStdString();
        EXPECT_TRUE(refused.body.isEmpty());
        EXPECT_TRUE(cut.ok()) << cut.errorText.toStdString();
        EXPECT_TRUE(cut.truncated);
        EXPECT_EQ(cut.body, QByteArray(cap, '\0'));
    }
}

// Whatever cannot be unpacked whole never passes as the page: a coding we did not offer went
// through as binary, a stream cut short as a part of the page.
TEST_F(HttpClientTest, ABodyThatCannotBeUnpackedIsATransportFailure) {
    ThreadedServer host;
    const QByteArray page = "<html><p>" + QByteArray(5000, 'x') + "</p></html>";
    QByteArray broken = gzip(page);
    // The fixed part of a gzip header takes ten bytes. The damage starts behind it, so the body
    // still looks like gzip at first and fails only while it is being unpacked.
    broken.replace(12, 40, QByteArray(40, '\xff'));
    // Text that packs badly, so half of the packed stream still unpacks to a good deal of valid
    // text. That part must not be taken for the page.
    const QByteArray whole = gzip(scrambledText(100'000, 3));
    struct Case {
        const char* path;
        QByteArray coding;
        QByteArray body;
    };
    // An unknown coding fails the whole body wherever it stands in the list, even if the outer
    // layer could be undone, as in "zstd, gzip". A gzip member ends with four bytes of checksum
    // and four of length: chopped(4) removes the length, so all the text is there and the stream
    // still counts as cut short. Text after a complete member is refused as well, and so is a
    // stack of five codings, though each layer by itself is valid.
    const Case cases[] = {
        {"/broken", "gzip", broken},
        {"/broken-inside", "gzip, gzip", gzip(broken)},
        {"/br", "br", QByteArray("\x1b\x13\x00\xf8\x25\x82\x02\xb1\x40", 9) + page},
        {"/gzip-br", "gzip, br", gzip(page)},
        {"/compress", "compress", page},
        {"/unknown-inside", "zstd, gzip", gzip(page)},
        {"/cut-short", "gzip", whole.left(whole.size() / 2)},
        {"/cut-at-the-trailer", "gzip", whole.chopped(4)},
        {"/cut-inside", "gzip, gzip", gzip(whole.left(whole.size() / 2))},
        {"/trailing-text", "gzip", gzip(page) + page},
        {"/too-deep", "gzip, gzip, gzip, gzip, gzip", gzip(gzip(gzip(gzip(gzip(page)))))},
    };
    for (const Case& c : cases)
        host.addPage(c.path, c.body, {{"Content-Encoding", c.coding}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpResponse response = get(host.url(c.path), {.timeout = 10s});
        EXPECT_EQ(response.error, HttpErrorKind::transport) << response.errorText.toStdString();
        // Parts that were unpacked before the fault showed must be dropped, or a caller that looks
        // only at the body would use half a page.
        EXPECT_TRUE(response.body.isEmpty());
    }
}

TEST_F(HttpClientTest, TruncateAtCapKeepsTheFirstBytes) {
    // The endless body repeats these ten bytes, so a cap of 25 gives the digits twice and then
    // 01234. The expected text thus shows that the first bytes are kept without a gap.
    server.addRoute({.path = "/endless", .body = "0123456789", .endlessBody = true});

    const HttpResponse response =
        get(server.url("/endless"), {.timeout = 10s, .maxBytes = 25, .truncateAtCap = true});

    EXPECT_TRUE(response.ok()) << response.errorText.toStdString();
    EXPECT_TRUE(response.truncated);
    EXPECT_EQ(response.body, "0123456789012345678901234");
}

TEST_F(HttpClientTest, TimesOutOnASilentServer) {
    // The answer would come after 5 s and the client waits 200 ms, so the time runs out before
    // there is anything to read.
    server.addRoute({.path = "/slow", .body = "late", .delay = 5s});

    const HttpResponse response = get(server.url("/slow"), {.timeout = 200ms});

    EXPECT_EQ(response.error, HttpErrorKind::timeout);
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientTest, TimeOutCoversTheWholeBodyNotOnlySilence) {
    // A piece every 20 ms keeps the connection busy, so a timer that restarted with each piece
    // would never reach 300 ms. Only a limit on the whole request ends this one.
    server.addRoute({.path = "/trickle", .endlessBody = true, .pieceInterval = 20ms});

    const HttpResponse response = get(server.url("/trickle"), {.timeout = 300ms});

    EXPECT_EQ(response.error, HttpErrorKind::timeout);
    // Shows that the body was already under way, so this isn't the silent server of the test above
    // once more.
    EXPECT_GT(server.bodyBytesSent(), 0);
}

TEST_F(HttpClientTest, RefusedConnectionIsATransportFailure) {
    quint16 closedPort = 0;
    {
        // The server lives only within this block. It takes a free port and gives it up at the
        // closing brace, which leaves a port number where nobody listens.
        FixtureServer gone;
        closedPort = gone.port();
    }
    const HttpResponse response = get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)));

    EXPECT_EQ(response.error, HttpErrorKind::transport);
    EXPECT_FALSE(response.errorText.isEmpty());
}

TEST_F(HttpClientTest, QueryValuesArriveExactlyAsGiven) {
    server.addRoute({.path = "/html/", .query = {{"q", "a+b&c=d#e"}}, .body = "found"});

    // Unencoded, the & would start a second item and the # would cut off the rest as a fragment,
    // so the server would see less than the caller gave.
    const HttpResponse response = get(UrlQuery::withItems(server.url("/html/"), {{"q", "a+b&c=d#e"}}));

    EXPECT_EQ(response.body, "found");
    ASSERT_EQ(server.received().size(), 1);
    // The raw query as sent: + is %2B, & is %26, = is %3D and # is %23. The route matches on the
    // decoded value, this line on the bytes.
    EXPECT_EQ(server.received()[0].query, "q=a%2Bb%26c%3Dd%23e");
}

TEST_F(HttpClientTest, TrustedPolicyReachesTheLoopbackServer) {
    server.addRoute({.path = "/service", .body = "ok"});

    // get() replaces only the strict policy, so this one reaches the client unchanged.
    const HttpResponse response = get(server.url("/service"), {.policy = AddressPolicy::trustedHosts()});

    EXPECT_EQ(response.body, "ok");
}

// Any request that slipped past the policy would reach this trap (as its proxy) instead of
// the address it names, so no test ever contacts a non-loopback address.
class HttpClientPolicyTest : public HttpClientTest {
protected:
    // The application proxy is global to the process, so it is set for each test and has to be
    // undone afterwards.
    void SetUp() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", trap.port()));
    }
    void TearDown() override {
        // Reset before the trap is destroyed with the fixture. Otherwise later tests would be sent
        // to a proxy that is gone.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // The text after << is evaluated only when the check fails, and then the list has a first
        // entry to name.
        EXPECT_TRUE(trap.received().isEmpty()) << trap.received()[0].path.toStdString();
    }

    FixtureServer trap;
};

TEST_F(HttpClientPolicyTest, StrictPolicyRefusesLocalTargetsBeforeConnecting) {
    // A page is really there to be had, so a loopback URL that passed the check would bring back a
    // body and leave a request in the record.
    server.addRoute({.path = "/", .body = "local secret"});
    const QString port = QString::number(server.port());
    // Loopback appears as an IPv4 address, a name, an IPv6 address and an IPv4 address mapped into
    // IPv6, since each form takes its own way through the check. Private and link-local ranges
    // follow, then schemes other than HTTP.
    const QStringList urls{
        "http://127.0.0.1:" + port + "/",
        "http://localhost:" + port + "/",
        "http://[::1]:" + port + "/",
        "http://[::ffff:127.0.0.1]:" + port + "/",
        "http://10.0.0.1/",
        "http://169.254.1.1/",
        "http://192.168.0.1/",
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/",
    };
    for (const QString& url : urls) {
        // Calls the client directly, because the fixture's get() would turn this policy into the
        // one that lets loopback through.
        const HttpResponse response =
            QCoro::waitFor(client.get({.url = QUrl(url), .policy = AddressPolicy::outside()}));
        EXPECT_EQ(response.error, HttpErrorKind::refusedAddress) << url.toStdString();
        EXPECT_TRUE(response.errorText.startsWith("Refused address: ")) << response.errorText.toStdString();
        EXPECT_TRUE(response.body.isEmpty());
    }
    EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(HttpClientPolicyTest, RedirectToAPrivateAddressOrOtherSchemeIsRefused) {
    const QStringList targets{"http://10.0.0.1/admin", "http://169.254.169.254/latest",
                              "http://[fd00::1]/", "file:///etc/passwd"};
    for (const QString& target : targets) {
        // The index gives each target a path of its own, /away0 to /away3, so that the routes
        // don't replace one another.
        const QString path = "/away" + QString::number(targets.indexOf(target));
        server.addRoute({.path = path, .status = 307, .redirectTo = target});

        // The first hop is allowed, as get() puts in the policy that admits loopback. The refusal
        // therefore comes from the check of the redirect's target, which must be made anew at each
        // hop.
        const HttpResponse response = get(server.url(path));

        EXPECT_EQ(response.error, HttpErrorKind::refusedAddress) << target.toStdString();
        EXPECT_EQ(response.finalUrl, QUrl(target)) << "the refused hop is named";
    }
    // One request for each target: the first hop was made, and nothing came back to this server
    // afterwards.
    EXPECT_EQ(server.received().size(), targets.size());
}

// Without the network module a request fails at once as a transport failure saying so, and
// nothing is sent.
TEST_F(HttpClientTest, WithoutTheNetworkModuleARequestFailsSayingSo) {
    server.addRoute({.path = "/page", .body = "never read"});
    // Neither a transport nor a resolver is given, so the client has to notice this before it uses
    // either pointer.
    HttpClient bare(nullptr, nullptr);

    for (const QUrl& url : {server.url("/page"), QUrl(QStringLiteral("https://example.org/"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        QElapsedTimer took;
        took.start();
        // The call goes past the fixture's get(), so no loopback policy is put in. The loopback
        // URL must still report the missing module.
        const HttpResponse response = QCoro::waitFor(bare.get({.url = url, .timeout = 5s}));

        EXPECT_EQ(response.error, HttpErrorKind::transport);
        EXPECT_EQ(response.errorText, QStringLiteral("The network module velmora-network is missing."));
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_LT(took.elapsed(), 1000);
    }
    EXPECT_TRUE(server.received().isEmpty());
}

// A resolver that answers as told, and a transport that only counts what would have gone out.
class ToldLookup final : public HostLookup {
public:
    explicit ToldLookup(Answer answer) : m_answer(std::move(answer)) {}
    // The host name and the time limit are ignored, so whatever the client asks, it gets the
    // answer given to the constructor.
    QCoro::Task<Answer> lookUp(QString, std::chrono::milliseconds) override {
        ++asked;
        // A copy is handed out, which leaves m_answer complete for another call.
        Answer answer = m_answer;
        co_return answer;
    }
    int asked = 0;

private:
    Answer m_answer;
};

class CountingTransport final : public HttpTransport {
public:
    // 204 counts as a success without a body, so a request that gets as far as the transport ends
    // with no error and needs no page.
    QCoro::Task<Outcome> get(Exchange, Receive) override {
        ++exchanges;
        co_return Outcome{.status = 204};
    }
    int exchanges = 0;
};

// Every address the resolver gives is checked, and one it gives that cannot be read (a scope
// id) is refused like a local one: it might be any of them.
TEST(HttpClientResolution, EveryResolvedAddressIsCheckedBeforeAnythingIsSent) {
    using Answer = HostLookup::Answer;
    // One bad address refuses the whole host, even beside a good one, as the connection might go
    // to either. An answer that has addresses but none usable is a refusal, while an answer with
    // no addresses at all is a transport failure, like a host that wasn't found.
    const struct {
        const char* name;
        Answer answer;
        HttpErrorKind error;
        const char* errorText;
    } cases[] = {
        {"public", {.addresses = {"93.184.216.34", "2606:4700::1111"}}, HttpErrorKind::none, ""},
        {"one private among public", {.addresses = {"93.184.216.34", "10.1.2.3"}}, HttpErrorKind::refusedAddress,
         "Refused address: 10.1.2.3 is a private address."},
        {"mapped loopback", {.addresses = {"::ffff:127.0.0.1"}}, HttpErrorKind::refusedAddress,
         "Refused address: ::ffff:127.0.0.1 is a loopback address."},
        {"scope id", {.addresses = {"fe80::1%eth0"}}, HttpErrorKind::refusedAddress,
         "Refused address: the host has no usable address."},
        {"unreadable beside public", {.addresses = {"93.184.216.34", "garbage"}}, HttpErrorKind::refusedAddress,
         "Refused address: the host has no usable address."},
        {"not found", {.errorText = "Host not found"}, HttpErrorKind::transport,
         "Host service.example not found: Host not found"},
        {"no addresses", {}, HttpErrorKind::transport, "Host service.example not found: it has no address"},
        {"timed out", {.timedOut = true}, HttpErrorKind::timeout, "The request timed out."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The client is given pointers to both objects, so they are declared before it and outlive
        // it.
        ToldLookup lookup(c.answer);
        CountingTransport transport;
        HttpClient client(&transport, &lookup);

        const HttpResponse response =
            QCoro::waitFor(client.get({.url = QUrl(QStringLiteral("http://service.example/a")), .timeout = 5s}));

        EXPECT_EQ(response.error, c.error);
        EXPECT_EQ(response.errorText, QString::fromLatin1(c.errorText));
        // Asked exactly once in every case: the client doesn't ask again after a failure or a
        // time-out.
        EXPECT_EQ(lookup.asked, 1);
        // Checks the order as well as the outcome: a refusal that came only after the exchange
        // would give the right error but a count of 1.
        EXPECT_EQ(transport.exchanges, c.error == HttpErrorKind::none ? 1 : 0);
    }
}

// An address in the URL is checked as it is, and a trusted host is not looked up at all.
TEST(HttpClientResolution, LiteralsAndTrustedHostsAskNoResolver) {
    const struct {
        const char* url;
        AddressPolicy policy;
        HttpErrorKind error;
    } cases[] = {
        {"http://93.184.216.34/", AddressPolicy::outside(), HttpErrorKind::none},
        {"http://[2606:4700::1111]/", AddressPolicy::outside(), HttpErrorKind::none},
        {"http://[::ffff:192.168.0.1]/", AddressPolicy::outside(), HttpErrorKind::refusedAddress},
        {"http://service.example/", AddressPolicy::trustedHosts(), HttpErrorKind::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The answer is a private address on purpose. If the resolver were asked about a public
        // literal, the strict policy would refuse the request and the error would differ.
        ToldLookup lookup({.addresses = {"10.0.0.1"}});
        CountingTransport transport;
        HttpClient client(&transport, &lookup);

        const HttpResponse response = QCoro::waitFor(client.get({.url = QUrl(QString::fromLatin1(c.url)), .policy = c.policy}));

        EXPECT_EQ(response.error, c.error) << response.errorText.toStdString();
        EXPECT_EQ(lookup.asked, 0);
    }
}

}
