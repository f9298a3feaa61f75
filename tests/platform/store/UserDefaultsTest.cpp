#include "platform/store/UserDefaults.h"
#include "support/ScratchFolder.h"

#include <QFile>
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

// The settings hold the user's own instructions.
TEST(UserDefaults, FileAndFolderAreTheOwnersAlone) {
    const ScratchFolder folder;
    const QString path = folder.path(QStringLiteral("config/Velmora/Velmora.conf"));
    UserDefaults::write(*UserDefaults::open(path), QStringLiteral("instructions"), QStringLiteral("Antworte kurz."));
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("config/Velmora"))) & 0x0777,
              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto reopened = UserDefaults::open(path);
    UserDefaults::write(*reopened, QStringLiteral("instructions"), QStringLiteral("Antworte lang."));
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(reopened->value(QStringLiteral("instructions")).toString(), QStringLiteral("Antworte lang."));
}
