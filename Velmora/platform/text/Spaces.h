#pragma once

#include <QChar>
#include <QString>

// Spaces in the Unicode sense (every space separator, the no-break space included) and the
// tab, for trimming cells, lines and names. Line breaks are not among them.
namespace Spaces {
bool isSpaceOrTab(QChar c);
QString trimmed(const QString& text);
}
