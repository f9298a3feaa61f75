#pragma once

#include <cstdio>

// Libraries the window loads (sound, printer and scanner discovery, the model, Qt itself)
// write their chatter straight to standard error. Their lines go to the system log
// instead; the terminal keeps the errors that stop something.
namespace LibraryLog {

// Points standard error at the system log and installs a Qt message handler that writes
// critical and fatal messages to the terminal and the rest to the system log. The log is
// written from a thread of its own, so a stalled log daemon holds up no one (lines it cannot
// take are dropped); a fatal message brings the last lines before it to the terminal too,
// as they tell why a start ended ("could not connect to display") where no log daemon runs.
// Call once, before the window's libraries load.
void routeToSystemLog();
// Where the program's own messages go: the terminal's standard error, also once the
// libraries' output is routed away.
std::FILE* terminalStream();

}
