#pragma once

// How many of the processors this process may use no other task wants right now. Threads
// that spin while they wait for each other (OpenMP teams, llama.cpp's barriers) lose far
// more than their share when a processor they need is busy: workers sized to the idle
// processors keep them from waiting on each other.
namespace IdleProcessors {
// At least one; the calling thread is not counted as busy.
int count();
}
