#pragma once

// Libraries the window loads (sound, printer and scanner discovery, the model, Qt itself)
// write their chatter straight to standard error. Their lines go to the system log
// instead; the terminal keeps the errors that stop something.
namespace LibraryLog {

// Points standard error at the system log and installs a Qt message handler that writes
// critical and fatal messages to the terminal and the rest to the system log. Call once,
// before the window's libraries load.
void routeToSystemLog();

}
