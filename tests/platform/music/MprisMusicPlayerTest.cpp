#include "platform/music/MprisMusicPlayer.h"

#include "support/TestTasks.h"

#include <gtest/gtest.h>

// Without a bus (or with no player on it) every request fails quietly.
TEST(MprisMusicPlayer, WithoutABusNoPlayerIsAvailable) {
    MprisMusicPlayer player(QDBusConnection(QStringLiteral("velmora-no-bus")));
    EXPECT_FALSE(TestTasks::wait(player.isAvailable()));
    EXPECT_FALSE(TestTasks::wait(player.send(MusicPlayer::Control::pause)));
    EXPECT_EQ(TestTasks::wait(player.state()), std::nullopt);
    EXPECT_EQ(TestTasks::wait(player.currentTrack()), std::nullopt);
    EXPECT_EQ(TestTasks::wait(player.playPlaylist(QStringLiteral("Sommer"))), std::nullopt);
}
