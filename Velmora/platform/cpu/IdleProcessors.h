#pragma once

#include <QByteArray>

// How many of the processors this process may use no other task wants right now. Threads
// that spin while they wait for each other (OpenMP teams, llama.cpp's barriers) lose far
// more than their share when a processor they need is busy: workers sized to the idle
// processors keep them from waiting on each other.
namespace IdleProcessors {
// Within [1, usable()]; the calling thread is not counted as busy.
int count();
// The processors this process may run on, at least one.
int usable();
// The count for one look at /proc/loadavg ("0.52 0.58 0.59 3/812 4242": tasks ready to run,
// the caller among them, of all tasks) with `visibleTasks` threads to be seen in /proc:
// `usable` less the other tasks ready to run, at least one. Figures that cannot describe this
// machine give all usable processors: none running (not even the caller), more running than
// exist, or far more tasks than this machine shows (a container sees its host's figures).
int fromLoad(const QByteArray& loadavg, int usable, int visibleTasks);
}
