#include "platform/process/Workers.h"

#include <QThread>
#include <algorithm>

namespace {
// Most work here waits, on the disk or on a page-drawing process, more than it computes: a few
// threads even on one processor, so that an agenda is not queued behind a page that draws for
// its whole budget.
constexpr int fewestThreads = 4;
}

namespace Workers {

// Never destroyed: a pool that goes with the static objects waits for its threads, and the
// app may end while a worker is stuck in a read.
QThreadPool* pool() {
    static auto* const workers = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(QThread::idealThreadCount(), fewestThreads));
        return made;
    }();
    return workers;
}

bool finishedBy(QDeadlineTimer deadline) {
    const bool ours = pool()->waitForDone(int(deadline.remainingTime()));
    const bool qts = QThreadPool::globalInstance()->waitForDone(int(deadline.remainingTime()));
    return ours && qts;
}

}
