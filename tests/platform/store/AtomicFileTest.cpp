/*
 * Checks that a file is replaced whole or not at all, and that reading tells a missing file from
 * one that cannot be read. New content goes to a marked temporary beside the target, which is
 * locked while it is written and then takes the target's place. The tests bring about failures
 * with a size limit, a double for the lock call and a closed ending gate, then look at both the
 * old content and the folder's listing. Those aids, the data folder's path and the umask act on
 * the whole process, so they are undone after use.
 */
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/store/EndingGate.h"
#include "platform/store/FileLock.h"
#include "support/FileSizeLimit.h"
#include "support/LockCallDouble.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Qt reports the rights of the owner and of the current user as separate flags, so an exact
// comparison has to name both.
constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
constexpr QFile::Permissions ownerFolder = ownerReadWrite | QFile::ExeOwner | QFile::ExeUser;
}

TEST(AtomicFile, WritesIntoThePrivateDataFolderOwnerOnly) {
    const ScratchFolder folder;
    // Nothing in the test makes the folder `data`; it has to come into being on the way to the
    // written file, with rights for its owner only.
    DataFolder::overridePaths(folder.path(QStringLiteral("data")), {});
    const QString file = DataFolder::filePath(QStringLiteral("context.json"));

    EXPECT_EQ(AtomicFile::write(file, "{}"), FileOutcome::success());

    EXPECT_EQ(folder.read(QStringLiteral("data/context.json")), "{}");
    EXPECT_EQ(QFile::permissions(file), ownerReadWrite);
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("data"))), ownerFolder);
    // The override is shared by the whole process, so it is taken back for the tests that follow.
    DataFolder::overridePaths({}, {});
}

TEST(AtomicFile, ReplacingAWorldReadableFileNarrowsItsPermissions) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("chats.json"), "old");
    // Mode 0644. The default access does not carry it over, unlike `asBefore` further down.
    QFile::setPermissions(folder.path(QStringLiteral("chats.json")), ownerReadWrite | QFile::ReadGroup | QFile::ReadOther);

    ASSERT_TRUE(AtomicFile::write(folder.path(QStringLiteral("chats.json")), "new").ok);

    EXPECT_EQ(folder.read(QStringLiteral("chats.json")), "new");
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("chats.json"))), ownerReadWrite);
}

TEST(AtomicFile, AFailedWriteSaysWhyAndLeavesTheOldFile) {
    const ScratchFolder folder;
    // Tests run as root, which may write into read-only folders; a path below a regular
    // file cannot be written by anyone.
    folder.write(QStringLiteral("plain"), "keep me");
    const QString impossible = folder.path(QStringLiteral("plain/x.json"));

    const FileOutcome outcome = AtomicFile::write(impossible, "{}");

    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("plain")), "keep me");
    EXPECT_FALSE(QFile::exists(impossible));
}

TEST(AtomicFile, ReadTellsMissingFromUnreadable) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("small"), "12345");
    // One byte more than the limit of 10 used below.
    folder.write(QStringLiteral("big"), QByteArray(11, 'x'));

    EXPECT_EQ(AtomicFile::read(folder.path(QStringLiteral("small")), 10),
              (FileRead{ReadStatus::read, "12345", {}}));
    // A missing file has its own status, so a caller can treat it as a first start and not as an
    // error.
    EXPECT_EQ(AtomicFile::read(folder.path(QStringLiteral("absent"))).status, ReadStatus::missing);

    // A file over the limit and a folder in place of a file both exist, so they count as failed
    // and not as missing. No part of the big file is returned.
    for (const QString& unreadable : {folder.path(QStringLiteral("big")), folder.path()}) {
        const FileRead result = AtomicFile::read(unreadable, 10);
        EXPECT_EQ(result.status, ReadStatus::failed) << unreadable.toStdString();
        EXPECT_TRUE(result.bytes.isEmpty());
        EXPECT_FALSE(result.error.isEmpty());
    }
}

// Large files go through the disk in pieces; every byte must arrive, whatever the size
// is beside a piece's.
TEST(AtomicFile, FilesOfSeveralPiecesArriveWholeBothWays) {
    const ScratchFolder folder;
    constexpr qint64 mebibyte = 1 << 20;
    // One byte below, at and above a mebibyte, and a size with three full pieces and a short rest.
    for (const qint64 size : {mebibyte - 1, mebibyte, mebibyte + 1, 3 * mebibyte + 7}) {
        QByteArray bytes(size, Qt::Uninitialized);
        // The shift by `at / 4096` keeps the pattern from lining up with the pieces: one mebibyte
        // further on the letter has moved by 20 places of 26, so a swapped or repeated piece would
        // show.
        for (qint64 at = 0; at < size; ++at)
            bytes[at] = char('a' + (at * 7 + at / 4096) % 26);
        const QString path = folder.path(QStringLiteral("big-%1").arg(size));

        ASSERT_TRUE(AtomicFile::write(path, bytes).ok) << size;

        EXPECT_EQ(folder.read(QStringLiteral("big-%1").arg(size)), bytes) << size;
        // The limit is inclusive: a file of exactly that size is read, and with one byte less
        // allowed it fails.
        EXPECT_EQ(AtomicFile::read(path, size), (FileRead{ReadStatus::read, bytes, {}})) << size;
        EXPECT_EQ(AtomicFile::read(path, size - 1).status, ReadStatus::failed) << size;
    }
}

// A disk that takes only part of a file must not leave an empty or cut file in place of
// the old one.
TEST(AtomicFile, AWriteTheDiskCannotHoldFailsAndKeepsTheOldFile) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("context.json"), "old content");
    const QByteArray bigger(4000, 'x');

    FileOutcome outcome;
    {
        // The limit lasts only for this block, so that the checks below run without it. It lets
        // 1024 of the 4000 bytes through, so the write fails midway and not at the start.
        const FileSizeLimit fullDisk(1024);
        outcome = AtomicFile::write(folder.path(QStringLiteral("context.json")), bigger);
    }

    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("context.json"))) << outcome.error.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("context.json")), "old content");
    // Hidden files are listed too, so that a leftover temporary cannot escape notice whatever its
    // name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("context.json")});
}

// The user's own copies beside a data file look like temporary names of the old kind
// ("<name>.XXXXXX"); only names with the app's mark are leftovers, of whichever file, and
// only when their writer is gone.
TEST(AtomicFile, LeftoversOfKilledWritesGoButNothingElse) {
    const ScratchFolder folder;
    // A leftover has exactly six characters after the mark, so `toolong` with its seven stays. The
    // last name does have the form of a leftover and stays only because it is locked below.
    const QStringList kept{QStringLiteral("chats.json"),        QStringLiteral("chats.json.lock"),
                           QStringLiteral("chats.json.backup"), QStringLiteral("chats.json.Kopie2"),
                           QStringLiteral("chats.json.a1b2c3"), QStringLiteral("chats.json.OLD123"),
                           QStringLiteral("chats.json.202412"), QStringLiteral("chats.json.velmora-tmp-toolong"),
                           QStringLiteral("context.json.velmora-tmp-Wr1t3s")};
    const QStringList leftovers{QStringLiteral("chats.json.velmora-tmp-Ab12Cd"), QStringLiteral("chats.json.velmora-tmp-zzzzzz"),
                                QStringLiteral("context.json.velmora-tmp-Ab12Cd"),
                                QStringLiteral("context.backup.json.velmora-tmp-Q9w8E7"),
                                QStringLiteral("pdf-logo.png.velmora-tmp-000000")};
    for (const QString& name : kept + leftovers)
        folder.write(name, "x");
    // Holding the lock on the temporary plays the part of a write still going on. A wait of zero
    // means the lock is taken at once or not at all.
    const FileLock writing(folder.path(QStringLiteral("context.json.velmora-tmp-Wr1t3s")), std::chrono::milliseconds(0));
    ASSERT_TRUE(writing.held());

    AtomicFile::removeLeftoversIn(folder.path());

    // Both lists are sorted before they are compared, as only the set of names matters.
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A small file must not carry a buffer the size of the cap, and nothing but a regular
// file is read: a FIFO (or a link to one) would block the reader for good.
TEST(AtomicFile, ReadHoldsTheFileAloneAndOnlyFromRegularFiles) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("context.json"), "{}");
    // No one opens the other end, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("fifo"))).constData(), 0600), 0);
    // The link has an ordinary name, so the check must look at what the link leads to.
    ASSERT_TRUE(QFile::link(folder.path(QStringLiteral("fifo")), folder.path(QStringLiteral("link.json"))));

    const FileRead small = AtomicFile::read(folder.path(QStringLiteral("context.json")));
    EXPECT_EQ(small.bytes, "{}");
    // The capacity shows what the buffer really holds in memory, which its size of two bytes would
    // not.
    EXPECT_LT(small.bytes.capacity(), 1024);

    for (const char* special : {"fifo", "link.json"}) {
        const FileRead result = AtomicFile::read(folder.path(QString::fromLatin1(special)));
        EXPECT_EQ(result.status, ReadStatus::failed) << special;
        // The reason must name the kind of file, which also shows that the read was refused for
        // that and not for some other error.
        EXPECT_TRUE(result.error.contains(QStringLiteral("regular"))) << result.error.toStdString();
    }
}

TEST(AtomicFile, AWriteAsBeforeKeepsTheModeOfTheFileItReplaces) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("shared.ics"), "old");
    const QFile::Permissions shared = ownerReadWrite | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.path(QStringLiteral("shared.ics")), shared);

    // `asBefore` takes the mode from the file being replaced. Where there is none, as for
    // `new.ics`, it falls back to owner only.
    ASSERT_TRUE(AtomicFile::write(folder.path(QStringLiteral("shared.ics")), "new", AtomicFile::Access::asBefore).ok);
    ASSERT_TRUE(AtomicFile::write(folder.path(QStringLiteral("new.ics")), "new", AtomicFile::Access::asBefore).ok);

    EXPECT_EQ(folder.read(QStringLiteral("shared.ics")), "new");
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("shared.ics"))), shared);
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("new.ics"))), ownerReadWrite);
}

TEST(AtomicFile, AUsersDocumentKeepsTheReplacedModeAndANewOneFollowsTheUmask) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("Brief.pdf"), "old");
    const QFile::Permissions shared = ownerReadWrite | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.path(QStringLiteral("Brief.pdf")), shared);
    // The umask belongs to the whole process; the old value is kept so that it can be put back.
    const mode_t before = ::umask(027);

    ASSERT_TRUE(AtomicFile::write(folder.path(QStringLiteral("Brief.pdf")), "new", AtomicFile::Access::userDocument).ok);
    ASSERT_TRUE(AtomicFile::write(folder.path(QStringLiteral("Neu.pdf")), "new", AtomicFile::Access::userDocument).ok);
    ::umask(before);

    // The mode 0644 is kept whole, although a umask of 027 would take reading from others if the
    // file were simply created anew.
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("Brief.pdf"))), shared);
    // A new file starts from 0666, and 0666 without the bits of 027 is 0640: the owner reads and
    // writes, the group reads.
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("Neu.pdf"))), ownerReadWrite | QFile::ReadGroup);
}

// 240 bytes are a valid name; with the temporary's mark they would not be.
TEST(AtomicFile, ANameNearTheLimitIsWrittenThroughAShorterTemporary) {
    const ScratchFolder folder;
    // Each ü takes two bytes in UTF-8, so 117 x 2 + 4 = 238 bytes from only 121 characters. With
    // the mark and its six characters, 19 bytes in all, this would be 257, above the usual limit
    // of 255 bytes. A length counted in characters would miss that.
    const QString umlauts = QString(117, QChar(0x00FC)) + QStringLiteral(".pdf");  // 238 bytes
    for (const QString& name : {QString(236, u'a') + QStringLiteral(".pdf"), umlauts}) {
        ASSERT_TRUE(AtomicFile::write(folder.path(name), "new").ok) << name.size();
        EXPECT_EQ(folder.read(name), "new");
        // The shorter temporary must be gone as well, whatever name it was given.
        EXPECT_FALSE(QDir(folder.path()).entryList(QDir::Files).join(u'|').contains(QLatin1String(AtomicFile::temporaryMark)));
    }
}

// A file system without locks (NFS without a lock daemon) saves as before, a temporary a
// sweep took between its making and its lock is made again, and no failed lock leaves a
// temporary behind.
TEST(AtomicFile, AWriteGoesThroughWhateverTheLockSaysAndLeavesNoTemporary) {
    struct Case {
        LockCallDouble::Behaviour lock;
        bool written;
    };
    // The first two say that locks do not exist here, which must not stop a save. An unexpected
    // error from the lock does stop it, and then the old file stays.
    const Case cases[] = {
        {LockCallDouble::Behaviour::noLocks, true},
        {LockCallDouble::Behaviour::notSupported, true},
        {LockCallDouble::Behaviour::sweptOnce, true},
        {LockCallDouble::Behaviour::broken, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lock));
        const ScratchFolder folder;
        folder.write(QStringLiteral("context.json"), "old");
        FileOutcome outcome;
        {
            // The double is gone before the checks, so it affects only this one write.
            const LockCallDouble lock(c.lock);
            outcome = AtomicFile::write(folder.path(QStringLiteral("context.json")), "new");
        }
        EXPECT_EQ(outcome.ok, c.written) << outcome.error.toStdString();
        // The content must agree with the outcome: a reported failure may not have replaced the
        // file.
        EXPECT_EQ(folder.read(QStringLiteral("context.json")), c.written ? "new" : "old");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("context.json")});
    }
}

// A change made for the user in a turn goes in place only while the app is not ending; the
// app's own files (the chat saved on the way out) always do.
TEST(AtomicFile, AChangeForTheUserIsNotMadeOnceTheAppEnds) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("termin.ics"), "old");
    const QString path = folder.path(QStringLiteral("termin.ics"));
    // The count runs on for the whole process, so the test compares with its value at the start
    // and not with zero.
    const quint64 before = EndingGate::commits();

    ASSERT_TRUE(AtomicFile::write(path, "first", AtomicFile::Access::ownerOnly, AtomicFile::Commit::unlessEnding).ok);
    // Closing returns the number of changes made so far, which includes the write just above.
    EXPECT_EQ(EndingGate::close(), before + 1);
    const FileOutcome late = AtomicFile::write(path, "late", AtomicFile::Access::ownerOnly, AtomicFile::Commit::unlessEnding);
    // Without a `Commit` argument the write does not ask the gate and goes through although it is
    // closed.
    const FileOutcome own = AtomicFile::write(folder.path(QStringLiteral("chats.json")), "{}");
    // The gate would otherwise stay closed for later tests in the same process.
    EndingGate::reopenForTesting();

    EXPECT_FALSE(late.ok);
    EXPECT_EQ(folder.read(QStringLiteral("termin.ics")), "first");
    // Still one more than before: neither the refused change nor the app's own write is counted.
    EXPECT_EQ(EndingGate::commits(), before + 1);
    EXPECT_TRUE(own.ok);
    // The refused write has also removed its temporary.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("chats.json"), QStringLiteral("termin.ics")}));
}
