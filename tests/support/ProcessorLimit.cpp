/*
 * Reads this process's affinity mask and hands a child a smaller one through QProcess's hook.
 */
#include "support/ProcessorLimit.h"

#include <QProcess>
#include <sched.h>
#include <unistd.h>

namespace ProcessorLimit {

namespace {
cpu_set_t allowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    ::sched_getaffinity(0, sizeof(set), &set);
    return set;
}
}

int usable() {
    const cpu_set_t set = allowed();
    return CPU_COUNT(&set);
}

void apply(QProcess& process, int count) {
    const cpu_set_t set = allowed();
    cpu_set_t first;
    CPU_ZERO(&first);
    // Picks among the allowed processors: with 2, 3 and 6 allowed and a count of 2, the child gets
    // 2 and 3.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            CPU_SET(cpu, &first);
            ++taken;
        }
    }
    // Runs in the child between fork and exec: a system call, nothing more.
    process.setChildProcessModifier([first] {
        // A child that cannot be limited ends with 127 instead of running on all processors.
        if (::sched_setaffinity(0, sizeof(first), &first) != 0)
            ::_exit(127);
    });
}

}
