#include "platform/store/Quarantine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {
class QuarantineTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray contents(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

// Not JSON, not UTF-8, with NUL and line-ending bytes a text copy would alter.
const QByteArray garbled = QByteArray("{\"windows\":[\x00\xff\xfe\r\n", 16) + QByteArray(200000, '\x80');
}

TEST_F(QuarantineTest, CopiesTheBytesUnderTheNewNameAndKeepsTheOriginal) {
    put(QStringLiteral("context.json"), garbled);

    const FileOutcome outcome =
        Quarantine::copyAside(path(QStringLiteral("context.json")), QStringLiteral("context.unlesbar-5.json"));

    EXPECT_EQ(outcome, FileOutcome::success());
    EXPECT_EQ(contents(QStringLiteral("context.unlesbar-5.json")), garbled);
    EXPECT_EQ(contents(QStringLiteral("context.json")), garbled);
}

TEST_F(QuarantineTest, RefusesToOverwriteAnEarlierCopy) {
    put(QStringLiteral("context.json"), garbled);
    put(QStringLiteral("context.unlesbar-5.json"), "earlier copy");

    const FileOutcome outcome =
        Quarantine::copyAside(path(QStringLiteral("context.json")), QStringLiteral("context.unlesbar-5.json"));

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(contents(QStringLiteral("context.unlesbar-5.json")), "earlier copy");
}

TEST_F(QuarantineTest, FailsWithoutLeavingAFileWhenTheSourceCannotBeRead) {
    const FileOutcome outcome =
        Quarantine::copyAside(path(QStringLiteral("absent.json")), QStringLiteral("absent.unlesbar-1.json"));

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("absent.unlesbar-1.json"))));
}

TEST_F(QuarantineTest, RejectsANameThatLeavesTheFolder) {
    put(QStringLiteral("chats.json"), garbled);

    EXPECT_FALSE(Quarantine::copyAside(path(QStringLiteral("chats.json")), QStringLiteral("../chats.json")).ok);
    EXPECT_FALSE(Quarantine::copyAside(path(QStringLiteral("chats.json")), QString()).ok);
}

TEST(QuarantineName, UsesWholeUnixSecondsWithTheFractionCutOff) {
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1718000000999, QTimeZone(3600));

    EXPECT_EQ(Quarantine::unreadableName(QStringLiteral("context"), moment),
              QStringLiteral("context.unlesbar-1718000000.json"));
    EXPECT_EQ(Quarantine::unreadableName(QStringLiteral("chats"), QDateTime::fromSecsSinceEpoch(7, Qt::UTC)),
              QStringLiteral("chats.unlesbar-7.json"));
}
