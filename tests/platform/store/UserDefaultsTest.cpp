#include "platform/store/UserDefaults.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

TEST(UserDefaults, LivesInTheUsersConfigFolder) {
    EXPECT_EQ(UserDefaults::defaultFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora/Velmora.conf"));
}

TEST(UserDefaults, ASwitchIsFalseOnlyForAStoredBooleanFalse) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("Velmora.conf"),
        "[General]\non=true\noff=false\nyes=yes\none=1\nzero=0\nupper=FALSE\nempty=\nlist=false, false\n");
    const auto settings = UserDefaults::open(folder.path(QStringLiteral("Velmora.conf")));

    struct Case {
        const char* key;
        bool expected;
    };
    const Case cases[] = {
        {"on", true}, {"off", false}, {"yes", true}, {"one", true}, {"zero", true},
        {"upper", true}, {"empty", true}, {"list", true}, {"absent", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserDefaults::switchValue(*settings, QString::fromLatin1(c.key)), c.expected) << c.key;
}

TEST(UserDefaults, WritesReachTheFileAtOnce) {
    const ScratchFolder folder;
    const auto settings = UserDefaults::open(folder.path(QStringLiteral("Velmora.conf")));

    UserDefaults::write(*settings, QStringLiteral("useWeb"), false);

    EXPECT_FALSE(UserDefaults::switchValue(*settings, QStringLiteral("useWeb")));
    EXPECT_TRUE(folder.read(QStringLiteral("Velmora.conf")).contains("useWeb=false"));
}
