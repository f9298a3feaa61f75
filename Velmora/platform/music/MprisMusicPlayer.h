#pragma once

#include "platform/music/MusicPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariant>

// Media players on the session bus that speak MPRIS 2. Of several, the one playing is
// driven, else one paused, else the first by bus name.
class MprisMusicPlayer final : public MusicPlayer {
public:
    explicit MprisMusicPlayer(QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<bool> send(Control control) override;
    QCoro::Task<std::optional<QString>> state() override;
    QCoro::Task<std::optional<MusicTrack>> currentTrack() override;
    QCoro::Task<std::optional<QString>> playPlaylist(QString nameContains) override;

private:
    QCoro::Task<QDBusMessage> call(QDBusMessage message);
    QCoro::Task<std::optional<QVariant>> property(QString service, QString interface, QString name);
    QCoro::Task<std::optional<QString>> player();
    // A property of the player interface of the chosen player.
    QCoro::Task<std::optional<QVariant>> playerProperty(QString name);

    QDBusConnection m_bus;
};
