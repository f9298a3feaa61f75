#pragma once

#include "platform/music/MusicPlayer.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ResearchLog;

// Pause, skip, ask what is playing, resume or start a playlist of the user's media player
// from a chat message, with one short answer line.
namespace MusicTool {

struct Command {
    enum class Case { play, pause, next, previous, nowPlaying };

    Case which = Case::play;
    std::optional<QString> query; // only for play; none means resume

    static Command play(std::optional<QString> query = std::nullopt) { return {Case::play, std::move(query)}; }
    // The log form: "pause", "play(nil)", "play(Optional(\"Sommer\"))".
    QString toString() const;
    bool operator==(const Command&) const = default;
};

// The player every command drives; replaceable for tests (nullptr restores it).
MusicPlayer& player();
void setPlayer(std::unique_ptr<MusicPlayer> replacement);

std::optional<Command> command(const QString& text);
QCoro::Task<QString> run(Command command, ResearchLog& log);
// "**<track>**" or "**<track>** – <artist>", or nothing when no track is known.
QCoro::Task<std::optional<QString>> nowText();

}
