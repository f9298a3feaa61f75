#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;

// GET requests with a time-out, a byte cap counted while receiving and redirects followed
// by hand, so that every hop passes the request's address policy. Lives on the main thread.
class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;

    explicit HttpClient(QObject* parent = nullptr);

    static HttpClient& shared();
    static QByteArray defaultUserAgent();

    // Never throws: every failure is a response whose error says what went wrong.
    QCoro::Task<HttpResponse> get(HttpRequest request);

private:
    QCoro::Task<HttpResponse> fetchOnce(HttpRequest request, QUrl url, QDeadlineTimer deadline);
    QNetworkRequest networkRequest(const HttpRequest& request, const QUrl& url) const;

    QNetworkAccessManager m_network;
};
