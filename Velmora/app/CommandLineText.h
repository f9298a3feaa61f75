#pragma once

#include "app/SingleInstance.h"

#include <QString>

class AttachmentLoadError;

// What the command line says, in the interface language: its usage and help, and why it
// refuses words or input. The window says the loader's refusals in German; a terminal gets
// them in the interface language.
namespace CommandLineText {
// The forms of the command, one a line, with their placeholders in the interface language.
QString usage();
// The usage, what each form does and what the exit codes mean. Options that exist only
// for tests are not listed.
QString help();

QString unknownOption(const QString& option);
QString unknownCommand(const QString& word);
// `command` ("summarize", "--send") was given a text that is empty or only blanks.
QString emptyText(const QString& command);

// Why a file cannot be read, naming it as the loader does.
QString refusedFile(const AttachmentLoadError& error);
// The same of standard input, which is read through a private file the user never named.
QString refusedStandardInput(const AttachmentLoadError& error);

// Why a later start's request did not reach the running app, whose socket is `socket`.
QString notHandedOver(SingleInstance::HandOver outcome, const QString& socket);

// Why the window does not open: its module `module` is not installed, or not whole.
QString windowMissing(const QString& module);
}
