#pragma once

#include <QByteArrayView>
#include <string>

// The lines of a calendar file one at a time, continuation lines joined as
// ContentLines::unfolded joins them, without a copy of the file: a line that folds nothing is
// read in place, a folded one is joined in a buffer that the next folded line reuses. Each line
// knows where it is written: from its first byte to the next line's, so the continuation and
// empty lines after it are its own, and cutting the file at such bounds leaves whole lines.
class UnfoldedLines {
public:
    // The file after any byte-order mark.
    explicit UnfoldedLines(QByteArrayView file) : m_bytes(file) {}

    // Moves to the next line; false after the last.
    bool next();
    // Valid until the next call of next().
    QByteArrayView text() const { return m_text; }
    qsizetype writtenFrom() const { return m_from; }
    qsizetype writtenTo() const { return m_to; }

private:
    QByteArrayView m_bytes;
    QByteArrayView m_text;
    qsizetype m_from = 0;
    qsizetype m_to = 0;
    std::string m_joined;
};
