#pragma once

#include <QByteArray>
#include <QString>

// Text in the legacy code pages that rich-text and word-processor files name by number
// (1252 for Western Windows, 10000 for Mac Roman, 932 for Shift-JIS, …).
namespace CodePage {
// Bytes the code page cannot map become U+FFFD; an unknown code page reads as Windows-1252.
QString decode(const QByteArray& bytes, int codePage);
// The code page of an RTF font character set (\fcharset); 0 for "the document's default".
int ofCharset(int charset);
}
