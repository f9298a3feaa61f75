/*
 * Checks how settings are opened, read and written in an INI file: how switches are read, when a
 * write reaches the disk, and which file modes are kept. Most tests open a file in a scratch
 * folder, write through UserDefaults::write and then read the raw file, so that a value held only
 * in memory does not pass. The failure tests put an obstacle in the way (a blocked lock file, a
 * read-only mode, a size limit) and expect both a false result and an unchanged file.
 */
#include "platform/store/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

TEST(UserDefaults, LivesInTheUsersConfigFolder) {
    // The expected path is built from XDG_CONFIG_HOME alone, so the variable has to be set for the
    // test run; unset, it would yield a path starting at the root.
    EXPECT_EQ(UserDefaults::defaultFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velmora/Velmora.conf"));
}

TEST(UserDefaults, ASwitchIsFalseOnlyForAStoredBooleanFalse) {
    const ScratchFolder folder;
    // A switch is on unless the stored text is exactly false. Other spellings that might pass for
    // off (FALSE, 0, an empty value, a list of two falses) count as on, and so does a key that is
    // absent.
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
    // The settings object is still alive here, so the line cannot come from a flush at its
    // destruction; the write itself has to bring it to the file.
    EXPECT_TRUE(folder.read(QStringLiteral("Velmora.conf")).contains("useWeb=false"));
}

// The settings hold the user's own instructions.
// A kill between creating Qt's lock file and writing its holder into it leaves it empty;
// the next write takes it over instead of waiting for it to grow old.
TEST(UserDefaults, AnEmptyLockFileLeftByAKillIsNoLock) {
    const ScratchFolder folder;
    const auto settings = UserDefaults::open(folder.path(QStringLiteral("Velmora.conf")));
    // Placed after opening, so it is the write that meets the leftover lock.
    folder.write(QStringLiteral("Velmora.conf.lock"), {});

    EXPECT_TRUE(UserDefaults::write(*settings, QStringLiteral("useWeb"), false));

    EXPECT_TRUE(folder.read(QStringLiteral("Velmora.conf")).contains("useWeb=false"));
    // The write also clears the lock away, so the one after it finds nothing in its path.
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("Velmora.conf.lock"))));
}

// Qt's lock file cannot be made where a folder, a FIFO or a link stands in its place, and no
// wait changes that: the write is refused at once, and the next one after the place is
// cleared goes through.
TEST(UserDefaults, AWriteIsRefusedAtOnceWhereTheLockFileCannotBe) {
    const ScratchFolder folder;
    const QString lockPath = folder.path(QStringLiteral("Velmora.conf.lock"));
    // Kept in a variable because the lambdas below hand its buffer to the system calls; it has to
    // outlive them.
    const QByteArray lockName = QFile::encodeName(lockPath);
    struct Case {
        const char* place;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"folder", [&] { QDir().mkpath(lockPath); }},
        {"FIFO", [&] { ::mkfifo(lockName.constData(), 0600); }},
        {"link leading nowhere", [&] { ::symlink("nirgends", lockName.constData()); }},
        {"link to a file", [&] {
             // The link's relative target is resolved from the folder the link stands in, so it
             // points at this file.
             folder.write(QStringLiteral("andere"), {});
             ::symlink("andere", lockName.constData());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // Each round starts from the same text, since the round before ended with an added
        // instructions key.
        folder.write(QStringLiteral("Velmora.conf"), "[General]\nuseWeb=true\n");
        const auto settings = UserDefaults::open(folder.path(QStringLiteral("Velmora.conf")));
        // The obstacle comes after opening, so that only the write runs into it.
        c.make();
        QElapsedTimer clock;
        clock.start();

        EXPECT_FALSE(UserDefaults::write(*settings, QStringLiteral("useWeb"), false));

        // A generous bound for a slow machine that still catches a write waiting for the lock to
        // be freed.
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), "[General]\nuseWeb=true\n");
        // One of these two calls fits whatever was made: remove takes a FIFO or the link itself,
        // not its target, and rmdir takes the folder. The other just fails.
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
        EXPECT_TRUE(UserDefaults::write(*settings, QStringLiteral("instructions"), QStringLiteral("Kurz.")));
        // The refused useWeb=false must not linger in the settings object: this later write
        // through the same object adds only its own key, and useWeb is still true.
        EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), "[General]\ninstructions=Kurz.\nuseWeb=true\n");
    }
}

TEST(UserDefaults, FileAndFolderAreTheOwnersAlone) {
    const ScratchFolder folder;
    // Neither config nor config/Velmora exists yet; both have to be created on the way.
    const QString path = folder.path(QStringLiteral("config/Velmora/Velmora.conf"));
    UserDefaults::write(*UserDefaults::open(path), QStringLiteral("instructions"), QStringLiteral("Antworte kurz."));
    // Qt reports owner, user, group and other in one hex digit each, from the highest down. The
    // mask 0x0777 leaves out the owner digit, which repeats the user's rights when the user owns
    // the file.
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("config/Velmora"))) & 0x0777,
              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    // Widened from outside to 0644; after reopening and writing, the file has to be back at 0600.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto reopened = UserDefaults::open(path);
    UserDefaults::write(*reopened, QStringLiteral("instructions"), QStringLiteral("Antworte lang."));
    EXPECT_EQ(QFile::permissions(path) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(reopened->value(QStringLiteral("instructions")).toString(), QStringLiteral("Antworte lang."));
}

// A wider mode is narrowed to the owner; a stricter one is the user's and stays.
TEST(UserDefaults, OpeningTightensAWideModeAndKeepsAStricterOne) {
    struct Case {
        QFile::Permissions before;
        QFile::Permissions after;
    };
    constexpr QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    // Group and other rights are taken away and the owner's stay as they were: 0644 and 0660
    // become 0600, while 0444 becomes 0400 and gains no write right.
    const Case cases[] = {
        {rw | QFile::ReadGroup | QFile::ReadOther, rw},
        {rw | QFile::ReadGroup | QFile::WriteGroup, rw},
        {rw, rw},
        {QFile::ReadOwner, QFile::ReadOwner},
        {QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, QFile::ReadOwner},
    };
    const ScratchFolder folder;
    const QString path = folder.path(QStringLiteral("Velmora.conf"));
    for (const Case& c : cases) {
        folder.write(QStringLiteral("Velmora.conf"), "[General]\nuseWeb=false\n");
        ASSERT_TRUE(QFile::setPermissions(path, c.before));
        const auto settings = UserDefaults::open(path);
        // Here the mask keeps the owner, group and other digits and drops the user digit, because
        // the table is written in owner flags.
        EXPECT_EQ(QFile::permissions(path) & 0x7077, c.after) << int(c.before);
        // Tightening changes the mode alone; opening must not rewrite the text.
        EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), "[General]\nuseWeb=false\n");
    }
}

TEST(UserDefaults, AReadOnlyFileIsNeverRewrittenAndTheWriteFails) {
    const ScratchFolder folder;
    const QString path = folder.path(QStringLiteral("Velmora.conf"));
    folder.write(QStringLiteral("Velmora.conf"), "[General]\nuseWeb=false\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    {
        // The block ends the life of the settings before the file is compared, so a refused value
        // kept back for a last flush would show.
        const auto settings = UserDefaults::open(path);
        EXPECT_FALSE(UserDefaults::write(*settings, QStringLiteral("useWeb"), true));
    }  // nor when the settings go

    EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), "[General]\nuseWeb=false\n");
    EXPECT_FALSE(QFile::permissions(path) & QFile::WriteOwner);
}

// On a nearly full disk the old file stays whole and the write says it failed.
TEST(UserDefaults, AWriteTheDiskCannotHoldKeepsTheOldFile) {
    const ScratchFolder folder;
    const QString path = folder.path(QStringLiteral("Velmora.conf"));
    // The old file is made by the code under test rather than by hand, so it has the form a real
    // earlier write leaves.
    UserDefaults::write(*UserDefaults::open(path), QStringLiteral("useWeb"), false);
    UserDefaults::write(*UserDefaults::open(path), QStringLiteral("useWiki"), false);
    const QByteArray before = folder.read(QStringLiteral("Velmora.conf"));

    bool written = true;
    {
        const FileSizeLimit nearlyFull(4096);
        // 4800 characters cannot fit under the limit of 4096 bytes, so the write has to fail
        // partway.
        written = UserDefaults::write(*UserDefaults::open(path), QStringLiteral("instructions"), QString(4800, u'x'));
        EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), before);
    }

    EXPECT_FALSE(written);
    // Hidden files are listed too: neither a half-written temporary file nor a lock may be left
    // over.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Velmora.conf")});
}

// A hand-edited file read by the app and rewritten when it changes one key keeps every
// other value as Qt read it from the hand-written text.
TEST(UserDefaults, RewritingAHandEditedFileKeepsWhatQtReadFromIt) {
    const ScratchFolder folder;
    // Text that Qt reads differently than it looks: an unquoted semicolon starts a comment, so
    // threads is 4 and instructions is just "be brief". The last two entries run over a line end.
    const QByteArray handWritten = "[General]\ninstructions=be brief; answer in German\nthreads = 4 ; four\n"
                                   "long=first \\\n  second\nquoted=\"one\ntwo\"\n";
    folder.write(QStringLiteral("hand.conf"), handWritten);
    folder.write(QStringLiteral("Velmora.conf"), handWritten);
    // Plain QSettings on an untouched twin gives the reference, so the odd values need not be
    // spelled out here.
    const QSettings byQt(folder.path(QStringLiteral("hand.conf")), QSettings::IniFormat);

    const auto settings = UserDefaults::open(folder.path(QStringLiteral("Velmora.conf")));
    EXPECT_EQ(settings->value(QStringLiteral("threads")).toInt(), 4);
    ASSERT_TRUE(UserDefaults::write(*settings, QStringLiteral("useWeb"), false));

    // Settings objects on one path share their data within a process. Under a new name the text is
    // parsed afresh, so the comparison sees what was really written.
    folder.write(QStringLiteral("rewritten.conf"), folder.read(QStringLiteral("Velmora.conf")));
    const QSettings reread(folder.path(QStringLiteral("rewritten.conf")), QSettings::IniFormat);
    // Runs over the keys of the hand-written file, so the added useWeb does not count as a
    // difference.
    for (const QString& key : byQt.allKeys())
        EXPECT_EQ(reread.value(key), byQt.value(key)) << key.toStdString();
    EXPECT_EQ(reread.value(QStringLiteral("threads")).toInt(), 4);
    EXPECT_EQ(reread.value(QStringLiteral("instructions")).toString(), QStringLiteral("be brief"));
}
