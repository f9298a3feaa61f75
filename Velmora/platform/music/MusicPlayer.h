#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

struct MusicTrack {
    QString title;
    QString artist; // empty when the player names none

    bool operator==(const MusicTrack&) const = default;
};

// The user's media player as the music tool drives it. Every call reaches the player
// anew; failures come back as false or nothing, never as exceptions.
class MusicPlayer {
public:
    enum class Control { play, pause, next, previous, raise };

    virtual ~MusicPlayer() = default;

    // Whether a player is running at all.
    virtual QCoro::Task<bool> isAvailable() = 0;
    virtual QCoro::Task<bool> send(Control control) = 0;
    // "playing", "paused" or "stopped".
    virtual QCoro::Task<std::optional<QString>> state() = 0;
    virtual QCoro::Task<std::optional<MusicTrack>> currentTrack() = 0;
    // Starts the first of the user's playlists whose name contains the text, ignoring
    // case, and gives its name.
    virtual QCoro::Task<std::optional<QString>> playPlaylist(QString nameContains) = 0;
};
