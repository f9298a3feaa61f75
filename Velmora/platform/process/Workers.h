#pragma once

#include <QDeadlineTimer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <utility>

// The threads the app's own blocking work runs on: files, documents, calendars, photos,
// tables, exports, the memory's writes. Qt's global pool is left to Qt, which splits large
// fills, smooth scaling and image conversions over it and waits for the parts, also on the
// window's thread: a file read of ours queued there would hold the window for as long as it
// takes, and where the pool has a single thread (one processor) work that waits for more
// work behind it would hold it for good.
namespace Workers {
QThreadPool* pool();

template <typename Function, typename... Args>
auto run(Function&& function, Args&&... args) {
    return QtConcurrent::run(pool(), std::forward<Function>(function), std::forward<Args>(args)...);
}

// Whether the workers, and the parts Qt handed to its own pool, have ended by the deadline.
bool finishedBy(QDeadlineTimer deadline);
}
