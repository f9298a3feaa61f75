#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
constexpr QFile::Permissions ownerFolder = ownerReadWrite | QFile::ExeOwner | QFile::ExeUser;

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
}

TEST_F(AtomicFileTest, WritesIntoThePrivateDataFolderOwnerOnly) {
    DataFolder::overridePaths(path(QStringLiteral("data")), {});
    const QString file = DataFolder::filePath(QStringLiteral("context.json"));

    EXPECT_EQ(AtomicFile::write(file, "{}"), FileOutcome::success());

    EXPECT_EQ(contents(file), "{}");
    EXPECT_EQ(QFile::permissions(file), ownerReadWrite);
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("data"))), ownerFolder);
    DataFolder::overridePaths({}, {});
}

TEST_F(AtomicFileTest, ReplacingAWorldReadableFileNarrowsItsPermissions) {
    put(QStringLiteral("chats.json"), "old");
    QFile::setPermissions(path(QStringLiteral("chats.json")), ownerReadWrite | QFile::ReadGroup | QFile::ReadOther);

    ASSERT_TRUE(AtomicFile::write(path(QStringLiteral("chats.json")), "new").ok);

    EXPECT_EQ(contents(path(QStringLiteral("chats.json"))), "new");
    EXPECT_EQ(QFile::permissions(path(QStringLiteral("chats.json"))), ownerReadWrite);
}

TEST_F(AtomicFileTest, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    // Tests run as root, which may write into read-only folders; a path below a regular
    // file cannot be written by anyone.
    put(QStringLiteral("plain"), "keep me");
    const QString impossible = path(QStringLiteral("plain/x.json"));

    const FileOutcome outcome = AtomicFile::write(impossible, "{}");

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(contents(path(QStringLiteral("plain"))), "keep me");
    EXPECT_FALSE(QFile::exists(impossible));
}

TEST_F(AtomicFileTest, ReadTellsMissingFromUnreadable) {
    put(QStringLiteral("small"), "12345");
    put(QStringLiteral("big"), QByteArray(11, 'x'));

    EXPECT_EQ(AtomicFile::read(path(QStringLiteral("small")), 10),
              (FileRead{ReadStatus::read, "12345", {}}));
    EXPECT_EQ(AtomicFile::read(path(QStringLiteral("absent"))).status, ReadStatus::missing);

    for (const QString& unreadable : {path(QStringLiteral("big")), dir.path()}) {
        const FileRead result = AtomicFile::read(unreadable, 10);
        EXPECT_EQ(result.status, ReadStatus::failed) << unreadable.toStdString();
        EXPECT_TRUE(result.bytes.isEmpty());
        EXPECT_FALSE(result.error.isEmpty());
    }
}
