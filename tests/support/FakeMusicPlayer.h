#pragma once

#include "platform/music/MusicPlayer.h"

#include <QList>
#include <QString>
#include <QStringList>

// A player whose state the test sets; it records what it was told to do.
class FakeMusicPlayer final : public MusicPlayer {
public:
    bool available = true;
    std::optional<QString> playerState;
    std::optional<MusicTrack> track;
    QStringList playlists;
    QList<MusicPlayer::Control> sent;
    QStringList searched;

    QCoro::Task<bool> isAvailable() override { co_return available; }
    QCoro::Task<bool> send(MusicPlayer::Control control) override {
        sent.append(control);
        co_return available;
    }
    // Copies: QCoro moves an lvalue given to co_return, which would empty the members.
    QCoro::Task<std::optional<QString>> state() override {
        const std::optional<QString> copy = playerState;
        co_return copy;
    }
    QCoro::Task<std::optional<MusicTrack>> currentTrack() override {
        const std::optional<MusicTrack> copy = track;
        co_return copy;
    }
    QCoro::Task<std::optional<QString>> playPlaylist(QString nameContains) override {
        searched.append(nameContains);
        for (const QString& name : playlists)
            if (name.contains(nameContains, Qt::CaseInsensitive))
                co_return std::optional<QString>(name);
        co_return std::nullopt;
    }
};
