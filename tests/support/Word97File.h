#pragma once

#include <QByteArray>
#include <QString>

// A Word 97 document (.doc) of one paragraph, the smallest antiword reads: a compound file
// with the WordDocument stream (the file header and the text, one byte per character) and
// the table stream (the piece table and an empty style sheet). The text must be Latin-1.
namespace Word97File {
QByteArray withText(const QString& paragraph);
}
