/*
 * Serves HTTP on the loopback address from its own threads, so answers do not depend on the test's
 * event loop. One thread accepts connections and starts another for each, which reads one request,
 * answers it and closes. The lock guards the pages, the recorded paths and the set of open
 * connections. The destructor raises the stop flag, shuts the sockets to wake blocked threads, and
 * then joins them.
 */
#include "support/ThreadedServer.h"

#include <QMutexLocker>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kPieceSize = 64 * 1024;

bool sendAll(int connection, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to a
        // connection the client has closed would raise SIGPIPE and end the test process.
        const ssize_t written = ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent += written;
    }
    return true;
}

// The request line's path, once the head has arrived; empty when the client went away.
QString requestedPath(int connection) {
    QByteArray head;
    char buffer[4096];
    while (!head.contains("\r\n\r\n")) {
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return {};
        head.append(buffer, received);
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    // "GET /a HTTP/1.1" splits into three parts and gives "/a", with any query string kept. Other
    // shapes give an empty path, and answer() then sends nothing.
    return requestLine.size() == 3 ? QString::fromLatin1(requestLine.at(1)) : QString();
}

QByteArray statusHead(int status, std::optional<qsizetype> length, const HttpHeaders& headers = {}) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Threaded\r\nConnection: close\r\n";
    head += "Content-Type: text/html; charset=utf-8\r\n";
    // Without a length the client reads until the connection closes, which is what an endless page
    // needs.
    if (length)
        head += "Content-Length: " + QByteArray::number(*length) + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    return head + "\r\n";
}

}

ThreadedServer::ThreadedServer() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at 0, so the kernel picks a free one and getsockname tells which.
    const bool listening = m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) == 0
        && ::listen(m_listener, 64) == 0
        && ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    EXPECT_TRUE(listening) << "the threaded server cannot listen";
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
}

ThreadedServer::~ThreadedServer() {
    // Set before any socket is shut, so that a woken thread finds the flag and leaves its loop.
    m_stopping = true;
    // Wakes the acceptor and every connection's thread from a blocking call.
    ::shutdown(m_listener, SHUT_RDWR);
    {
        // Released before the joins, because serve() needs this lock to finish.
        const QMutexLocker locker(&m_lock);
        for (const int connection : m_connections)
            ::shutdown(connection, SHUT_RDWR);
    }
    // Only the acceptor adds to m_threads, so it must have ended before the list is walked.
    m_acceptor.join();
    for (std::thread& thread : m_threads)
        thread.join();
    ::close(m_listener);
}

void ThreadedServer::addPage(const QString& path, const QByteArray& body, const HttpHeaders& headers) {
    const QMutexLocker locker(&m_lock);
    m_pages.insert(path, {body, headers});
}

void ThreadedServer::addEndlessPage(const QString& path) {
    const QMutexLocker locker(&m_lock);
    m_endlessPages.append(path);
}

QUrl ThreadedServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(m_port) + path);
}

QStringList ThreadedServer::requestedPaths() const {
    const QMutexLocker locker(&m_lock);
    return m_requestedPaths;
}

void ThreadedServer::acceptConnections() {
    while (!m_stopping) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        const QMutexLocker locker(&m_lock);
        // Checked again under the lock: a connection is either registered before the destructor
        // walks the set, and shut down there, or it sees the flag here and is closed at once.
        if (m_stopping) {
            ::close(connection);
            break;
        }
        m_connections.insert(connection);
        ++m_openConnections;
        m_threads.emplace_back([this, connection] { serve(connection); });
    }
}

void ThreadedServer::serve(int connection) {
    answer(connection, requestedPath(connection));
    {
        const QMutexLocker locker(&m_lock);
        // Taken out before the close, since the kernel may give the number to another socket,
        // which the destructor would then shut by mistake.
        m_connections.erase(connection);
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
    --m_openConnections;
}

void ThreadedServer::answer(int connection, const QString& path) {
    if (path.isEmpty())
        return;
    std::optional<std::pair<QByteArray, HttpHeaders>> page;
    bool endless = false;
    {
        // Held only to record the path and copy the page, so a slow client does not block the
        // other threads. A path registered both ways is served as endless.
        const QMutexLocker locker(&m_lock);
        m_requestedPaths.append(path);
        endless = m_endlessPages.contains(path);
        if (m_pages.contains(path))
            page = m_pages.value(path);
    }
    if (endless) {
        streamEndlessly(connection);
        return;
    }
    if (!page) {
        const QByteArray missing = "no page " + path.toUtf8();
        sendAll(connection, statusHead(404, missing.size()) + missing);
        return;
    }
    const auto& [body, headers] = *page;
    sendAll(connection, statusHead(200, body.size(), headers) + body);
}

void ThreadedServer::streamEndlessly(int connection) {
    // The two tags take 7 bytes, so the paragraph is 65,536 bytes long and the newline makes it
    // 65,537.
    const QByteArray piece = QByteArray("<p>") + QByteArray(kPieceSize - 7, 'x') + "</p>\n";
    if (!sendAll(connection, statusHead(200, std::nullopt)))
        return;
    // Ends when the server stops or the client goes away; only pieces sent whole are counted.
    while (!m_stopping && sendAll(connection, piece))
        m_endlessBytesSent += piece.size();
}
