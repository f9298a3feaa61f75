#include "platform/process/Workers.h"

namespace Workers {

// Never destroyed: a pool that goes with the static objects waits for its threads, and the
// app may end while a worker is stuck in a read.
QThreadPool* pool() {
    static auto* const workers = new QThreadPool;
    return workers;
}

bool finishedBy(QDeadlineTimer deadline) {
    const bool ours = pool()->waitForDone(int(deadline.remainingTime()));
    const bool qts = QThreadPool::globalInstance()->waitForDone(int(deadline.remainingTime()));
    return ours && qts;
}

}
