/*
 * Steps through a file's bytes, each call of next() starting where the one before stopped. It
 * takes one line, then swallows the continuation and empty lines after it. The text stays a view
 * into the file until a first continuation makes it move to the joined buffer.
 */
#include "platform/calendar/UnfoldedLines.h"

#include "platform/calendar/ContentLines.h"

using namespace ContentLines;

namespace {

bool startsEmptyLine(char c) {
    return c == '\r' || c == '\n';
}

bool startsContinuation(char c) {
    return c == ' ' || c == '\t';
}

}

bool UnfoldedLines::next() {
    qsizetype at = m_to;
    // Empty lines before the first line belong to none.
    while (at < m_bytes.size() && startsEmptyLine(m_bytes.at(at)))
        at = lineEndAfter(m_bytes, at).next;
    if (at >= m_bytes.size())
        return false;
    m_from = at;
    const LineEnd first = lineEndAfter(m_bytes, at);
    m_text = m_bytes.sliced(at, first.end - at);
    bool joined = false;
    at = first.next;
    while (at < m_bytes.size()) {
        const char c = m_bytes.at(at);
        if (!startsEmptyLine(c) && !startsContinuation(c))
            break;
        const LineEnd end = lineEndAfter(m_bytes, at);
        if (startsContinuation(c)) {
            if (!joined)
                m_joined.assign(m_text.data(), size_t(m_text.size()));
            joined = true;
            // The fold's one blank is dropped, the rest kept: "SUMM" and " ARY" give "SUMMARY".
            m_joined.append(m_bytes.data() + at + 1, size_t(end.end - at - 1));
        }
        at = end.next;
    }
    // The view is set after the last append, since growing the buffer may move it.
    if (joined)
        m_text = QByteArrayView(m_joined.data(), qsizetype(m_joined.size()));
    m_to = at;
    return true;
}
