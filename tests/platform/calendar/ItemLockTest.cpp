#include "platform/calendar/ItemLock.h"

#include "support/LockCallDouble.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

TEST(ItemLockTest, OneHolderAtATimeAndTheWaitEnds) {
    const ScratchFolder folder;
    folder.write(u"a.ics"_s, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    const QString path = folder.path(u"a.ics"_s);

    {
        const ItemLock first(path);
        ASSERT_TRUE(first.held());
        EXPECT_FALSE(ItemLock(path, 50).held());
    }
    EXPECT_TRUE(ItemLock(path, 50).held());
}

// A writer replaces the file while another waits for it: the waiter must end up holding the
// new file, or a third could change that one beside it.
TEST(ItemLockTest, AWaiterTakesTheFileThatReplacedTheOneItWaitedFor) {
    const ScratchFolder folder;
    folder.write(u"a.ics"_s, "alt");
    folder.write(u"neu"_s, "neu");
    const QString path = folder.path(u"a.ics"_s);
    auto writer = std::make_unique<ItemLock>(path);
    ASSERT_TRUE(writer->held());

    bool waiterHeld = false;
    bool thirdHeld = true;
    std::thread waiter([&] {
        const ItemLock second(path, 5000);
        waiterHeld = second.held();
        thirdHeld = ItemLock(path, 50).held();
    });
    QThread::msleep(200);
    ASSERT_EQ(::rename(QFile::encodeName(folder.path(u"neu"_s)).constData(), QFile::encodeName(path).constData()), 0);
    writer.reset();
    waiter.join();

    EXPECT_TRUE(waiterHeld);
    EXPECT_FALSE(thirdHeld);
}

TEST(ItemLockTest, NothingButARegularFileIsLocked) {
    const ScratchFolder folder;
    EXPECT_FALSE(ItemLock(folder.path(u"fehlt.ics"_s), 50).held());
    EXPECT_FALSE(ItemLock(folder.path(), 50).held());
}

// A holder that keeps the old file locked must not keep the waiter from the file that
// replaced it: the waiter would wait out its whole time and fail.
TEST(ItemLockTest, AWaiterTakesTheNewFileWhileTheOldStaysLocked) {
    const ScratchFolder folder;
    folder.write(u"a.ics"_s, "alt");
    folder.write(u"neu"_s, "neu");
    const QString path = folder.path(u"a.ics"_s);
    const ItemLock holder(path);
    ASSERT_TRUE(holder.held());

    bool waiterHeld = false;
    std::thread waiter([&] { waiterHeld = ItemLock(path, 20000).held(); });
    QThread::msleep(200);
    ASSERT_EQ(::rename(QFile::encodeName(folder.path(u"neu"_s)).constData(), QFile::encodeName(path).constData()), 0);
    waiter.join();

    EXPECT_TRUE(waiterHeld);
    EXPECT_TRUE(holder.held());
}

// NFS without a lock daemon has no locks to give: a calendar file there is written as it was
// before there were locks, not refused.
TEST(ItemLockTest, WhereTheFileSystemKeepsNoLocksTheFileIsStillTaken) {
    const ScratchFolder folder;
    folder.write(u"a.ics"_s, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    for (const auto behaviour : {LockCallDouble::Behaviour::noLocks, LockCallDouble::Behaviour::notSupported}) {
        const LockCallDouble lock(behaviour);
        EXPECT_TRUE(ItemLock(folder.path(u"a.ics"_s), 50).held());
    }
    const LockCallDouble broken(LockCallDouble::Behaviour::broken);
    EXPECT_FALSE(ItemLock(folder.path(u"a.ics"_s), 50).held());
}
