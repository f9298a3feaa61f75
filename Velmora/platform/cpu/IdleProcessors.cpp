#include "platform/cpu/IdleProcessors.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <sched.h>
#include <thread>

namespace {
int usableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return CPU_COUNT(&allowed);
    }
    return QThread::idealThreadCount();
}

// The tasks ready to run at this moment, the caller among them, from the fourth field of
// /proc/loadavg ("running/total"); -1 when it cannot be read. Unlike the load averages it
// follows a change at once, and a reply of ours is not counted against the next one.
int runnableTasks() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = file.readLine().simplified().split(' ');
    bool ok = false;
    const int running = fields.size() > 3 ? fields[3].split('/').value(0).toInt(&ok) : 0;
    return ok ? running : -1;
}
}

namespace IdleProcessors {

int count() {
    // The fewest of a few looks a millisecond apart: a task that only passes by is not load.
    int fewest = -1;
    for (int look = 0; look < 3; ++look) {
        if (look > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const int running = runnableTasks();
        if (running < 0) {
            return usableProcessors();
        }
        fewest = fewest < 0 ? running : std::min(fewest, running);
    }
    return std::max(usableProcessors() - (fewest - 1), 1);
}

}
