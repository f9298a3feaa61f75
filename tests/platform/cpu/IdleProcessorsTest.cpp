#include "platform/cpu/IdleProcessors.h"

#include <QThread>
#include <gtest/gtest.h>

// One look at /proc/loadavg on a machine of 8 usable processors that shows `visible` tasks.
TEST(IdleProcessors, TheCountStaysWithinOneAndTheUsableProcessors) {
    const struct {
        const char* loadavg;
        int visible;
        int expected;
    } cases[] = {
        {"0.10 0.20 0.30 1/200 4242", 200, 8},    // only the caller runs
        {"2.00 1.00 0.50 4/210 4242", 205, 5},    // three others ready to run
        {"25.0 20.0 10.0 25/300 4242", 300, 1},   // more ready than processors: at least one
        {"0.00 0.00 0.00 0/0 0", 40, 8},          // a sandbox's empty figures: not even the caller
        {"0.00 0.00 0.00 0/12 0", 12, 8},
        {"30.0 30.0 30.0 180/2500 99", 60, 8},    // the host's figures seen from a container
        {"1.00 1.00 1.00 9/5 12", 5, 8},          // more running than there are tasks
        {"", 100, 8},                             // unreadable
        {"0.10 0.20 0.30", 100, 8},
        {"0.10 0.20 0.30 x/200 1", 100, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdleProcessors::fromLoad(c.loadavg, 8, c.visible), c.expected) << c.loadavg;
}

TEST(IdleProcessors, AMachineOfOneProcessorAlwaysGetsOne) {
    for (const char* loadavg : {"0.0 0.0 0.0 0/0 0", "9.0 9.0 9.0 40/200 1", "0.1 0.1 0.1 1/100 1"})
        EXPECT_EQ(IdleProcessors::fromLoad(loadavg, 1, 200), 1) << loadavg;
}

TEST(IdleProcessors, ThisMachinesCountLiesWithinItsUsableProcessors) {
    EXPECT_EQ(IdleProcessors::usable(), QThread::idealThreadCount());
    const int idle = IdleProcessors::count();
    EXPECT_GE(idle, 1);
    EXPECT_LE(idle, IdleProcessors::usable());
}
