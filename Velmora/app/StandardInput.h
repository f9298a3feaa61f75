#pragma once

#include <QByteArray>
#include <QtGlobal>

class QFile;
class QIODevice;

// Reading what is piped into the program, to its end: a pipe hands over its bytes in pieces
// as the writer makes them, so one read gives only what has arrived so far.
namespace StandardInput {

struct Read {
    QByteArray bytes;  // at most the cap; empty when too large or failed
    bool tooLarge = false;
    bool failed = false;
};

// Everything up to the end of `input`; more than `maxBytes` is refused, not read.
Read readAll(QIODevice& input, qint64 maxBytes);
// Puts /dev/null on those of descriptors 0, 1 and 2 the caller closed (`velmora … <&-`).
// Call it first in main, before Qt opens anything: Qt's event loop would take a free 0 for
// itself, and reading standard input would then wait forever. Closed input reads as empty.
void fillClosedStandardDescriptors();
// Opens the process's standard input in `file` for readAll: unbuffered, and blocking even
// when the caller left it non-blocking. False when there is none.
bool open(QFile& file);

}
