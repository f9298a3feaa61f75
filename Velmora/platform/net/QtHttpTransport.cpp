#include "platform/net/QtHttpTransport.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

namespace {

// Errors below the content range mean the exchange itself broke down; the others only
// restate the status line, which the caller judges.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QNetworkRequest networkRequest(const HttpTransport::Exchange& exchange) {
    QNetworkRequest request(exchange.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : exchange.headers)
        request.setRawHeader(name, value);
    return request;
}

}

// It goes with the application, so its network thread has ended before the process does.
QNetworkAccessManager& QtHttpTransport::network() {
    if (!m_network)
        m_network = new QNetworkAccessManager(QCoreApplication::instance());
    return *m_network;
}

QCoro::Task<HttpTransport::Outcome> QtHttpTransport::get(Exchange exchange, Receive receive) {
    QNetworkReply* reply = network().get(networkRequest(exchange));
    // Unbounded, the network thread reads a fast endless body without pause and never gets
    // to the abort below: the connection is read on for good and later requests wait behind it.
    reply->setReadBufferSize(exchange.readBufferBytes);
    const auto release = qScopeGuard([reply = QPointer(reply)] {
        if (reply)
            reply->deleteLater();
    });

    bool ended = false;
    const auto deliver = [&] {
        const QByteArray piece = reply->readAll();
        if (ended || piece.isEmpty())
            return;
        if (!receive(reply->rawHeaderPairs(), piece)) {
            ended = true;
            reply->abort();
        }
    };
    QObject receiver;  // drops the connection when this coroutine ends
    QObject::connect(reply, &QNetworkReply::readyRead, &receiver, deliver);

    auto finishing = qCoro(reply).waitForFinished(exchange.timeout);
    const bool finished = co_await finishing;
    if (!finished) {
        reply->abort();
        co_return Outcome{.timedOut = true};
    }
    deliver();

    Outcome outcome{
        .status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        .headers = reply->rawHeaderPairs(),
    };
    if (!ended && (isTransportError(reply->error()) || outcome.status == 0))
        outcome.errorText = reply->errorString();
    co_return outcome;
}

// The module's factory: the process's one transport, made by HttpClient and never deleted.
extern "C" Q_DECL_EXPORT HttpTransport* velmoraHttpTransport() {
    return new QtHttpTransport;
}
