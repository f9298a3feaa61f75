#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The intents on the command line: `velmora ask "…"`, `velmora summarize [FILE|-]` and
// `velmora translate [--to LANG] [FILE|-]`. The answer goes to standard output; a failure
// or a question the model was needed for and could not answer to standard error with exit
// code 1; wrong use (unknown words, unreadable or binary input) with exit code 2. Messages
// follow the interface language; `--help` after the intent prints the help.
namespace IntentCommand {
// Whether the program's arguments name an intent.
bool isIntent(const QStringList& arguments);
// The message for arguments that are neither an intent, a known option nor a velmora: URL;
// none when the app may start with them.
std::optional<QString> unknownWords(const QStringList& arguments);
// Writes the message to standard error and gives the exit code of wrong use.
int refuse(const QString& message);
// The same, with the usage after the message.
int refuseWithUsage(const QString& message);
// Prints the command line's help to standard output and gives the exit code of success.
int showHelp();
// Whether the intent may write a document (a PDF, a table, a Word file), whose writers need
// the fonts of a GUI application: an ask the document step takes. Every other intent starts
// sooner without one.
bool writesDocuments(const QStringList& arguments);
// Runs the intent the arguments name and gives the process's exit code. Needs a running
// QCoreApplication.
int run(const QStringList& arguments);
}
