#pragma once

#include "platform/net/HttpHeaders.h"

#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

// One GET exchange, redirects not followed: what HttpClient hands the network, keeping the
// policy, the caps and the unpacking to itself. Implemented in the network module (over Qt
// Network), so inline throughout: the module links none of the app's code. Main thread.
class HttpTransport {
public:
    // Each piece of the body as it arrives, with the answer's header fields; false ends the
    // exchange, and no piece follows.
    using Receive = std::function<bool(const HttpHeaders& headers, const QByteArray& piece)>;

    struct Exchange {
        QUrl url;
        HttpHeaders headers;  // sent as given
        qint64 readBufferBytes = 0;  // what is read from the connection ahead of `receive`
        std::chrono::milliseconds timeout{0};
    };

    struct Outcome {
        int status = 0;  // 0 when no status line arrived
        HttpHeaders headers;
        bool timedOut = false;
        // Why the exchange broke down; empty when it ended, or when `receive` ended it.
        QString errorText;
    };

    virtual ~HttpTransport() = default;

    virtual QCoro::Task<Outcome> get(Exchange exchange, Receive receive) = 0;
};
