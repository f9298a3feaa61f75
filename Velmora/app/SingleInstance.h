#pragma once

#include <QObject>
#include <QString>
#include <memory>

class LocalLineListener;
class QDeadlineTimer;
class QLockFile;

// One running app per user. The first start holds a lock and listens on a local socket in
// the user's private runtime folder, where no other user can reach it; a later start hands
// its URL (or just a wish to see the window) over and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Takes the lock in the folder when no running app holds it.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    bool isPrimary() const { return m_primary; }
    QString socketPath() const { return m_socketPath; }
    // The first start: accepts hand-overs from later starts; false when the socket cannot
    // be opened or the network module is missing.
    bool listen();
    // The app is ending: later starts are turned away at once (and take over once this
    // process has gone) instead of handing a request to a window that will not show it.
    void stopListening();
    // How a hand-over ended. Only a request the running app answered for is taken. Nothing
    // is handed to a socket another user could have put in place: in a folder of another
    // owner or one others may write to, or with a listener running as another user.
    // `appEnded`: the running app ended without taking it, and this start now holds the
    // lock as the first. `moduleMissing`: without the network module nothing can be handed.
    enum class HandOver { taken, notTaken, appEnded, foreignFolder, foreignListener, moduleMissing };
    // A later start: gives the URL (empty to only bring the window forward) to the running
    // app and waits for its answer.
    HandOver handOver(const QString& url, int timeoutMs = 5000);

    // A longer message is no request of ours (a URL, or a service request with up to 1 MiB
    // of text); its sender is cut off.
    static constexpr qsizetype maxMessageBytes = 8 * 1024 * 1024;
    // The running app's answer to each line it took.
    static constexpr char takenReply[] = "taken\n";

signals:
    // A later start sent this line: a URL, a service request, or empty when it only wants
    // the window shown.
    void received(const QString& message);

private:
    bool folderIsPrivate() const;
    bool takeLockWithin(const QDeadlineTimer& deadline);

    QString m_folder;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    bool m_primary = false;
    std::unique_ptr<LocalLineListener> m_listener;
};
