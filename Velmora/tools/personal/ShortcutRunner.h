#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

// Starts the user's own automations: executable files in one folder (by default
// ~/.local/share/Velmora/shortcuts), chosen by a name from that folder's listing. The
// program path always comes from the listing, never from the requested name, and the
// program gets no arguments, so nothing a message says reaches a command line.
class ShortcutRunner {
public:
    enum class Outcome { started, notFound, failed };

    // Programs it starts belong to `owner` (by default the application) and end with it.
    explicit ShortcutRunner(QString folder = defaultFolder(),
                            std::chrono::milliseconds timeout = std::chrono::minutes(2), QObject* owner = nullptr);

    static QString defaultFolder();
    QString folder() const { return m_folder; }

    // The listed executable whose name, with or without its extension, equals the
    // requested one ignoring case; nothing for names that could point elsewhere.
    std::optional<QString> executable(const QString& name) const;
    // Starts it without waiting for it to end; it is killed once the time-out has passed.
    QCoro::Task<Outcome> start(QString name) const;

private:
    QString m_folder;
    std::chrono::milliseconds m_timeout;
    QObject* m_owner;
};
