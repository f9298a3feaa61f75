#pragma once

#include "app/AppInbox.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QIODevice;

// The desktop's ways into the app, in place of a services menu: `velmora --summarize FILE…`,
// `velmora --translate FILE…` and `velmora --send FILE…|-` (a file manager's "Open with", a
// desktop action, or a keyboard shortcut with the selection piped in). The request goes to
// the running app's inbox and waits in the chat's input for Send.
namespace ServiceCommand {
// Whether the arguments (the program first) ask for one of the three services.
bool isServiceCommand(const QStringList& arguments);

struct Parsed {
    std::optional<AppInbox::Item> request;
    QString error;  // set when the arguments are wrong; the request is then empty
};
// The request the arguments ask for: files as absolute file URLs (relative to
// `workingFolder`), or with "-" the text read from `input` to its end, less one final line
// end (of a Word or OpenDocument file piped in, its text). Files and "-" never mix; a
// request without either, or with more than maxFiles files, is wrong.
Parsed parse(const QStringList& arguments, const QString& workingFolder, QIODevice& input);
// Why the request is not handed over, in the interface language: its text is empty, blank
// or binary, or one of its files cannot be attached (missing, a folder, no regular file, no
// text) or is a text file of blanks only (the first such is named); none when it may be tried.
std::optional<QString> refusal(const AppInbox::Item& request);

// For a summary or a translation, why one of the request's files gives the model no text:
// the loader reads each whole, as `velmora summarize` does, and refuses a document without
// text; a blank text file too long for `refusal` to judge is refused here. None when every
// file can be read, or for a request of another kind.
QCoro::Task<std::optional<QString>> textlessDocument(AppInbox::Item request);

// One line for the single-instance socket, and back. decode gives nothing for a line that
// is no well-formed service request, so such a line is taken as a URL.
QByteArray encode(const AppInbox::Item& request);
std::optional<AppInbox::Item> decode(const QString& line);

// The longest text a request carries, in UTF-8 bytes.
inline constexpr qsizetype maxTextBytes = 1024 * 1024;
// The most files one request carries: more than a person selects in a file manager, and
// few enough that loading them cannot keep the app busy for minutes.
inline constexpr qsizetype maxFiles = 1000;
}
