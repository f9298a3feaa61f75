#pragma once

#include <QtGlobal>
#include <functional>

// Work over the rows of a large table, done in slices on threads of their own: a bank's
// yearly export is read in a fraction of the time. A table of fewer rows than two slices'
// worth is one slice, worked on the calling thread alone.
namespace RowSlices {
qsizetype countFor(qsizetype rows);
// Calls `work(slice, from, to)` for each slice of [0, rows), the first on the calling
// thread, and returns once every slice is done.
void run(qsizetype rows, const std::function<void(qsizetype slice, qsizetype from, qsizetype to)>& work);
}
