#pragma once

#include <QChar>
#include <QString>

// Spaces in the Unicode sense (every space separator, the no-break space included) and the
// tab, for trimming cells, lines and names. Line breaks are not among them.
namespace Spaces {
// ASCII first: a table's millions of cells are mostly ASCII, and the category lookup is no inline.
inline bool isSpaceOrTab(QChar c) {
    if (c.unicode() < 0x80)
        return c == u' ' || c == u'\t';
    return c.category() == QChar::Separator_Space;
}
QString trimmed(const QString& text);
}
