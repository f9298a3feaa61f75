/*
 * Checks how short messages become music commands and what running such a command sends, answers
 * and logs. Recognition is tested as a pure mapping from text to an optional command. For
 * execution the fixture installs a fake player as the one MusicTool uses, so a test first sets the
 * fake's track, state or playlists, then runs a command and reads back what was sent or searched.
 * Replies follow the interface language, while log entries use the command's fixed text form.
 */
#include "tools/personal/MusicTool.h"

#include "engine/ResearchLog.h"

#include "support/FakeMusicPlayer.h"
#include "support/MappedCases.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using MusicTool::Command;
using Case = Command::Case;
using Control = MusicPlayer::Control;

namespace MusicTool {
// Reuses the log form for failure messages. It must stay in this namespace, where GoogleTest finds
// it through the type of its argument.
void PrintTo(const Command& command, std::ostream* out) {
    *out << command.toString().toStdString();
}
}

namespace {

// Installs a fake player for the length of one test and keeps a view of it. MusicTool holds the
// player outside the fixture, so SetUp and TearDown have to come in a pair.
class MusicToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto fake = std::make_unique<FakeMusicPlayer>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // tool owns the fake from then on, and this pointer only observes it.
        player = fake.get();
        MusicTool::setPlayer(std::move(fake));
    }
    // Without this the fake would stay installed after the test and could be used by a later one.
    void TearDown() override { MusicTool::setPlayer(nullptr); }

    QString run(const Command& command) { return TestTasks::wait(MusicTool::run(command, log)); }

    FakeMusicPlayer* player = nullptr;
    ResearchLog log;
    UiLanguage german{Lang::de};
};

}

TEST(MusicCommands, RecognisedCommands) {
    // A play command without a name covers both "resume" and "Spiel Musik"; any name left after
    // the lead-in words becomes the search text, so "spela låtar av ABBA!" gives "ABBA". Slips
    // such as "Spoel" and "plya" still count as the verb, but "Spielplan" is another word and
    // gives nothing.
    expectMapped<Command>(MusicTool::command, {
        {"Pause", Command{Case::pause}},
        {"stopp die Musik", Command{Case::pause}},
        {"pausa musiken", Command{Case::pause}},
        {"stop the music", Command{Case::pause}},
        {"stopp das ist ein viel zu langer satz hier", std::nullopt}, // 40 characters
        {"Nächstes Lied", Command{Case::next}},
        {"skip", Command{Case::next}},
        {"nästa låt", Command{Case::next}},
        {"skip the intro please", std::nullopt},
        {"Vorheriges Lied bitte", Command{Case::previous}},
        {"Was läuft gerade?", Command{Case::nowPlaying}},
        {"Musik weiter", Command::play()},
        {"resume", Command::play()},
        {"fortsätt", Command::play()},
        {"Spiel Musik", Command::play()},
        {"play something", Command::play()},
        {"Spiel die Playlist Sommer ab", Command::play(u"Sommer"_s)},
        {"Bitte spiel mir die Playlist Sommer", Command::play(u"Sommer"_s)},
        {"Spiel mir bitte die Playlist Sommer ab", Command::play(u"bitte die Playlist Sommer"_s)},
        {"Spoel Queen", Command::play(u"Queen"_s)},
        {"plya Queen", Command::play(u"Queen"_s)},
        {"spela låtar av ABBA!", Command::play(u"ABBA"_s)},
        {"Spielplan für morgen", std::nullopt},
    });
}

// Only a question about what plays now on the user's player is one for the player: a question
// naming another time or another place asks about a programme.
TEST(MusicCommands, NowPlayingOnlyAboutThePlayerNow) {
    expectMapped<Command>(MusicTool::command, {
        {"Was läuft gerade?", Command{Case::nowPlaying}},
        {"Welches Lied läuft gerade?", Command{Case::nowPlaying}},
        {"Hey, was läuft da gerade?", Command{Case::nowPlaying}},
        {"Was läuft?", Command{Case::nowPlaying}},
        {"What's playing?", Command{Case::nowPlaying}},
        {"what's playing right now", Command{Case::nowPlaying}},
        {"What song is this?", Command{Case::nowPlaying}},
        {"Vad spelas nu?", Command{Case::nowPlaying}},
        {"Vilken låt är det här?", Command{Case::nowPlaying}},
        {"What song is this? I love it!", Command{Case::nowPlaying}},
        {"Was läuft heute Abend im Kino?", std::nullopt},
        {"Was läuft morgen im Fernsehen?", std::nullopt},
        {"Was läuft heute Abend?", std::nullopt},
        {"Was läuft am Samstag?", std::nullopt},
        {"Was läuft um 20 Uhr?", std::nullopt},
        {"Welches Lied läuft im Radio?", std::nullopt},
        {"What's playing at the cinema tonight?", std::nullopt},
        {"What's playing on TV tomorrow?", std::nullopt},
        {"What's playing tonight?", std::nullopt},
        {"What's playing on Friday at 8 pm?", std::nullopt},
        {"Vad spelas på bio ikväll?", std::nullopt},
        {"Vad spelas på teatern i morgon?", std::nullopt},
        {"Vilken låt spelas på radion?", std::nullopt},
        {"Vad spelas i radion?", std::nullopt},
    });
}

TEST(MusicCommands, LogForms) {
    EXPECT_EQ(Command{Case::nowPlaying}.toString(), u"nowPlaying"_s);
    EXPECT_EQ(Command::play().toString(), u"play(nil)"_s);
    // Quotes and backslashes are escaped and the line break becomes the two characters \n, so a
    // name can't spread a log entry over several lines.
    EXPECT_EQ(Command::play(u"Say \"hi\"\\\nnow"_s).toString(), u"play(Optional(\"Say \\\"hi\\\"\\\\\\nnow\"))"_s);
}

TEST_F(MusicToolTest, SkippingNamesTheNewTrack) {
    player->track = MusicTrack{u"Bohemian Rhapsody"_s, u"Queen"_s};
    EXPECT_EQ(run(Command{Case::next}), u"Nächstes Lied. **Bohemian Rhapsody** – Queen"_s);
    // An empty artist must drop the dash as well, leaving only the title.
    player->track = MusicTrack{u"Intro"_s, QString()};
    EXPECT_EQ(run(Command{Case::previous}), u"Vorheriges Lied. **Intro**"_s);
    // With no track reported, the reply shrinks to the confirmation. The skip itself is still
    // sent, as the list of controls below shows.
    player->track.reset();
    EXPECT_EQ(run(Command{Case::next}), u"Nächstes Lied."_s);
    EXPECT_EQ(player->sent, (QList<Control>{Control::next, Control::previous, Control::next}));
    EXPECT_EQ(log.entries(), (QStringList{u"Musik: next"_s, u"Musik: previous"_s, u"Musik: next"_s}));
}

TEST_F(MusicToolTest, PauseAndNowPlaying) {
    EXPECT_EQ(run(Command{Case::pause}), u"Musik pausiert."_s);
    EXPECT_EQ(run(Command{Case::nowPlaying}), u"Gerade läuft nichts."_s);
    player->track = MusicTrack{u"Dancing Queen"_s, u"ABBA"_s};
    // Switches the interface language in the middle of the test: the reply turns English while the
    // log entries keep the same form.
    UiLanguage english(Lang::en);
    EXPECT_EQ(run(Command{Case::nowPlaying}), u"Now playing: **Dancing Queen** – ABBA"_s);
    // Asking again finds the same track: the player hands out copies, keeping its own.
    EXPECT_EQ(run(Command{Case::nowPlaying}), u"Now playing: **Dancing Queen** – ABBA"_s);
    // Asking what plays only reads from the player. Three questions were logged, yet pause is the
    // one control sent.
    EXPECT_EQ(player->sent, QList<Control>{Control::pause});
    EXPECT_EQ(log.entries(), (QStringList{u"Musik: pause"_s, u"Musik: nowPlaying"_s, u"Musik: nowPlaying"_s,
                                          u"Musik: nowPlaying"_s}));
}

TEST_F(MusicToolTest, ResumeOnlyWhenPausedOtherwiseRaiseThePlayer) {
    player->playerState = u"paused"_s;
    EXPECT_EQ(run(Command::play()), u"Musik läuft weiter."_s);
    // The fake does not change its state when told to play, so the next step has to set "stopped"
    // by hand.
    EXPECT_EQ(player->playerState, u"paused"_s);
    player->playerState = u"stopped"_s;
    EXPECT_EQ(run(Command::play()), u"Ich habe dein Musikprogramm geöffnet. Starte dort, was du hören möchtest."_s);
    // Only a paused player can be resumed. In the stopped state the tool brings the player's
    // window forward and asks the user to choose, instead of claiming that music plays.
    EXPECT_EQ(player->sent, (QList<Control>{Control::play, Control::raise}));
    EXPECT_EQ(log.entries(), (QStringList{u"Musik: play(nil)"_s, u"Musik: play(nil)"_s}));
}

TEST_F(MusicToolTest, PlaylistsAreSearchedWithoutDoubleQuotes) {
    player->playlists = {u"Sommerhits 2024"_s};
    // The quotes are stripped for the search, and the reply names the playlist that was found.
    // When nothing matches, it repeats the name searched for.
    EXPECT_EQ(run(Command::play(u"\"Sommer\""_s)), u"Ich spiele die Playlist „Sommerhits 2024“ in deinem Musikprogramm."_s);
    EXPECT_EQ(run(Command::play(u"Winter"_s)), u"Ich finde keine Playlist „Winter“ in deinem Musikprogramm."_s);
    EXPECT_EQ(player->searched, (QStringList{u"Sommer"_s, u"Winter"_s}));
    // The log keeps the command as it was given, quotes included, unlike the search text above.
    EXPECT_EQ(log.entries().first(), u"Musik: play(Optional(\"\\\"Sommer\\\"\"))"_s);
}

TEST_F(MusicToolTest, WithoutAPlayerNothingIsClaimed) {
    player->available = false;
    EXPECT_EQ(run(Command{Case::pause}), u"Ich finde kein laufendes Musikprogramm."_s);
    EXPECT_EQ(run(Command::play(u"Sommer"_s)), u"Ich finde kein laufendes Musikprogramm."_s);
    EXPECT_EQ(run(Command{Case::nowPlaying}), u"Gerade läuft nichts."_s);
    EXPECT_TRUE(player->sent.isEmpty());
    EXPECT_TRUE(player->searched.isEmpty());
    // Commands are logged even when no player can carry them out.
    EXPECT_EQ(log.count(), 3);
}
