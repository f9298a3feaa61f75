/*
 * Talks to a local socket by blocking waits, which need no event loop. A written line is only
 * queued in the socket, so a request is writeLine followed by readLine.
 */
#include "platform/net/QtLocalLineConnection.h"

#include <QDeadlineTimer>

bool QtLocalLineConnection::connectTo(const QString& path, int timeoutMs) {
    m_socket.connectToServer(path);
    return m_socket.waitForConnected(timeoutMs);
}

qintptr QtLocalLineConnection::descriptor() const {
    return m_socket.socketDescriptor();
}

void QtLocalLineConnection::writeLine(const QByteArray& line) {
    m_socket.write(line + '\n');
}

QByteArray QtLocalLineConnection::readLine(qsizetype maxBytes, int timeoutMs) {
    // Shared by all waits: if part of a line takes 300 of 1000 ms, the next wait gets 700.
    const QDeadlineTimer deadline(timeoutMs);
    // Waiting for the answer also sends what was written.
    while (m_socket.state() == QLocalSocket::ConnectedState && !m_socket.canReadLine()
           && m_socket.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    // The extra byte lets a line of exactly maxBytes bytes keep its '\n'.
    return m_socket.canReadLine() ? m_socket.readLine(maxBytes + 1) : QByteArray();
}

void QtLocalLineConnection::abort() {
    m_socket.abort();
}

extern "C" Q_DECL_EXPORT LocalLineConnection* velmoraLocalLineConnection() {
    return new QtLocalLineConnection;
}
