#include "platform/text/RegexLiterals.h"

#include "platform/text/IcuBridge.h"
#include "platform/text/Regex.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <optional>

namespace {

// Words are slices of the pattern, or of text the reader wrote (escapes, words in pieces).
using Clause = std::vector<QStringView>;  // one of these words
using Clauses = std::vector<Clause>;      // every one of these clauses

// Clauses kept for a whole pattern: each costs a look through the text.
constexpr std::size_t mostClauses = 3;
// Past this much work (text length times words) the compiled pattern decides sooner.
constexpr qsizetype mostCheckWork = 4'000'000;

QString folded(QStringView text) {
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toLower();
    icu::UnicodeString copy(text.utf16(), int32_t(text.size()));
    copy.foldCase(U_FOLD_CASE_DEFAULT);
    return IcuBridge::toQString(copy);
}

// Shorter words occur by chance more often; a clause is as strong as its shortest word.
qsizetype shortestWord(const Clause& clause) {
    qsizetype length = 0;
    for (const QStringView word : clause)
        length = length == 0 ? word.size() : std::min(length, word.size());
    return length;
}

bool stronger(const Clause& a, const Clause& b) {
    const qsizetype shortestOfA = shortestWord(a);
    const qsizetype shortestOfB = shortestWord(b);
    return shortestOfA != shortestOfB ? shortestOfA > shortestOfB : a.size() < b.size();
}

const Clause& strongest(const Clauses& clauses) {
    return *std::min_element(clauses.begin(), clauses.end(), stronger);
}

// Reads ICU's pattern syntax only as far as literal text goes: sets, classes, anchors and
// back references are read over; anything it does not know makes the whole pattern unread.
class PatternReader {
public:
    explicit PatternReader(const QString& pattern) : m_pattern(pattern) {}

    std::optional<Clauses> read() {
        Clauses clauses = alternation();
        if (m_failed || !atEnd())
            return std::nullopt;
        return clauses;
    }

private:
    // One item of a sequence: literal text, something that matches text of its own (a set, a
    // group), or something that matches no text (an anchor, a look-around, a flag change).
    struct Atom {
        QStringView literal;  // a slice of the pattern, or of `written` below
        Clauses clauses;
        bool zeroWidth = false;
    };

    const QString& m_pattern;
    qsizetype m_at = 0;
    bool m_failed = false;
    // Text that is not a slice of the pattern: code points escapes write ("\t", "\x{e4}"),
    // words pieced together. Views into it stay valid, as a QString's text never moves.
    std::vector<QString> m_written;

    bool atEnd() const { return m_at >= m_pattern.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_pattern.at(m_at); }
    bool next(QChar c) const { return !atEnd() && m_pattern.at(m_at) == c; }
    bool skip(QChar c) {
        if (!next(c))
            return false;
        ++m_at;
        return true;
    }
    void fail() {
        m_failed = true;
        m_at = m_pattern.size();
    }

    // One code point, a surrogate pair whole.
    QStringView takeCodePoint() {
        const qsizetype length =
            m_pattern.at(m_at).isHighSurrogate() && m_at + 1 < m_pattern.size() && m_pattern.at(m_at + 1).isLowSurrogate()
                ? 2
                : 1;
        const QStringView codePoint = QStringView(m_pattern).sliced(m_at, length);
        m_at += length;
        return codePoint;
    }

    Atom written(char32_t codePoint) {
        m_written.push_back(QString::fromUcs4(&codePoint, 1));
        return {.literal = m_written.back()};
    }

    // What one of the alternatives needs: a word of each one's strongest clause.
    Clauses alternation() {
        Clauses first = sequence();
        if (!next(u'|'))
            return first;
        bool everyOneNeeds = !first.empty();
        Clause words = everyOneNeeds ? strongest(first) : Clause();
        while (!m_failed && skip(u'|')) {
            const Clauses alternative = sequence();
            everyOneNeeds = everyOneNeeds && !alternative.empty();
            if (everyOneNeeds) {
                const Clause& best = strongest(alternative);
                words.insert(words.end(), best.begin(), best.end());
            }
        }
        return everyOneNeeds ? Clauses{std::move(words)} : Clauses();
    }

    // Literal text read since the last item that is no literal: a slice of the pattern as long
    // as it is one, else text of its own.
    class Run {
    public:
        void append(QStringView piece, bool ofPattern) {
            if (m_text.isNull() && ofPattern && (m_slice.isEmpty() || m_slice.end() == piece.begin())) {
                m_slice = m_slice.isEmpty() ? piece : QStringView(m_slice.begin(), piece.end());
                return;
            }
            if (m_text.isNull())
                m_text = m_slice.toString();
            m_text += piece;
        }

        // The run as a clause of one word, and a new run begun.
        void endInto(Clauses& need, std::vector<QString>& written) {
            if (!m_text.isNull()) {
                written.push_back(std::move(m_text));
                m_slice = written.back();
                m_text = QString();
            }
            if (!m_slice.isEmpty())
                need.push_back({m_slice});
            m_slice = {};
        }

    private:
        QStringView m_slice;
        QString m_text;
    };

    Clauses sequence() {
        Clauses need;
        Run run;
        while (!m_failed && !atEnd() && !next(u'|') && !next(u')')) {
            if (const QStringView plain = plainText(); !plain.isEmpty()) {
                run.append(plain, true);
                continue;
            }
            const Atom item = atom();
            const std::optional<qsizetype> least = leastRepeats();
            if (m_failed)
                break;
            if (item.literal.isEmpty()) {
                run.endInto(need, m_written);
                if (least.value_or(1) > 0)
                    need.insert(need.end(), item.clauses.begin(), item.clauses.end());
                continue;
            }
            const bool ofPattern = item.literal.data() >= m_pattern.data() &&
                                   item.literal.data() < m_pattern.data() + m_pattern.size();
            if (!least) {
                run.append(item.literal, ofPattern);
                continue;
            }
            // A repeat applies to the last code point only: it ends the run, and begins the next
            // when it asks for at least one.
            const qsizetype lastLength = item.literal.back().isLowSurrogate() ? 2 : 1;
            const QStringView last = item.literal.right(lastLength);
            run.append(item.literal.chopped(lastLength), ofPattern);
            if (*least > 0)
                run.append(last, ofPattern);
            run.endInto(need, m_written);
            if (*least > 0)
                run.append(last, ofPattern);
        }
        run.endInto(need, m_written);
        return need;
    }

    // The characters from here that stand for themselves, taken at once, less a last one that a
    // repeat follows: most of a pattern is words.
    QStringView plainText() {
        qsizetype end = m_at;
        while (end < m_pattern.size() && !isSyntax(m_pattern.at(end)))
            ++end;
        if (end < m_pattern.size() && QStringView(u"?*+{").contains(m_pattern.at(end)) && end > m_at)
            end -= m_pattern.at(end - 1).isLowSurrogate() && end - 1 > m_at ? 2 : 1;
        const QStringView plain = QStringView(m_pattern).sliced(m_at, end - m_at);
        m_at = end;
        return plain;
    }

    static bool isSyntax(QChar c) {
        switch (c.unicode()) {
        case '\\': case '^': case '$': case '.': case '|': case '?': case '*':
        case '+': case '(': case ')': case '[': case ']': case '{': case '}':
            return true;
        default:
            return false;
        }
    }

    // The least count of a repeat after an item; none without a repeat.
    std::optional<qsizetype> leastRepeats() {
        std::optional<qsizetype> least;
        if (skip(u'?') || skip(u'*'))
            least = 0;
        else if (skip(u'+'))
            least = 1;
        else if (skip(u'{'))
            least = interval();
        if (least && !skip(u'?'))
            skip(u'+');
        return least;
    }

    // "{n}", "{n,}" or "{n,m}" after its brace: n.
    qsizetype interval() {
        const qsizetype start = m_at;
        while (!atEnd() && peek().isDigit() && peek().unicode() < 0x80)
            ++m_at;
        if (m_at == start || m_at - start > 6)
            return fail(), 0;
        const qsizetype least = QStringView(m_pattern).sliced(start, m_at - start).toLongLong();
        if (skip(u',')) {
            while (!atEnd() && peek().isDigit() && peek().unicode() < 0x80)
                ++m_at;
        }
        if (!skip(u'}'))
            fail();
        return least;
    }

    Atom atom() {
        const QChar c = peek();
        if (c == u'(') {
            ++m_at;
            return group();
        }
        if (c == u'[') {
            ++m_at;
            skipSet();
            return {};
        }
        if (c == u'\\') {
            ++m_at;
            return escape();
        }
        if (c == u'^' || c == u'$') {
            ++m_at;
            return {.zeroWidth = true};
        }
        if (c == u'?' || c == u'*' || c == u'+' || c == u'{') {
            fail();
            return {};
        }
        if (c == u'.' || c == u']' || c == u'}') {
            ++m_at;
            return {};
        }
        return {.literal = takeCodePoint()};
    }

    Atom group() {
        if (!skip(u'?'))
            return closed({.clauses = alternation()});
        if (skip(u':') || skip(u'>'))
            return closed({.clauses = alternation()});
        if (skip(u'='))
            return closed({.clauses = alternation(), .zeroWidth = true});
        if (skip(u'!'))
            return closed(lookingAwayFrom());
        if (skip(u'<')) {
            if (skip(u'='))
                return closed({.clauses = alternation(), .zeroWidth = true});
            if (skip(u'!'))
                return closed(lookingAwayFrom());
            return named();
        }
        if (skip(u'#')) {
            while (!atEnd() && !next(u')'))
                ++m_at;
            return closed({.zeroWidth = true});
        }
        return flagged();
    }

    // A negative look-around requires nothing; what it holds is read over.
    Atom lookingAwayFrom() {
        alternation();
        return {.zeroWidth = true};
    }

    // "(?<name>...)".
    Atom named() {
        const qsizetype start = m_at;
        while (!atEnd() && peek().unicode() < 0x80 && peek().isLetterOrNumber())
            ++m_at;
        if (m_at == start || !skip(u'>')) {
            fail();
            return {};
        }
        return closed({.clauses = alternation()});
    }

    // "(?i)", "(?-i:...)" and the like; one that turns on comments in the pattern makes it unread.
    Atom flagged() {
        bool on = true;
        while (!atEnd() && !next(u')') && !next(u':')) {
            const QChar flag = peek();
            ++m_at;
            if (flag == u'-')
                on = false;
            else if (flag == u'x' && on)
                return fail(), Atom{};
            else if (!QStringView(u"imswd").contains(flag) && flag != u'x')
                return fail(), Atom{};
        }
        if (skip(u')'))
            return {.zeroWidth = true};
        if (!skip(u':'))
            return fail(), Atom{};
        return closed({.clauses = alternation()});
    }

    Atom closed(Atom atom) {
        if (!skip(u')'))
            fail();
        return atom;
    }

    // Past a set's closing bracket, nested sets and escapes included.
    void skipSet() {
        skip(u'^');
        if (next(u']'))
            return fail();
        for (int depth = 1; depth > 0;) {
            if (atEnd())
                return fail();
            const QChar c = m_pattern.at(m_at++);
            if (c == u'\\') {
                if (atEnd())
                    return fail();
                const QChar escaped = m_pattern.at(m_at++);
                if (QStringView(u"pPNx").contains(escaped) && next(u'{'))
                    skipPast(u'}');
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']') {
                --depth;
            }
        }
    }

    void skipPast(QChar end) {
        const qsizetype at = m_pattern.indexOf(end, m_at);
        if (at < 0)
            return fail();
        m_at = at + 1;
    }

    Atom escape() {
        if (atEnd())
            return fail(), Atom{};
        if (m_pattern.at(m_at).unicode() >= 0x80 || !m_pattern.at(m_at).isLetterOrNumber())
            return {.literal = takeCodePoint()};
        const QChar c = m_pattern.at(m_at++);
        switch (c.unicode()) {
        case 'Q':
            return quoted();
        case 'x':
            return next(u'{') ? codePoint(1, 8, true) : codePoint(2, 2, false);
        case 'u':
            return codePoint(4, 4, false);
        case 'U':
            return codePoint(8, 8, false);
        case 't':
            return written(u'\t');
        case 'n':
            return written(u'\n');
        case 'r':
            return written(u'\r');
        case 'f':
            return written(u'\f');
        case 'a':
            return written(0x07);
        case 'e':
            return written(0x1b);
        case 'b': case 'B': case 'A': case 'z': case 'Z': case 'G':
            return {.zeroWidth = true};
        case 'd': case 'D': case 'w': case 'W': case 's': case 'S':
        case 'h': case 'H': case 'v': case 'V': case 'R': case 'X':
            return {};
        case 'p': case 'P': case 'N':
            if (next(u'{'))
                skipPast(u'}');
            else if (c != u'N' && !atEnd())
                takeCodePoint();
            else
                fail();
            return {};
        case 'k':
            if (!skip(u'<'))
                return fail(), Atom{};
            skipPast(u'>');
            return {};
        case 'c':
            if (atEnd())
                return fail(), Atom{};
            takeCodePoint();
            return {};
        default:
            if (c.isDigit()) {
                // A back reference or an octal code: text of its own.
                while (!atEnd() && peek().isDigit() && peek().unicode() < 0x80)
                    ++m_at;
                return {};
            }
            return fail(), Atom{};
        }
    }

    // "\Q...\E": every character as it stands, to "\E" or the end.
    Atom quoted() {
        const qsizetype end = m_pattern.indexOf(QStringLiteral("\\E"), m_at);
        const QStringView text = QStringView(m_pattern).sliced(m_at, (end < 0 ? m_pattern.size() : end) - m_at);
        m_at = end < 0 ? m_pattern.size() : end + 2;
        return {.literal = text};
    }

    // A code point written in hexadecimal, in braces or with a fixed count of digits.
    Atom codePoint(int leastDigits, int mostDigits, bool braced) {
        if (braced)
            ++m_at;
        const qsizetype start = m_at;
        while (!atEnd() && m_at - start < mostDigits && isHexDigit(peek()))
            ++m_at;
        bool read = false;
        const char32_t value = QStringView(m_pattern).sliced(start, m_at - start).toUInt(&read, 16);
        if (m_at - start < leastDigits || !read || value > 0x10FFFF || (braced && !skip(u'}')))
            return fail(), Atom{};
        return written(value);
    }

    static bool isHexDigit(QChar c) {
        return c.unicode() < 0x80 && (c.isDigit() || QStringView(u"abcdefABCDEF").contains(c));
    }
};

// The strongest clauses, their words folded.
std::vector<QStringList> folded(Clauses clauses) {
    std::stable_sort(clauses.begin(), clauses.end(), stronger);
    if (clauses.size() > mostClauses)
        clauses.resize(mostClauses);
    std::vector<QStringList> kept;
    for (const Clause& clause : clauses) {
        QStringList words;
        words.reserve(qsizetype(clause.size()));
        for (const QStringView word : clause)
            words.append(folded(word));
        kept.push_back(std::move(words));
    }
    return kept;
}

// The folded form of the text last looked through on this thread: the patterns of one reading
// all look through the same message.
const QString& foldedText(const QString& text) {
    thread_local QString lastText;
    thread_local QString lastFolded;
    if (lastText.size() != text.size() || lastText != text) {
        lastText = QString(text.constData(), text.size());
        lastFolded = folded(text);
    }
    return lastFolded;
}

}

RegexLiterals::RegexLiterals(const QString& pattern, unsigned options) {
    if (options & Regex::AllowCommentsAndWhitespace)
        return;
    if (options & Regex::IgnoreMetacharacters) {
        m_clauses = folded(pattern.isEmpty() ? Clauses() : Clauses{{pattern}});
    } else {
        PatternReader reader(pattern);
        if (const std::optional<Clauses> clauses = reader.read())
            m_clauses = folded(*clauses);
    }
    for (const QStringList& clause : m_clauses)
        m_words += clause.size();
}

bool RegexLiterals::mayMatch(const QString& text) const {
    if (m_clauses.empty() || text.size() * m_words > mostCheckWork)
        return true;
    const QString& foldedText = ::foldedText(text);
    return std::all_of(m_clauses.begin(), m_clauses.end(), [&](const QStringList& clause) {
        return std::any_of(clause.begin(), clause.end(), [&](const QString& word) { return foldedText.contains(word); });
    });
}
