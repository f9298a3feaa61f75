#pragma once

#include <QByteArray>
#include <QString>

// The text in a file's bytes as desktop programs save it: UTF-16 after its byte-order mark
// (a spreadsheet's "Unicode text") or, without one, told by its zero bytes; else UTF-8,
// else each line in UTF-8 where it is valid and in Windows-1252 where not, which holds
// Latin-1's printable characters and adds €, „, “ and the dashes where Latin-1 has control codes.
namespace TextEncoding {
bool isUtf16(const QByteArray& bytes);
QString decoded(const QByteArray& bytes);
QString fromWindows1252(const QByteArray& bytes);
}
