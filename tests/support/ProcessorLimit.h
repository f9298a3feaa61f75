#pragma once

class QProcess;

// A child process held to fewer of the processors this process may use, as on a smaller
// machine. The limit is set in the child before its program starts, so the program sizes its
// thread pools by it, as it would on such a machine.
namespace ProcessorLimit {
// How many processors this process may use.
int usable();
// `process`, when started, runs on the first `count` of them (all of them when fewer).
void apply(QProcess& process, int count);
}
