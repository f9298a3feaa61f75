#pragma once

#include "platform/net/HttpHeaders.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <vector>

// An HTTP/1.1 server on 127.0.0.1 (a free port) that serves every connection on a thread of
// its own, as threaded servers out there do: an endless body is written as fast as the client
// takes it, whatever the client's event loop is doing. Pages are added before requests come.
// Unknown paths get a 404.
class ThreadedServer {
public:
    ThreadedServer();
    ~ThreadedServer();
    ThreadedServer(const ThreadedServer&) = delete;
    ThreadedServer& operator=(const ThreadedServer&) = delete;

    // `headers` go out beside the usual ones, as a packed page names its coding.
    void addPage(const QString& path, const QByteArray& body, const HttpHeaders& headers = {});
    // Sent over and over until the client closes the connection.
    void addEndlessPage(const QString& path);

    QUrl url(const QString& path) const;
    // The paths of the requests that arrived, in order.
    QStringList requestedPaths() const;
    // Body bytes the endless pages handed to the network so far.
    qint64 endlessBytesSent() const { return m_endlessBytesSent; }
    // Connections still being served.
    int openConnections() const { return m_openConnections; }

private:
    void acceptConnections();
    void serve(int connection);
    void answer(int connection, const QString& path);
    void streamEndlessly(int connection);

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<qint64> m_endlessBytesSent = 0;
    std::atomic<int> m_openConnections = 0;
    mutable QMutex m_lock;
    QMap<QString, std::pair<QByteArray, HttpHeaders>> m_pages;
    QStringList m_endlessPages;
    QStringList m_requestedPaths;
    std::set<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
