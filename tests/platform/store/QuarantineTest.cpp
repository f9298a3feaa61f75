/*
 * Checks the copy that sets an unreadable file aside under a new name, and the name made for it.
 * Each copy test works in a scratch folder of its own, passes the source as a full path and the
 * target as a bare name, and then judges both the returned FileOutcome and what lies on disk. The
 * name tests touch no files.
 */
#include "platform/store/Quarantine.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {
// Not JSON, not UTF-8, with NUL and line-ending bytes a text copy would alter.
const QByteArray garbled = QByteArray("{\"windows\":[\x00\xff\xfe\r\n", 16) + QByteArray(200000, '\x80');
}

TEST(Quarantine, CopiesTheBytesUnderTheNewNameAndKeepsTheOriginal) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("context.json"), garbled);

    const FileOutcome outcome =
        Quarantine::copyAside(folder.path(QStringLiteral("context.json")), QStringLiteral("context.unlesbar-5.json"));

    EXPECT_EQ(outcome, FileOutcome::success());
    EXPECT_EQ(folder.read(QStringLiteral("context.unlesbar-5.json")), garbled);
    EXPECT_EQ(folder.read(QStringLiteral("context.json")), garbled);
}

TEST(Quarantine, RefusesToOverwriteAnEarlierCopy) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("context.json"), garbled);
    // The earlier copy differs from the source, so an overwrite would show in its bytes even if
    // the outcome reported a failure.
    folder.write(QStringLiteral("context.unlesbar-5.json"), "earlier copy");

    const FileOutcome outcome =
        Quarantine::copyAside(folder.path(QStringLiteral("context.json")), QStringLiteral("context.unlesbar-5.json"));

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("context.unlesbar-5.json")), "earlier copy");
}

TEST(Quarantine, FailsWithoutLeavingAFileWhenTheSourceCannotBeRead) {
    const ScratchFolder folder;
    const FileOutcome outcome =
        Quarantine::copyAside(folder.path(QStringLiteral("absent.json")), QStringLiteral("absent.unlesbar-1.json"));

    EXPECT_FALSE(outcome.ok);
    // A target created before the source was opened would stay behind here as an empty file.
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("absent.unlesbar-1.json"))));
}

TEST(Quarantine, RejectsANameThatLeavesTheFolder) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("chats.json"), garbled);

    // The name must stay within the source's folder: this one would resolve to its parent. An
    // empty name is refused as well.
    EXPECT_FALSE(Quarantine::copyAside(folder.path(QStringLiteral("chats.json")), QStringLiteral("../chats.json")).ok);
    EXPECT_FALSE(Quarantine::copyAside(folder.path(QStringLiteral("chats.json")), QString()).ok);
}

TEST(QuarantineName, UsesWholeUnixSecondsWithTheFractionCutOff) {
    // 999 ms past the second: rounding would give 1718000001, cutting gives 1718000000. The
    // one-hour offset does not enter the number, since Unix seconds count from UTC.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1718000000999, QTimeZone(3600));

    EXPECT_EQ(Quarantine::unreadableName(QStringLiteral("context"), moment),
              QStringLiteral("context.unlesbar-1718000000.json"));
    EXPECT_EQ(Quarantine::unreadableName(QStringLiteral("chats"), QDateTime::fromSecsSinceEpoch(7, Qt::UTC)),
              QStringLiteral("chats.unlesbar-7.json"));
}
