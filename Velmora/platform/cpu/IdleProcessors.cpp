#include "platform/cpu/IdleProcessors.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <optional>
#include <sched.h>
#include <sys/stat.h>
#include <thread>

namespace {
struct TaskCounts {
    int running = 0;
    int total = 0;
};

// The fourth field of /proc/loadavg, "running/total". Unlike the load averages it follows a
// change at once, and a reply of ours is not counted against the next one.
std::optional<TaskCounts> taskCounts(const QByteArray& loadavg) {
    const QList<QByteArray> fields = loadavg.simplified().split(' ');
    const QList<QByteArray> counts = fields.value(3).split('/');
    bool runningOk = false;
    bool totalOk = false;
    const TaskCounts found{counts.value(0).toInt(&runningOk), counts.value(1).toInt(&totalOk)};
    return runningOk && totalOk && counts.size() == 2 ? std::optional(found) : std::nullopt;
}

QByteArray loadavgText() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine() : QByteArray();
}

// Threads of every process /proc shows: a process's task folder links one sub-folder per
// thread besides "." and "..".
int visibleTasks() {
    int threads = 0;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& process : processes) {
        if (!process.front().isDigit())
            continue;
        struct stat facts {};
        const QByteArray taskFolder = QByteArrayLiteral("/proc/") + process.toLatin1() + QByteArrayLiteral("/task");
        if (::stat(taskFolder.constData(), &facts) == 0 && facts.st_nlink > 2)
            threads += int(facts.st_nlink) - 2;
    }
    return threads;
}

// Tasks come and go between two reads: only a total far above what /proc shows is another
// machine's.
bool describesThisMachine(const TaskCounts& counts, int visibleTasks) {
    return counts.running >= 1 && counts.running <= counts.total && counts.total <= 2 * visibleTasks + 64;
}
}

namespace IdleProcessors {

int usable() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        return std::max(CPU_COUNT(&allowed), 1);
    }
    return std::max(QThread::idealThreadCount(), 1);
}

int fromLoad(const QByteArray& loadavg, int usable, int visibleTasks) {
    usable = std::max(usable, 1);
    const std::optional<TaskCounts> counts = taskCounts(loadavg);
    if (!counts || !describesThisMachine(*counts, visibleTasks)) {
        return usable;
    }
    return std::clamp(usable - (counts->running - 1), 1, usable);
}

int count() {
    // The fewest of a few looks a millisecond apart: a task that only passes by is not load.
    QByteArray calmest = loadavgText();
    for (int look = 1; look < 3; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const QByteArray text = loadavgText();
        const std::optional<TaskCounts> counts = taskCounts(text);
        const std::optional<TaskCounts> fewest = taskCounts(calmest);
        if (counts && (!fewest || counts->running < fewest->running)) {
            calmest = text;
        }
    }
    return fromLoad(calmest, usable(), visibleTasks());
}

}
