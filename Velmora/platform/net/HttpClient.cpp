/*
 * Runs a GET request with its redirects under one deadline, one policy and one byte cap. For each
 * hop get() has checkTarget() approve the URL and then fetchOnce() exchange it, until an answer is
 * no redirect. The transport hands the body over in pieces, which are counted, unpacked and cut at
 * the cap as they arrive. Failures come back inside the response, and the status is judged only
 * for the last hop.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/BodyInflater.h"
#include "platform/net/HostLookup.h"
#include "platform/net/HostResolver.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/NetworkModule.h"
#include "platform/process/ModuleLoader.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kReadBufferBytes = 256 * 1024;

// Lookups, fetches and redirects share one budget: when 2 of 10 seconds are gone, the next step
// gets 8. An expired deadline gives 0.
std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

HttpResponse failure(HttpErrorKind kind, const QUrl& url, const QString& text) {
    return HttpResponse{.finalUrl = url, .error = kind, .errorText = text};
}

HttpResponse timedOut(const QUrl& url) {
    return failure(HttpErrorKind::timeout, url, QStringLiteral("The request timed out."));
}

std::optional<QUrl> redirectTarget(const HttpResponse& response) {
    static const QList<int> redirectStatuses{301, 302, 303, 307, 308};
    const QByteArray location = response.header("Location");
    // A redirect status without a Location is not followed; judgeStatus() then reports it as a
    // status error.
    if (!redirectStatuses.contains(response.status) || location.isEmpty())
        return std::nullopt;
    // A relative Location is resolved against the URL of this hop: "c" on the page /a/b leads to
    // /a/c.
    return response.finalUrl.resolved(QUrl::fromEncoded(location));
}

HttpResponse capped(HttpResponse response, const QByteArray& body, const HttpRequest& request) {
    if (request.truncateAtCap) {
        // The body may hold one byte more than the cap, which is how the excess was noticed: with
        // a cap of 1000, 1001 bytes are cut to 1000. A truncated response carries no error.
        response.body = body.left(request.maxBytes);
        response.truncated = true;
    } else {
        response.error = HttpErrorKind::tooLarge;
        response.errorText = QStringLiteral("The response is larger than %1 bytes.").arg(request.maxBytes);
    }
    return response;
}

HttpResponse judgeStatus(HttpResponse response) {
    if (response.status < 200 || response.status > 299) {
        response.error = HttpErrorKind::httpStatus;
        response.errorText = QStringLiteral("The server answered with status %1.").arg(response.status);
    }
    return response;
}

// What goes out with every hop: the request's own fields, and ours where it names none.
HttpHeaders headersToSend(const HttpRequest& request) {
    // Works on a copy, so the request stays as it was for the next hop.
    HttpHeaders headers = request.headers;
    // Named here, packed bodies reach us as sent and are unpacked under the byte cap; left to
    // the network layer, a small body that unpacks to gigabytes is unpacked whole first.
    if (!findHeader(headers, "Accept-Encoding"))
        headers.append({"Accept-Encoding", BodyInflater::acceptedEncodings()});
    if (!findHeader(headers, "User-Agent"))
        headers.append({"User-Agent", HttpClient::defaultUserAgent()});
    return headers;
}

// The network module's parts, loaded the first time a client is made; null without the
// module. Never deleted, like the module.
HttpTransport* moduleTransport() {
    static HttpTransport* const transport =
        ModuleLoader::make<HttpTransport>(QString::fromLatin1(NetworkModule::name), "velmoraHttpTransport");
    return transport;
}

HostLookup* moduleLookup() {
    // A null result is kept as well, so a failed load is not tried again.
    static HostLookup* const lookup =
        ModuleLoader::make<HostLookup>(QString::fromLatin1(NetworkModule::name), "velmoraHostLookup");
    return lookup;
}

}

HttpClient::HttpClient(QObject* parent) : HttpClient(moduleTransport(), moduleLookup(), parent) {}

// Either pointer may be null; get() then answers with an error instead of using it.
HttpClient::HttpClient(HttpTransport* transport, HostLookup* lookup, QObject* parent)
    : QObject(parent), m_transport(transport), m_lookup(lookup) {}

HttpClient& HttpClient::shared() {
    // The application object becomes the parent, so it has to exist before the first call, and
    // that call has to come from its thread.
    static HttpClient* client = new HttpClient(QCoreApplication::instance());
    return *client;
}

QByteArray HttpClient::defaultUserAgent() {
    return QByteArrayLiteral("Velmora/" VELMORA_VERSION);
}

QCoro::Task<HttpResponse> HttpClient::get(HttpRequest request) {
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_transport || !m_lookup)
        co_return failure(HttpErrorKind::transport, request.url,
                          QStringLiteral("The network module %1 is missing.")
                              .arg(QString::fromLatin1(NetworkModule::name)));
    // Set once before the loop, so a chain of redirects cannot stretch the timeout.
    const QDeadlineTimer deadline(request.timeout);
    QUrl url = request.url;
    for (int redirects = 0;; ++redirects) {
        // Checked again for each hop, since an allowed page can redirect to an address the policy
        // refuses.
        auto checking = checkTarget(url, request.policy, deadline);
        if (auto refused = co_await checking)
            co_return *refused;
        auto fetching = fetchOnce(request, url, deadline);
        HttpResponse response = co_await fetching;
        // Transport errors and bodies over the cap end the request here, even when the answer was
        // a redirect.
        if (!response.ok())
            co_return response;
        const std::optional<QUrl> next = redirectTarget(response);
        if (!next)
            co_return judgeStatus(std::move(response));
        // The counter holds the redirects already followed. With a maximum of 2, three requests go
        // out, and a redirect in the third answer fails.
        if (redirects == kMaxRedirects)
            co_return failure(HttpErrorKind::tooManyRedirects, url,
                              QStringLiteral("More than %1 redirects.").arg(kMaxRedirects));
        url = *next;
    }
}

// Refuses a URL the policy does not allow, before any connection is made.
QCoro::Task<std::optional<HttpResponse>> HttpClient::checkTarget(QUrl url, AddressPolicy policy,
                                                                 QDeadlineTimer deadline) {
    if (const QString refusal = policy.refusalForUrl(url); !refusal.isEmpty())
        co_return failure(HttpErrorKind::refusedAddress, url, refusal);
    // Such a policy accepts any address, so the lookup is spared.
    if (!policy.checksAddresses())
        co_return std::nullopt;
    auto resolving = HostResolver::resolve(*m_lookup, url.host(), remaining(deadline));
    const HostResolution resolution = co_await resolving;
    if (resolution.timedOut)
        co_return timedOut(url);
    if (!resolution.errorText.isEmpty())
        co_return failure(HttpErrorKind::transport, url, resolution.errorText);
    // One refused address refuses the host, even when its others are public, because nothing here
    // decides which of them the connection uses.
    for (const IpAddress& address : resolution.addresses) {
        if (const QString refusal = policy.refusalForAddress(address); !refusal.isEmpty())
            co_return failure(HttpErrorKind::refusedAddress, url, refusal);
    }
    co_return std::nullopt;
}

QCoro::Task<HttpResponse> HttpClient::fetchOnce(HttpRequest request, QUrl url, QDeadlineTimer deadline) {
    QByteArray body;
    qint64 received = 0;
    bool overCap = false;
    bool unpackable = true;
    // Two levels of empty: no outer value means that the headers have not been looked at yet, a
    // null pointer inside means that the body comes unpacked.
    std::optional<std::unique_ptr<BodyInflater>> inflater;
    const auto startInflater = [&](const HttpHeaders& headers) {
        if (!inflater)
            inflater = BodyInflater::forEncoding(findHeader(headers, "Content-Encoding").value_or(QByteArray()));
    };
    // Takes at most one byte past the cap, packed or unpacked, and then ends the exchange,
    // so neither an endless body nor one that unpacks without end fills memory.
    const auto receive = [&](const HttpHeaders& headers, const QByteArray& piece) {
        startInflater(headers);
        // With a cap of 1000 and 990 bytes received, 11 bytes of a 50-byte piece are taken. The
        // total of 1001 then shows that the cap was passed.
        const QByteArray arrived = piece.left(request.maxBytes + 1 - received);
        received += arrived.size();
        if (*inflater)
            unpackable = (*inflater)->unpack(arrived, request.maxBytes + 1, body);
        else
            body += arrived;
        // The packed bytes count too, so input that unpacks to little or nothing also ends at the
        // cap. A body that failed to unpack is not reported as too large.
        if (unpackable && (body.size() > request.maxBytes || received > request.maxBytes))
            overCap = true;
        return unpackable && !overCap;
    };
    // The callback refers to local variables of this coroutine, so the exchange has to be awaited
    // before they go away.
    auto exchanging = m_transport->get({.url = url,
                                        .headers = headersToSend(request),
                                        .readBufferBytes = std::min(request.maxBytes + 1, kReadBufferBytes),
                                        .timeout = remaining(deadline)},
                                       receive);
    const HttpTransport::Outcome outcome = co_await exchanging;
    if (outcome.timedOut)
        co_return timedOut(url);
    if (!overCap && unpackable) {
        // When no body arrived, receive() never ran and the inflater is still unset; it has to be
        // set before it is read below.
        startInflater(outcome.headers);
        // A packed body cut off inside its stream would pass as the whole page.
        unpackable = !*inflater || (*inflater)->isComplete();
    }

    HttpResponse response{.status = outcome.status, .headers = outcome.headers, .finalUrl = url};
    // Tested before the transport's error text, because ending the exchange early may leave an
    // error there that is not the cause.
    if (overCap)
        co_return capped(std::move(response), body, request);
    if (!unpackable) {
        response.error = HttpErrorKind::transport;
        response.errorText = QStringLiteral("The response body could not be unpacked.");
        co_return response;
    }
    if (!outcome.errorText.isEmpty()) {
        response.error = HttpErrorKind::transport;
        response.errorText = outcome.errorText;
        co_return response;
    }
    // The status is not judged here: a 404 returns without an error and with its body, and get()
    // adds the error afterwards.
    response.body = body;
    co_return response;
}
