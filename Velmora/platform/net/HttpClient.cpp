#include "platform/net/HttpClient.h"

#include "platform/net/BodyInflater.h"
#include "platform/net/HostResolver.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <optional>

namespace {

constexpr qint64 kReadBufferBytes = 256 * 1024;

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

HttpResponse failure(HttpErrorKind kind, const QUrl& url, const QString& text) {
    return HttpResponse{.finalUrl = url, .error = kind, .errorText = text};
}

HttpResponse timedOut(const QUrl& url) {
    return failure(HttpErrorKind::timeout, url, QStringLiteral("The request timed out."));
}

// Errors below the content range mean the exchange itself broke down; the others only
// restate the status line, which the caller judges.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

std::optional<QUrl> redirectTarget(const HttpResponse& response) {
    static const QList<int> redirectStatuses{301, 302, 303, 307, 308};
    const QByteArray location = response.header("Location");
    if (!redirectStatuses.contains(response.status) || location.isEmpty())
        return std::nullopt;
    return response.finalUrl.resolved(QUrl::fromEncoded(location));
}

// Refuses a URL the policy does not allow, before any connection is made.
QCoro::Task<std::optional<HttpResponse>> checkTarget(QUrl url, AddressPolicy policy,
                                                     QDeadlineTimer deadline) {
    if (const QString refusal = policy.refusalForUrl(url); !refusal.isEmpty())
        co_return failure(HttpErrorKind::refusedAddress, url, refusal);
    if (!policy.checksAddresses())
        co_return std::nullopt;
    const HostResolution resolution = co_await HostResolver::resolve(url.host(), remaining(deadline));
    if (resolution.timedOut)
        co_return timedOut(url);
    if (!resolution.errorText.isEmpty())
        co_return failure(HttpErrorKind::transport, url, resolution.errorText);
    for (const QHostAddress& address : resolution.addresses) {
        if (const QString refusal = policy.refusalForAddress(address); !refusal.isEmpty())
            co_return failure(HttpErrorKind::refusedAddress, url, refusal);
    }
    co_return std::nullopt;
}

HttpResponse capped(HttpResponse response, const QByteArray& body, const HttpRequest& request) {
    if (request.truncateAtCap) {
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

}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient& HttpClient::shared() {
    static HttpClient* client = new HttpClient(QCoreApplication::instance());
    return *client;
}

QByteArray HttpClient::defaultUserAgent() {
    return QByteArrayLiteral("Velmora/" VELMORA_VERSION);
}

QCoro::Task<HttpResponse> HttpClient::get(HttpRequest request) {
    Q_ASSERT(QThread::currentThread() == thread());
    const QDeadlineTimer deadline(request.timeout);
    QUrl url = request.url;
    for (int redirects = 0;; ++redirects) {
        if (auto refused = co_await checkTarget(url, request.policy, deadline))
            co_return *refused;
        HttpResponse response = co_await fetchOnce(request, url, deadline);
        if (!response.ok())
            co_return response;
        const std::optional<QUrl> next = redirectTarget(response);
        if (!next)
            co_return judgeStatus(std::move(response));
        if (redirects == kMaxRedirects)
            co_return failure(HttpErrorKind::tooManyRedirects, url,
                              QStringLiteral("More than %1 redirects.").arg(kMaxRedirects));
        url = *next;
    }
}

QCoro::Task<HttpResponse> HttpClient::fetchOnce(HttpRequest request, QUrl url,
                                                QDeadlineTimer deadline) {
    QNetworkReply* reply = m_network.get(networkRequest(request, url));
    // Unbounded, the network thread reads a fast endless body without pause and never gets
    // to the abort below: the connection is read on for good and later requests wait behind it.
    reply->setReadBufferSize(std::min(request.maxBytes + 1, kReadBufferBytes));
    const auto release = qScopeGuard([reply = QPointer(reply)] {
        if (reply)
            reply->deleteLater();
    });

    QByteArray body;
    qint64 received = 0;
    bool overCap = false;
    bool unpackable = true;
    std::optional<std::unique_ptr<BodyInflater>> inflater;
    // Reads at most one byte past the cap, packed or unpacked, and then ends the connection,
    // so neither an endless body nor one that unpacks without end fills memory.
    const auto readAvailable = [&] {
        if (!inflater)
            inflater = BodyInflater::forEncoding(reply->rawHeader("Content-Encoding"));
        const QByteArray arrived = reply->read(request.maxBytes + 1 - received);
        received += arrived.size();
        if (*inflater)
            unpackable = (*inflater)->unpack(arrived, request.maxBytes + 1, body);
        else
            body += arrived;
        if (!unpackable) {
            reply->abort();
        } else if (body.size() > request.maxBytes || received > request.maxBytes) {
            overCap = true;
            reply->abort();
        }
    };
    QObject receiver;  // drops the connection when this coroutine ends
    connect(reply, &QNetworkReply::readyRead, &receiver, readAvailable);

    const bool finished = co_await qCoro(reply).waitForFinished(remaining(deadline));
    if (!finished) {
        reply->abort();
        co_return timedOut(url);
    }
    if (!overCap && unpackable) {
        readAvailable();
        // A packed body cut off inside its stream would pass as the whole page.
        unpackable = unpackable && (!*inflater || (*inflater)->isComplete());
    }

    HttpResponse response{
        .status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        .headers = reply->rawHeaderPairs(),
        .finalUrl = url,
    };
    if (overCap)
        co_return capped(std::move(response), body, request);
    if (!unpackable) {
        response.error = HttpErrorKind::transport;
        response.errorText = QStringLiteral("The response body could not be unpacked.");
        co_return response;
    }
    if (isTransportError(reply->error()) || response.status == 0) {
        response.error = HttpErrorKind::transport;
        response.errorText = reply->errorString();
        co_return response;
    }
    response.body = body;
    co_return response;
}

QNetworkRequest HttpClient::networkRequest(const HttpRequest& request, const QUrl& url) const {
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Named here, packed bodies reach us as sent and are unpacked under the byte cap; left to
    // the network layer, a small body that unpacks to gigabytes is unpacked whole first.
    if (!findHeader(request.headers, "Accept-Encoding"))
        networkRequest.setRawHeader("Accept-Encoding", BodyInflater::acceptedEncodings());
    if (!findHeader(request.headers, "User-Agent"))
        networkRequest.setHeader(QNetworkRequest::UserAgentHeader, defaultUserAgent());
    return networkRequest;
}
