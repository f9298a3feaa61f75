#include "platform/store/FileLock.h"

#include "support/LockCallDouble.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Another process that takes the lock on `path` and keeps it until it is killed.
class LockingProcess {
public:
    explicit LockingProcess(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls between fork and exit.
            const int descriptor = ::open(name.constData(), O_RDONLY | O_CREAT, 0600);
            const char locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX) == 0 ? 'y' : 'n';
            (void)::write(ready[1], &locked, 1);
            while (true)
                ::pause();
        }
        ::close(ready[1]);
        char locked = 'n';
        m_locked = m_pid > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 'y';
        ::close(ready[0]);
    }
    ~LockingProcess() { kill(); }

    bool locked() const { return m_locked; }
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

}

TEST(FileLock, OneHolderAtATimeAndTheLockDiesWithItsProcess) {
    const ScratchFolder folder;
    const QString path = folder.path(QStringLiteral("context.json.lock"));
    LockingProcess other(path);
    ASSERT_TRUE(other.locked());

    EXPECT_EQ(FileLock(path, 50ms).outcome(), FileLock::Outcome::busy);
    other.kill();

    const FileLock mine(path, 0ms);
    EXPECT_TRUE(mine.held());
    EXPECT_EQ(FileLock(path, 0ms).outcome(), FileLock::Outcome::busy);
}

// An empty lock file as a kill leaves it is taken at once; a lock that cannot be had for
// want of a file is no lock another holds.
TEST(FileLock, ALeftLockFileIsTakenAndAMissingPlaceFails) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("left.lock"), {});
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.lock")));

    EXPECT_TRUE(FileLock(folder.path(QStringLiteral("left.lock")), 0ms).held());
    EXPECT_TRUE(FileLock(folder.path(QStringLiteral("new.lock")), 0ms).held());
    EXPECT_EQ(QFile::permissions(folder.path(QStringLiteral("new.lock"))),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(FileLock(folder.path(QStringLiteral("missing/x.lock")), 0ms).outcome(), FileLock::Outcome::failed);
    EXPECT_EQ(FileLock(folder.path(QStringLiteral("folder.lock")), 0ms).outcome(), FileLock::Outcome::failed);
}

// Qt's lock file names its holder, or nothing when a kill came before it wrote; only a
// file no living process locks goes.
TEST(FileLock, OnlyALockFileWithoutALivingHolderIsRemoved) {
    const ScratchFolder folder;
    folder.write(QStringLiteral("empty.lock"), {});
    folder.write(QStringLiteral("dead.lock"), "999999\nvelmora\nanother-host\n");
    QLockFile qt(folder.path(QStringLiteral("qt.lock")));
    ASSERT_TRUE(qt.tryLock(0));
    const FileLock ours(folder.path(QStringLiteral("ours.lock")), 0ms);
    LockingProcess other(folder.path(QStringLiteral("other.lock")));
    ASSERT_TRUE(other.locked());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.lock")));

    EXPECT_TRUE(FileLock::removeAbandoned(folder.path(QStringLiteral("empty.lock"))));
    EXPECT_TRUE(FileLock::removeAbandoned(folder.path(QStringLiteral("dead.lock"))));
    for (const char* name : {"qt.lock", "ours.lock", "other.lock", "folder.lock", "missing.lock"})
        EXPECT_FALSE(FileLock::removeAbandoned(folder.path(QString::fromLatin1(name)))) << name;

    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("empty.lock"))));
    EXPECT_FALSE(QFile::exists(folder.path(QStringLiteral("dead.lock"))));
    for (const char* name : {"qt.lock", "ours.lock", "other.lock", "folder.lock"})
        EXPECT_TRUE(QFile::exists(folder.path(QString::fromLatin1(name)))) << name;
}

// Where the file system gives no locks, the lock says so and lets the writer go on; a lock
// call that fails for another reason is a failure, and nothing without a lock is removed.
TEST(FileLock, AFileSystemWithoutLocksLetsTheWriterGoOn) {
    struct Case {
        LockCallDouble::Behaviour lock;
        FileLock::Outcome outcome;
    };
    const Case cases[] = {
        {LockCallDouble::Behaviour::noLocks, FileLock::Outcome::unsupported},
        {LockCallDouble::Behaviour::notSupported, FileLock::Outcome::unsupported},
        {LockCallDouble::Behaviour::broken, FileLock::Outcome::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.lock));
        const ScratchFolder folder;
        folder.write(QStringLiteral("empty.lock"), {});
        const LockCallDouble lock(c.lock);
        const FileLock taken(folder.path(QStringLiteral("context.json.lock")), 1000ms);
        EXPECT_EQ(taken.outcome(), c.outcome);
        EXPECT_EQ(taken.mayWrite(), c.outcome == FileLock::Outcome::unsupported);
        EXPECT_FALSE(FileLock::removeAbandoned(folder.path(QStringLiteral("empty.lock"))));
        EXPECT_TRUE(QFile::exists(folder.path(QStringLiteral("empty.lock"))));
    }
}
