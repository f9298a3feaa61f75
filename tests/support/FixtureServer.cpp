/*
 * Answers HTTP requests from the event loop of the thread the server lives in, so that loop has to
 * run while a test waits for an answer. Bytes are collected for each socket until the blank line
 * that ends the head; the request is then parsed, recorded and matched to a route, and the answer
 * is written after the route's delay. An ordinary answer closes the connection, while an endless
 * one goes on until the client has gone.
 */
#include "support/FixtureServer.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qsizetype kPieceSize = 16 * 1024;
constexpr qsizetype kTricklePieceSize = 16;

std::optional<FixtureRequest> parseHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    // Splitting at LF leaves a CR at the end of the line, which trimmed() drops. Three parts are
    // expected, as in "GET /search?q=x HTTP/1.1".
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return std::nullopt;
    const QByteArray target = requestLine.at(1);
    // Only the first "?" divides the target: "/search?q=a?b" gives the path "/search" and the
    // query "q=a?b".
    const qsizetype queryStart = target.indexOf('?');
    const bool hasQuery = queryStart >= 0;
    FixtureRequest request{
        .method = QString::fromLatin1(requestLine.at(0)),
        .path = QString::fromLatin1(hasQuery ? target.left(queryStart) : target),
        .query = hasQuery ? QString::fromLatin1(target.mid(queryStart + 1)) : QString(),
    };
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

bool carriesQuery(const FixtureRequest& request, const FixtureRoute& route) {
    const QUrlQuery query(request.query);
    return std::all_of(route.query.begin(), route.query.end(), [&query](const auto& item) {
        // A missing item and an empty one both read as an empty value, so presence is checked
        // separately.
        return query.hasQueryItem(item.first)
            && query.queryItemValue(item.first, QUrl::FullyDecoded) == item.second;
    });
}

QByteArray statusHead(const FixtureRoute& route) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Fixture\r\n";
    head += "Connection: close\r\n";
    // An endless body has no length to state; the closing of the connection is what ends it for
    // the client.
    if (!route.endlessBody)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (!route.redirectTo.isEmpty())
        head += "Location: " + route.redirectTo.toUtf8() + "\r\n";
    for (const auto& [name, value] : route.headers)
        head += name + ": " + value + "\r\n";
    return head + "\r\n";
}

}

FixtureServer::FixtureServer() {
    // Port 0 lets the system choose a free port, which port() and url() then report.
    const bool listening = m_server.listen(QHostAddress::LocalHost, 0);
    EXPECT_TRUE(listening) << m_server.errorString().toStdString();
    connect(&m_server, &QTcpServer::newConnection, this, &FixtureServer::acceptConnections);
}

void FixtureServer::addRoute(FixtureRoute route) {
    m_routes.push_back(std::move(route));
}

QUrl FixtureServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

quint16 FixtureServer::port() const {
    return m_server.serverPort();
}

QList<FixtureRequest> FixtureServer::received() const {
    return m_received;
}

qint64 FixtureServer::bodyBytesSent() const {
    return m_bodyBytesSent;
}

QByteArray FixtureServer::fixtureFile(const QString& relativePath) {
    QFile file(TestEnvironment::fixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << relativePath.toStdString();
    return file.readAll();
}

void FixtureServer::acceptConnections() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Deleting the socket also ends the timers and connections that have it as their context.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The head may arrive in several pieces, so the buffer has to outlive one call of the
        // slot; the lambda's copy of the pointer keeps it for as long as the connection exists.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            if (buffer->contains("\r\n\r\n"))
                return;  // the request was already served; a body is ignored
            *buffer += socket->readAll();
            if (const qsizetype end = buffer->indexOf("\r\n\r\n"); end >= 0)
                serve(socket, buffer->left(end));
        });
    }
}

void FixtureServer::serve(QTcpSocket* socket, const QByteArray& head) {
    const std::optional<FixtureRequest> request = parseHead(head);
    if (!request) {
        socket->disconnectFromHost();
        return;
    }
    m_received.append(*request);
    const FixtureRoute route = routeFor(*request);
    // With the socket as context, respond is not called if the socket is deleted during the delay.
    // The route is captured by value because this local copy is gone by then.
    QTimer::singleShot(route.delay, socket, [this, socket, route] { respond(socket, route); });
}

void FixtureServer::respond(QTcpSocket* socket, const FixtureRoute& route) {
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;  // the client gave up while the answer was delayed
    socket->write(statusHead(route));
    if (route.endlessBody) {
        streamEndlessly(socket, route);
        return;
    }
    socket->write(route.body);
    m_bodyBytesSent += route.body.size();
    // Qt closes the connection only after the queued bytes have been written, so the body is not
    // cut off here.
    socket->disconnectFromHost();
}

void FixtureServer::streamEndlessly(QTcpSocket* socket, const FixtureRoute& route) {
    const bool trickles = route.pieceInterval.count() > 0;
    const QByteArray piece = route.body.isEmpty()
        ? QByteArray(trickles ? kTricklePieceSize : kPieceSize, 'x')
        : route.body;
    const auto sendPiece = [this, socket, piece] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        socket->write(piece);
        // Counts bytes when they are queued, which may be before the client has received them.
        m_bodyBytesSent += piece.size();
    };
    if (trickles) {
        // As a child of the socket, the timer stops when the socket is deleted.
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, sendPiece);
        timer->start(route.pieceInterval);
        return;
    }
    // Keeps a few pieces queued, so the server never holds more than that in memory.
    const auto refill = [socket, sendPiece] {
        // The bound is 4 * 16384 = 65536 bytes. The filler reaches it after four pieces, whereas a
        // short route body is repeated until as many bytes are waiting.
        while (socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() < 4 * kPieceSize)
            sendPiece();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    // The first call fills the queue; after that, bytesWritten calls refill each time some of it
    // has left.
    refill();
}

FixtureRoute FixtureServer::routeFor(const FixtureRequest& request) const {
    for (const FixtureRoute& route : m_routes) {
        if (route.path == request.path && carriesQuery(request, route))
            return route;
    }
    return FixtureRoute{.status = 404, .body = "no route for " + request.path.toUtf8()};
}
