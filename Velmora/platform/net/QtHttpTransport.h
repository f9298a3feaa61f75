#pragma once

#include "platform/net/HttpTransport.h"

#include <QPointer>

class QNetworkAccessManager;

// GET exchanges over Qt Network, built into the network module (HttpClient loads it). One
// per process, and with it one access manager, made on the first exchange.
class QtHttpTransport final : public HttpTransport {
public:
    QCoro::Task<Outcome> get(Exchange exchange, Receive receive) override;

private:
    QNetworkAccessManager& network();

    QPointer<QNetworkAccessManager> m_network;
};
