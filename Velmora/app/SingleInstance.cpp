#include "app/SingleInstance.h"

#include "platform/net/LocalLineConnection.h"
#include "platform/net/LocalLineListener.h"
#include "platform/net/NetworkModule.h"
#include "platform/process/ModuleLoader.h"
#include "platform/store/FileLock.h"

#include <QDeadlineTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>
#include <cstring>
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

bool listenerIsThisUser(const LocalLineConnection& connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(connection.descriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}

// Made by the network module; null without it.
template <typename Part>
std::unique_ptr<Part> fromNetworkModule(const char* factory) {
    return std::unique_ptr<Part>(ModuleLoader::make<Part>(QString::fromLatin1(NetworkModule::name), factory));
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
    if (!m_listener)
        m_listener = fromNetworkModule<LocalLineListener>("velmoraLocalLineListener");
    // Holding the lock, any socket left here is from an app that ended without cleaning up:
    // the listener takes its place.
    return m_listener && m_listener->listen(m_socketPath, maxMessageBytes, [this](const QByteArray& line) {
        emit received(QString::fromUtf8(line));
        return QByteArray(takenReply);
    });
}

void SingleInstance::stopListening() {
    // Connections still waiting for an answer close without one.
    if (m_listener)
        m_listener->stop();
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
    const std::unique_ptr<LocalLineConnection> connection =
        fromNetworkModule<LocalLineConnection>("velmoraLocalLineConnection");
    if (!connection)
        return takeLockWithin(QDeadlineTimer(0)) ? HandOver::appEnded : HandOver::moduleMissing;
    const QDeadlineTimer deadline(timeoutMs);
    // The running app may still be starting (its lock exists before its socket does), or
    // ending (its socket has gone before its lock).
    while (true) {
        if (connection->connectTo(m_socketPath, int(deadline.remainingTime())))
            break;
        if (takeLockWithin(QDeadlineTimer(0)))
            return HandOver::appEnded;
        if (deadline.hasExpired())
            return HandOver::notTaken;
        QThread::msleep(retryMilliseconds);
    }
    if (!listenerIsThisUser(*connection)) {
        connection->abort();
        return HandOver::foreignListener;
    }
    connection->writeLine(url.toUtf8());
    // Written is not taken: an app on its way out reads nothing more.
    const bool taken =
        connection->readLine(qsizetype(std::strlen(takenReply)), int(deadline.remainingTime())) == takenReply;
    connection->abort();
    if (taken)
        return HandOver::taken;
    return takeLockWithin(deadline) ? HandOver::appEnded : HandOver::notTaken;
}
