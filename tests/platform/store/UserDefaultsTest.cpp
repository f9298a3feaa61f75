#include "platform/store/UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString settingsFile(const QTemporaryDir& dir, const QByteArray& contents) {
    const QString path = dir.filePath(QStringLiteral("Velmora.conf"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return path;
}
}

TEST(UserDefaults, LivesInTheUsersConfigFolder) {
    EXPECT_EQ(UserDefaults::defaultFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora/Velmora.conf"));
}

TEST(UserDefaults, ASwitchIsFalseOnlyForAStoredBooleanFalse) {
    QTemporaryDir dir;
    const auto settings = UserDefaults::open(settingsFile(dir,
        "[General]\non=true\noff=false\nyes=yes\none=1\nzero=0\nupper=FALSE\nempty=\nlist=false, false\n"));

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
    QTemporaryDir dir;
    const QString path = settingsFile(dir, {});
    const auto settings = UserDefaults::open(path);

    UserDefaults::write(*settings, QStringLiteral("useWeb"), false);

    EXPECT_FALSE(UserDefaults::switchValue(*settings, QStringLiteral("useWeb")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("useWeb=false"));
}
