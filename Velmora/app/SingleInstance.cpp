#include "app/SingleInstance.h"

#include "platform/store/FileLock.h"

#include <QDeadlineTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int retryMilliseconds = 50;

// A lock file that names no process (a kill while it was being made, a full disk) is stale
// when no one holds its lock. A fresh empty one is another start's, about to be locked.
void removeEmptyAbandoned(const QString& path) {
    constexpr qint64 freshSeconds = 2;
    const QFileInfo file(path);
    if (file.exists() && file.size() == 0
        && file.lastModified().secsTo(QDateTime::currentDateTime()) >= freshSeconds)
        FileLock::removeAbandoned(path);
}

bool listenerIsThisUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent),
      m_folder(folder),
      m_socketPath(folder + QStringLiteral("/instance")),
      m_lock(std::make_unique<QLockFile>(folder + QStringLiteral("/instance.lock"))) {
    // Only a lock whose process has gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    removeEmptyAbandoned(m_lock->fileName());
    m_primary = m_lock->tryLock(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::listen() {
    if (!m_primary)
        return false;
    // Holding the lock, any socket left here is from an app that ended without cleaning up.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return m_server->listen(m_socketPath);
}

void SingleInstance::stopListening() {
    // The connections are the server's children: those still waiting for an answer close.
    delete m_server;
    m_server = nullptr;
}

bool SingleInstance::folderIsPrivate() const {
    struct stat facts {};
    return ::stat(QFile::encodeName(m_folder).constData(), &facts) == 0 && S_ISDIR(facts.st_mode)
        && facts.st_uid == ::geteuid() && (facts.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The running app's lock goes when its process ends.
bool SingleInstance::takeLockWithin(const QDeadlineTimer& deadline) {
    while (!(m_primary = m_lock->tryLock(0)) && !deadline.hasExpired())
        QThread::msleep(retryMilliseconds);
    return m_primary;
}

SingleInstance::HandOver SingleInstance::handOver(const QString& url, int timeoutMs) {
    if (!folderIsPrivate())
        return HandOver::foreignFolder;
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running app may still be starting (its lock exists before its socket does), or
    // ending (its socket has gone before its lock).
    while (true) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (takeLockWithin(QDeadlineTimer(0)))
            return HandOver::appEnded;
        if (deadline.hasExpired())
            return HandOver::notTaken;
        QThread::msleep(retryMilliseconds);
    }
    if (!listenerIsThisUser(socket)) {
        socket.abort();
        return HandOver::foreignListener;
    }
    socket.write(url.toUtf8() + '\n');
    // Written is not taken: an app on its way out reads nothing more.
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine()
           && socket.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    const bool taken = socket.canReadLine() && socket.readLine(sizeof takenReply) == takenReply;
    socket.abort();
    if (taken)
        return HandOver::taken;
    return takeLockWithin(deadline) ? HandOver::appEnded : HandOver::notTaken;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine(maxMessageBytes + 1);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        line.chop(1);
        emit received(QString::fromUtf8(line));
        // The window may have stopped listening meanwhile, taking the socket with it.
        if (!m_server)
            return;
        socket->write(takenReply);
    }
    if (socket->bytesAvailable() > maxMessageBytes)
        socket->abort();
}
