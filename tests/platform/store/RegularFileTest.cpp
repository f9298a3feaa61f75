/*
 * Checks that reading by path yields bytes only for regular files, directly or through a link, and
 * tells a missing path from one where something else stands. One table drives both the read and
 * the isSomethingElse query, so the two have to agree on every entry.
 */
#include "platform/store/RegularFile.h"
#include "support/Fifo.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(RegularFile, ReadsRegularFilesAlsoThroughLinksAndRefusesEverythingElse) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("plain.json"), "{}");
    ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("folder.json"))));
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opens
    // first and looks later could hang here.
    const Fifo pipe(folder.path(QStringLiteral("pipe.json")));
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("plain.json")), folder.path(QStringLiteral("to-plain.json"))));
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("pipe.json")), folder.path(QStringLiteral("to-pipe.json"))));
    // /dev/zero never ends, so reading it to the end would never finish.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder.path(QStringLiteral("to-device.json"))));

    struct Case {
        const char* name;
        ReadStatus status;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"plain.json", ReadStatus::read, "{}"},
        {"to-plain.json", ReadStatus::read, "{}"},
        {"absent.json", ReadStatus::missing, {}},
        {"folder.json", ReadStatus::failed, {}},
        {"pipe.json", ReadStatus::failed, {}},
        {"to-pipe.json", ReadStatus::failed, {}},
        {"to-device.json", ReadStatus::failed, {}},
    };
    for (const Case& c : cases) {
        const QString path = folder.path(QString::fromLatin1(c.name));
        const FileRead read = RegularFile::read(path);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        // True just for the failed cases: an absent path is not something else, and neither is a
        // link to a regular file.
        EXPECT_EQ(RegularFile::isSomethingElse(path), c.status == ReadStatus::failed) << c.name;
    }
    EXPECT_EQ(RegularFile::read(folder.path(QStringLiteral("pipe.json"))).error,
              folder.path(QStringLiteral("pipe.json")) + QStringLiteral(": not a file"));
}
