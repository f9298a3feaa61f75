#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QDeadlineTimer>
#include <QObject>
#include <optional>
#include <qcoro/qcorotask.h>

class HostLookup;
class HttpTransport;

// GET requests with a time-out, a byte cap counted while receiving and redirects followed
// by hand, so that every hop passes the request's address policy. The exchanges and the name
// lookups come from the network module, loaded on first use. Lives on the main thread.
class HttpClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;

    // Through the network module's transport and lookup.
    explicit HttpClient(QObject* parent = nullptr);
    // Through these, which outlive the client; null for either stands for the module missing.
    HttpClient(HttpTransport* transport, HostLookup* lookup, QObject* parent = nullptr);

    static HttpClient& shared();
    static QByteArray defaultUserAgent();

    // Never throws: every failure is a response whose error says what went wrong.
    QCoro::Task<HttpResponse> get(HttpRequest request);

private:
    QCoro::Task<std::optional<HttpResponse>> checkTarget(QUrl url, AddressPolicy policy, QDeadlineTimer deadline);
    QCoro::Task<HttpResponse> fetchOnce(HttpRequest request, QUrl url, QDeadlineTimer deadline);

    HttpTransport* m_transport;
    HostLookup* m_lookup;
};
