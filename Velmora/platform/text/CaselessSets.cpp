#include "platform/text/CaselessSets.h"

#include <QStringView>
#include <optional>
#include <unicode/uchar.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace CaselessSets {

namespace {

// All letters closed over case: the letters and the combining iota subscript.
const QString closedLetterMembers = u"\\u0345\\p{L}"_s;

// The widest range of a bracket that is looked at code point by code point.
constexpr char32_t widestRange = 0x3000;

// A character whose closure over case stays within the letters and that mark: a letter, or a
// character that case mapping neither changes nor reaches.
bool closesIntoLetters(char32_t c) {
    return u_isalpha(UChar32(c)) || !u_hasBinaryProperty(UChar32(c), UCHAR_CASE_SENSITIVE);
}

// Reads one bracket's members: whether the bracket may be written out closed, and whether it
// holds all letters (else its closure costs little and it stays).
class Bracket {
public:
    explicit Bracket(QStringView inner) : m_inner(inner) {}

    // True when every member closes into the letters, digits and ASCII marks and \p{L} is one.
    bool closableAsLetters() {
        if (m_inner.isEmpty() || m_inner.front() == u'-')
            return false;
        std::optional<char32_t> previous;
        while (m_at < m_inner.size()) {
            const QChar c = m_inner.at(m_at);
            if (c == u'[' || (c == u'&' && next() == u'&'))
                return false;
            if (c == u'-' && m_at + 1 == m_inner.size()) {
                ++m_at;
                continue;
            }
            if (c == u'-') {
                ++m_at;
                const std::optional<char32_t> last = literal();
                if (!previous || !last || !rangeCloses(*previous, *last))
                    return false;
                previous.reset();
                continue;
            }
            if (c == u'\\' && isSetEscape()) {
                if (!setEscape())
                    return false;
                previous.reset();
                continue;
            }
            previous = literal();
            if (!previous || !closesIntoLetters(*previous))
                return false;
        }
        return m_holdsLetters;
    }

private:
    QChar next() const { return m_at + 1 < m_inner.size() ? m_inner.at(m_at + 1) : QChar(); }

    bool isSetEscape() const {
        const QChar kind = next();
        return kind == u'p' || kind == u'P' || kind == u'd' || kind == u's';
    }

    // \p{L} and the classes inside it or the digits; \P{…} and other properties are left alone.
    bool setEscape() {
        const QChar kind = next();
        m_at += 2;
        if (kind == u'd' || kind == u's')
            return true;
        if (kind == u'P' || m_at >= m_inner.size() || m_inner.at(m_at) != u'{')
            return false;
        const qsizetype close = m_inner.indexOf(u'}', m_at);
        if (close < 0)
            return false;
        const QStringView name = m_inner.sliced(m_at + 1, close - m_at - 1);
        m_at = close + 1;
        m_holdsLetters = m_holdsLetters || name == u"L";
        return name == u"L" || name == u"Lu" || name == u"Ll" || name == u"N" || name == u"Nd";
    }

    // One literal character, written or escaped as an ASCII mark; none for any other escape.
    std::optional<char32_t> literal() {
        if (m_at >= m_inner.size())
            return std::nullopt;
        QChar c = m_inner.at(m_at);
        if (c == u'\\') {
            c = next();
            if (c.isNull() || c.unicode() >= 0x80 || c.isLetterOrNumber())
                return std::nullopt;
            m_at += 2;
            return c.unicode();
        }
        if (c.isHighSurrogate() && m_at + 1 < m_inner.size() && m_inner.at(m_at + 1).isLowSurrogate()) {
            const char32_t pair = QChar::surrogateToUcs4(c, m_inner.at(m_at + 1));
            m_at += 2;
            return pair;
        }
        ++m_at;
        return c.unicode();
    }

    static bool rangeCloses(char32_t first, char32_t last) {
        if (last < first || last - first > widestRange)
            return false;
        for (char32_t c = first; c <= last; ++c)
            if (!closesIntoLetters(c))
                return false;
        return true;
    }

    QStringView m_inner;
    qsizetype m_at = 0;
    bool m_holdsLetters = false;
};

// Where the bracket opened at `open` ends (its ']'), nested brackets and escapes skipped; -1
// when it does not end.
qsizetype bracketEnd(const QString& pattern, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\')
            ++i;
        else if (c == u'[')
            ++depth;
        else if (c == u']' && --depth == 0)
            return i;
    }
    return -1;
}

// Rewrites a pattern front to back, knowing at each point whether case is ignored there.
class Rewriter {
public:
    Rewriter(const QString& pattern, bool caseInsensitive) : m_pattern(pattern), m_caseless(caseInsensitive) {}

    std::optional<QString> rewritten() {
        m_out.reserve(m_pattern.size() + 32);
        while (m_at < m_pattern.size()) {
            const QChar c = m_pattern.at(m_at);
            const bool read = c == u'\\' ? escape() : c == u'(' ? openGroup() : c == u')' ? closeGroup()
                            : c == u'[' ? bracket() : plain();
            if (!read)
                return std::nullopt;
        }
        return m_out;
    }

private:
    bool plain() {
        m_out += m_pattern.at(m_at++);
        return true;
    }

    bool copyTo(qsizetype end) {
        m_out += QStringView(m_pattern).sliced(m_at, end - m_at);
        m_at = end;
        return true;
    }

    bool escape() {
        const QStringView rest = QStringView(m_pattern).sliced(m_at);
        if (rest.startsWith(u"\\Q")) {
            const qsizetype end = m_pattern.indexOf(u"\\E", m_at + 2);
            return copyTo(end < 0 ? m_pattern.size() : end + 2);
        }
        if (m_caseless && rest.startsWith(u"\\p{L}")) {
            m_out += u"(?-i:["_s + closedLetterMembers + u"])"_s;
            m_at += 5;
            return true;
        }
        if (m_caseless && rest.startsWith(u"\\P{L}")) {
            m_out += u"(?-i:[^"_s + closedLetterMembers + u"])"_s;
            m_at += 5;
            return true;
        }
        if (rest.size() > 2 && u"pPxN"_s.contains(rest.at(1)) && rest.at(2) == u'{') {
            const qsizetype close = m_pattern.indexOf(u'}', m_at);
            return close >= 0 && copyTo(close + 1);
        }
        return copyTo(std::min(m_at + 2, m_pattern.size()));
    }

    // "(?i)" changes the rest of the group, "(?-i:" opens a group of its own, "(?#" is a comment.
    bool openGroup() {
        const QStringView rest = QStringView(m_pattern).sliced(m_at);
        if (rest.startsWith(u"(?#")) {
            const qsizetype close = m_pattern.indexOf(u')', m_at);
            return close >= 0 && copyTo(close + 1);
        }
        m_outer.push_back(m_caseless);
        if (!rest.startsWith(u"(?"))
            return plain();
        qsizetype i = 2;
        bool on = true;
        std::optional<bool> caseless;
        for (; i < rest.size() && u"imswux-"_s.contains(rest.at(i)); ++i) {
            if (rest.at(i) == u'-')
                on = false;
            else if (rest.at(i) == u'x')
                return false;
            else if (rest.at(i) == u'i')
                caseless = on;
        }
        if (i < rest.size() && (rest.at(i) == u')' || rest.at(i) == u':')) {
            if (rest.at(i) == u')')
                m_outer.pop_back();
            m_caseless = caseless.value_or(m_caseless);
            return copyTo(m_at + i + 1);
        }
        return copyTo(m_at + 2);
    }

    bool closeGroup() {
        if (m_outer.empty())
            return false;
        m_caseless = m_outer.back();
        m_outer.pop_back();
        return plain();
    }

    bool bracket() {
        const qsizetype end = bracketEnd(m_pattern, m_at);
        if (end < 0)
            return false;
        const bool negated = end > m_at + 1 && m_pattern.at(m_at + 1) == u'^';
        const qsizetype innerStart = m_at + (negated ? 2 : 1);
        const QStringView inner = QStringView(m_pattern).sliced(innerStart, end - innerStart);
        if (!m_caseless || !Bracket(inner).closableAsLetters())
            return copyTo(end + 1);
        m_out += u"(?-i:["_s + (negated ? u"^"_s : QString()) + u"\\u0345"_s;
        m_out += inner;
        m_out += u"])"_s;
        m_at = end + 1;
        return true;
    }

    const QString& m_pattern;
    qsizetype m_at = 0;
    bool m_caseless;
    std::vector<bool> m_outer;  // whether case was ignored outside each open group
    QString m_out;
};

}

QString closedBeforehand(const QString& pattern, bool caseInsensitive) {
    if (!pattern.contains(u"\\p{L") && !pattern.contains(u"\\P{L}"))
        return pattern;
    return Rewriter(pattern, caseInsensitive).rewritten().value_or(pattern);
}

}
