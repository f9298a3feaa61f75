#pragma once

#include <QStringList>

// The intents on the command line: `velmora ask "…"`, `velmora summarize [FILE|-]` and
// `velmora translate [--to LANG] [FILE|-]`. The answer goes to standard output; a failure,
// an unavailable model or empty input to standard error with a non-zero exit code.
namespace IntentCommand {
// Whether the program's arguments name an intent.
bool isIntent(const QStringList& arguments);
// Runs the intent the arguments name and gives the process's exit code. Needs a running
// QCoreApplication.
int run(const QStringList& arguments);
}
