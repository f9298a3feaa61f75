/*
 * Splits a range of rows into near-equal, contiguous slices and works them in parallel, the
 * calling thread taking the first.
 */
#include "documents/RowSlices.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {
constexpr qsizetype rowsPerSlice = 20000;
constexpr qsizetype maxSlices = 4;
}

namespace RowSlices {
qsizetype countFor(qsizetype rows) {
    // hardware_concurrency may return 0, which would put the clamp's upper bound below its lower
    // one.
    const qsizetype cores = std::max<qsizetype>(1, std::thread::hardware_concurrency());
    return std::clamp<qsizetype>(rows / rowsPerSlice, 1, std::min(maxSlices, cores));
}

void run(qsizetype rows, const std::function<void(qsizetype slice, qsizetype from, qsizetype to)>& work) {
    const qsizetype slices = countFor(rows);
    // Neighbouring slices share a bound, so no row is skipped or done twice: 50000 rows in 2
    // slices give [0, 25000) and [25000, 50000).
    const auto sliceWork = [&](qsizetype slice) { work(slice, rows * slice / slices, rows * (slice + 1) / slices); };
    std::vector<std::thread> threads;
    for (qsizetype slice = 1; slice < slices; ++slice)
        threads.emplace_back(sliceWork, slice);
    sliceWork(0);
    for (std::thread& thread : threads)
        thread.join();
}
}
