/*
 * Serves lines from the event loop: accept gives each connection its own handler, which passes
 * complete lines to m_answer and writes back what that returns. The sockets are children of the
 * server, so resetting m_server in stop ends them too.
 */
#include "platform/net/QtLocalLineListener.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

QtLocalLineListener::QtLocalLineListener() = default;

QtLocalLineListener::~QtLocalLineListener() = default;

bool QtLocalLineListener::listen(const QString& path, qsizetype maxLineBytes, Answer answer) {
    stop();
    m_maxLineBytes = maxLineBytes;
    m_answer = std::move(answer);
    // A socket file left behind by a crashed process would otherwise make listen fail.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    // Takes effect only when set before listening.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { accept(); });
    return m_server->listen(path);
}

void QtLocalLineListener::stop() {
    m_server.reset();
}

void QtLocalLineListener::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void QtLocalLineListener::readFrom(QLocalSocket* socket) {
    // The answer may stop the listener, and the socket goes with it.
    const QPointer<QLocalSocket> open(socket);
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(m_maxLineBytes + 1);
        // No '\n' within the limit means the line is too long: with a limit of 10, ten bytes and
        // '\n' pass, eleven do not.
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        line.chop(1);
        const QByteArray reply = m_answer(line);
        if (!open)
            return;
        if (!reply.isEmpty())
            socket->write(reply);
    }
    // What is left is an unfinished line, cut off here so that it cannot grow without end.
    if (socket->bytesAvailable() > m_maxLineBytes)
        socket->abort();
}

extern "C" Q_DECL_EXPORT LocalLineListener* velmoraLocalLineListener() {
    return new QtLocalLineListener;
}
