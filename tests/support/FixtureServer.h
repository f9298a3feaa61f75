#pragma once

#include "support/FixtureRequest.h"
#include "support/FixtureRoute.h"

#include <QList>
#include <QTcpServer>
#include <QUrl>
#include <vector>

class QTcpSocket;

// An HTTP/1.1 server on 127.0.0.1 (a free port) that answers from a route table, one
// request per connection, and records what it received. Unknown paths get a 404.
class FixtureServer : public QObject {
    Q_OBJECT
public:
    FixtureServer();

    // Routes are tried in the order they were added; the first match answers.
    void addRoute(FixtureRoute route);
    // A URL on this server, e.g. url("/search?q=x").
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    quint16 port() const;
    QList<FixtureRequest> received() const;
    // Body bytes handed to the sockets so far (endless bodies included).
    qint64 bodyBytesSent() const;

    // The contents of a file under tests/fixtures/.
    static QByteArray fixtureFile(const QString& relativePath);

private:
    void acceptConnections();
    void serve(QTcpSocket* socket, const QByteArray& head);
    void respond(QTcpSocket* socket, const FixtureRoute& route);
    void streamEndlessly(QTcpSocket* socket, const FixtureRoute& route);
    FixtureRoute routeFor(const FixtureRequest& request) const;

    QTcpServer m_server;
    std::vector<FixtureRoute> m_routes;
    QList<FixtureRequest> m_received;
    qint64 m_bodyBytesSent = 0;
};
