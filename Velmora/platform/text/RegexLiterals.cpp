#include "platform/text/RegexLiterals.h"

#include "platform/text/IcuBridge.h"
#include "platform/text/RecentTexts.h"
#include "platform/text/Regex.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <unicode/uchar.h>

namespace {

// Clauses kept for a whole pattern: each costs a look through the text.
constexpr std::size_t mostClauses = 3;
// A longer text costs more to look through than the pattern to compile; so does this much work
// (text length times words).
constexpr qsizetype mostCheckedLength = 16 * 1024;
constexpr qsizetype mostCheckWork = 256 * 1024;

// Text as words are compared in it: case-folded, every decimal digit written as 0 and every
// white space as a space, so that "\d" and "\s" in a pattern read as those characters.
QString comparable(QStringView text) {
    QString written;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        written = text.toString();
    } else {
        icu::UnicodeString copy(text.utf16(), int32_t(text.size()));
        copy.foldCase(U_FOLD_CASE_DEFAULT);
        written = IcuBridge::toQString(copy);
    }
    // In place: what is written never gets ahead of what is read.
    QChar* const out = written.data();
    qsizetype length = 0;
    for (qsizetype at = 0; at < written.size(); ++at) {
        const char16_t unit = out[at].unicode();
        if (unit < 0x80) {
            out[length++] = (unit >= u'0' && unit <= u'9') ? u'0'
                            : (unit == u' ' || (unit >= 0x09 && unit <= 0x0D)) ? u' '
                            : (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32)
                                                             : unit;
            continue;
        }
        const bool pair = QChar::isHighSurrogate(unit) && at + 1 < written.size() && out[at + 1].isLowSurrogate();
        const UChar32 c = pair ? UChar32(QChar::surrogateToUcs4(unit, out[at + 1].unicode())) : UChar32(unit);
        if (u_charType(c) == U_DECIMAL_DIGIT_NUMBER) {
            out[length++] = u'0';
        } else if (u_isUWhiteSpace(c)) {
            out[length++] = u' ';
        } else {
            out[length++] = unit;
            if (pair)
                out[length++] = out[at + 1];
        }
        at += pair ? 1 : 0;
    }
    written.truncate(length);
    return written;
}

// A character that ICU's "\b" surely counts as a word's, as it stands in comparable text: a letter,
// digit or "_" that is no combining mark or format character, which "\b" would look past. Iota
// is left out: the combining iota subscript folds to it.
bool surelyWordCharacter(QChar c) {
    if (c.unicode() < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    const UChar32 point = UChar32(c.unicode());
    return !c.isSurrogate() && point != 0x03B9 && u_isUAlphabetic(point) &&
           !u_hasBinaryProperty(point, UCHAR_GRAPHEME_EXTEND) && u_charType(point) != U_FORMAT_CHAR;
}

// Whether the word occurs in the comparable text, at a word's start where it must begin one.
bool occursIn(const QString& text, const RegexLiterals::Word& word) {
    if (!word.startsWord)
        return text.contains(word.text);
    for (qsizetype at = text.indexOf(word.text); at >= 0; at = text.indexOf(word.text, at + 1)) {
        if (at == 0 || !surelyWordCharacter(text.at(at - 1)))
            return true;
    }
    return false;
}

// A word as read from the pattern: a slice of it, and whether a "\b" stands right before it.
struct ReadWord {
    QStringView text;
    bool afterBoundary = false;
};

// The words of a clause: `count` words of the reader's pool from `first`, one of which must occur.
struct WordRange {
    std::size_t first = 0;
    std::size_t count = 0;
};
using Ranges = std::vector<WordRange>;  // every one of these clauses

// Reads ICU's pattern syntax only as far as literal text goes: sets, classes, anchors and
// back references are read over; anything it does not know makes the whole pattern unread.
class PatternReader {
public:
    // With Unicode word boundaries, "\b" follows the word break rules, which also break between
    // two letters: no word is then read as a word's start.
    PatternReader(const QString& pattern, bool unicodeWords) : m_pattern(pattern), m_unicodeWords(unicodeWords) {}

    // The strongest clauses, their words comparable; nothing when the pattern is unread.
    std::vector<RegexLiterals::Clause> read() {
        Ranges clauses = alternation(false);
        if (m_failed || !atEnd())
            return {};
        std::stable_sort(clauses.begin(), clauses.end(), [this](WordRange a, WordRange b) { return stronger(a, b); });
        clauses.resize(std::min(clauses.size(), mostClauses));
        std::vector<RegexLiterals::Clause> read;
        for (const WordRange clause : clauses) {
            RegexLiterals::Clause words;
            words.reserve(clause.count);
            for (std::size_t word = clause.first; word < clause.first + clause.count; ++word)
                words.push_back(comparableWord(m_words[word]));
            read.push_back(std::move(words));
        }
        return read;
    }

private:
    // One item of a sequence: literal text, or anything else (a set, a group, an anchor, a
    // look-around) with what it needs.
    struct Atom {
        QStringView literal;  // a slice of the pattern, or of `m_written`
        Ranges clauses;
    };

    // Literal text read since the last item that is no literal: a slice of the pattern as long
    // as it is one, else text of its own.
    class Run {
    public:
        // `afterBoundary`: the piece stands right after a "\b"; it counts for a run's first piece.
        void append(QStringView piece, bool ofPattern, bool afterBoundary = false) {
            if (m_slice.isEmpty() && m_text.isNull() && !piece.isEmpty())
                m_afterBoundary = afterBoundary;
            if (m_text.isNull() && ofPattern && (m_slice.isEmpty() || m_slice.end() == piece.begin())) {
                m_slice = m_slice.isEmpty() ? piece : QStringView(m_slice.begin(), piece.end());
                return;
            }
            if (m_text.isNull())
                m_text = m_slice.toString();
            m_text += piece;
        }

        // The run as a clause of one word, and a new run begun.
        void endInto(Ranges& need, PatternReader& reader) {
            if (!m_text.isNull()) {
                reader.m_written.push_back(std::move(m_text));
                m_slice = reader.m_written.back();
                m_text = QString();
            }
            if (!m_slice.isEmpty())
                need.push_back(reader.clauseOf({{m_slice, m_afterBoundary}}));
            m_slice = {};
            m_afterBoundary = false;
        }

    private:
        QStringView m_slice;
        QString m_text;
        bool m_afterBoundary = false;
    };

    const QString& m_pattern;
    bool m_unicodeWords;
    qsizetype m_at = 0;
    bool m_failed = false;
    // The group about to be read starts right after a "\b".
    bool m_groupAfterBoundary = false;
    // Every word read, clauses being ranges of it.
    std::vector<ReadWord> m_words;
    // Text that is not a slice of the pattern: code points escapes write ("\t", "\x{e4}"),
    // words pieced together. Views into it stay valid, as a QString's text never moves.
    std::vector<QString> m_written;

    WordRange clauseOf(std::initializer_list<ReadWord> words) {
        m_words.insert(m_words.end(), words);
        return {m_words.size() - words.size(), words.size()};
    }

    // A word after "\b" begins one where it begins with a word's character: "\b" before a mark
    // asks for a word's end instead.
    RegexLiterals::Word comparableWord(const ReadWord& read) const {
        RegexLiterals::Word word{.text = comparable(read.text)};
        word.startsWord = read.afterBoundary && !m_unicodeWords && !word.text.isEmpty() &&
                          surelyWordCharacter(word.text.front());
        return word;
    }

    // Shorter words occur by chance more often; a clause is as strong as its shortest word.
    qsizetype shortestWord(WordRange clause) const {
        qsizetype length = 0;
        for (std::size_t word = clause.first; word < clause.first + clause.count; ++word)
            length = length == 0 ? m_words[word].text.size() : std::min(length, m_words[word].text.size());
        return length;
    }

    bool stronger(WordRange a, WordRange b) const {
        const qsizetype shortestOfA = shortestWord(a);
        const qsizetype shortestOfB = shortestWord(b);
        return shortestOfA != shortestOfB ? shortestOfA > shortestOfB : a.count < b.count;
    }

    WordRange strongest(const Ranges& clauses) const {
        return *std::min_element(clauses.begin(), clauses.end(), [this](WordRange a, WordRange b) { return stronger(a, b); });
    }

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

    // What one of the alternatives needs: a word of each one's strongest clause. `afterBoundary`:
    // they start right after a "\b".
    Ranges alternation(bool afterBoundary) {
        Ranges first;
        sequence(first, afterBoundary);
        if (!next(u'|'))
            return first;
        bool everyOneNeeds = !first.empty();
        Ranges strongestOfEach;
        if (everyOneNeeds)
            strongestOfEach.push_back(strongest(first));
        Ranges alternative;
        while (!m_failed && skip(u'|')) {
            alternative.clear();
            sequence(alternative, afterBoundary);
            everyOneNeeds = everyOneNeeds && !alternative.empty();
            if (everyOneNeeds)
                strongestOfEach.push_back(strongest(alternative));
        }
        if (!everyOneNeeds)
            return {};
        const std::size_t start = m_words.size();
        for (const WordRange clause : strongestOfEach) {
            for (std::size_t word = clause.first; word < clause.first + clause.count; ++word) {
                const ReadWord copied = m_words[word];
                m_words.push_back(copied);
            }
        }
        return {WordRange{start, m_words.size() - start}};
    }

    // Adds to `need` what the sequence from here needs.
    void sequence(Ranges& need, bool startsAfterBoundary) {
        Run run;
        // The next item stands right after a "\b".
        bool afterBoundary = startsAfterBoundary;
        while (!m_failed && !atEnd() && !next(u'|') && !next(u')')) {
            if (const QStringView plain = plainText(); !plain.isEmpty()) {
                run.append(plain, true, std::exchange(afterBoundary, false));
                continue;
            }
            if (skipWordBoundary()) {
                run.endInto(need, *this);
                afterBoundary = true;
                continue;
            }
            const bool itemAfterBoundary = std::exchange(afterBoundary, false);
            m_groupAfterBoundary = itemAfterBoundary;
            const Atom item = atom();
            m_groupAfterBoundary = false;
            const std::optional<qsizetype> least = leastRepeats();
            if (m_failed)
                break;
            if (item.literal.isEmpty()) {
                run.endInto(need, *this);
                if (least.value_or(1) > 0)
                    need.insert(need.end(), item.clauses.begin(), item.clauses.end());
                continue;
            }
            const bool ofPattern = item.literal.data() >= m_pattern.data() &&
                                   item.literal.data() < m_pattern.data() + m_pattern.size();
            if (!least) {
                run.append(item.literal, ofPattern, itemAfterBoundary);
                continue;
            }
            // A repeat applies to the last code point only: it ends the run, and begins the next
            // when it asks for at least one.
            const qsizetype lastLength = item.literal.back().isLowSurrogate() ? 2 : 1;
            const QStringView last = item.literal.right(lastLength);
            run.append(item.literal.chopped(lastLength), ofPattern, itemAfterBoundary);
            if (*least > 0)
                run.append(last, ofPattern, itemAfterBoundary);
            run.endInto(need, *this);
            if (*least > 0)
                run.append(last, ofPattern);
        }
        run.endInto(need, *this);
    }

    // The characters from here that stand for themselves, taken at once, less a last one that a
    // repeat follows: most of a pattern is words.
    QStringView plainText() {
        qsizetype end = m_at;
        while (end < m_pattern.size() && !isSyntax(m_pattern.at(end)))
            ++end;
        if (end > m_at && end < m_pattern.size() && isRepeat(m_pattern.at(end)))
            end -= m_pattern.at(end - 1).isLowSurrogate() && end - 1 > m_at ? 2 : 1;
        const QStringView plain = QStringView(m_pattern).sliced(m_at, end - m_at);
        m_at = end;
        return plain;
    }

    bool skipWordBoundary() {
        if (m_at + 1 >= m_pattern.size() || m_pattern.at(m_at) != u'\\' || m_pattern.at(m_at + 1) != u'b')
            return false;
        m_at += 2;
        return true;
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

    static bool isRepeat(QChar c) { return c == u'?' || c == u'*' || c == u'+' || c == u'{'; }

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
        while (!atEnd() && isAsciiDigit(peek()))
            ++m_at;
        if (m_at == start || m_at - start > 6)
            return fail(), 0;
        const qsizetype least = QStringView(m_pattern).sliced(start, m_at - start).toLongLong();
        if (skip(u',')) {
            while (!atEnd() && isAsciiDigit(peek()))
                ++m_at;
        }
        if (!skip(u'}'))
            fail();
        return least;
    }

    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

    Atom atom() {
        const QChar c = peek();
        if (c == u'(') {
            ++m_at;
            return group();
        }
        if (c == u'[') {
            const qsizetype start = ++m_at;
            skipSet();
            return {.clauses = oneOf(QStringView(m_pattern).sliced(start, std::max(qsizetype(0), m_at - 1 - start)))};
        }
        if (c == u'\\') {
            ++m_at;
            return escape();
        }
        if (c == u'^' || c == u'$') {
            ++m_at;
            return {};
        }
        if (isRepeat(c)) {
            fail();
            return {};
        }
        if (c == u'.' || c == u']' || c == u'}') {
            ++m_at;
            return {};
        }
        return {.literal = takeCodePoint()};
    }

    // A group needs what it holds, and so does a look-ahead or look-behind: the text holds it
    // beside the match. A negative one needs nothing.
    // What a group holds starts where the group does, but for a look-behind's.
    Atom group() {
        const bool afterBoundary = std::exchange(m_groupAfterBoundary, false);
        if (!skip(u'?') || skip(u':') || skip(u'>') || skip(u'='))
            return closed({.clauses = alternation(afterBoundary)});
        if (skip(u'!'))
            return closed(lookingAwayFrom());
        if (skip(u'<')) {
            if (skip(u'='))
                return closed({.clauses = alternation(false)});
            if (skip(u'!'))
                return closed(lookingAwayFrom());
            return named(afterBoundary);
        }
        if (skip(u'#')) {
            while (!atEnd() && !next(u')'))
                ++m_at;
            return closed({});
        }
        return flagged(afterBoundary);
    }

    // A negative look-around requires nothing; what it holds is read over.
    Atom lookingAwayFrom() {
        alternation(false);
        return {};
    }

    // "(?<name>...)".
    Atom named(bool afterBoundary) {
        const qsizetype start = m_at;
        while (!atEnd() && peek().unicode() < 0x80 && peek().isLetterOrNumber())
            ++m_at;
        if (m_at == start || !skip(u'>')) {
            fail();
            return {};
        }
        return closed({.clauses = alternation(afterBoundary)});
    }

    // "(?i)", "(?-i:...)" and the like; one that turns on comments in the pattern makes it unread.
    Atom flagged(bool afterBoundary) {
        bool on = true;
        while (!atEnd() && !next(u')') && !next(u':')) {
            const QChar flag = peek();
            ++m_at;
            if (flag == u'-')
                on = false;
            else if (flag == u'w')
                m_unicodeWords = true;
            else if (flag == u'x' && on)
                return fail(), Atom{};
            else if (flag != u'i' && flag != u'm' && flag != u's' && flag != u'w' && flag != u'd' && flag != u'x')
                return fail(), Atom{};
        }
        if (skip(u')'))
            return {};
        if (!skip(u':'))
            return fail(), Atom{};
        return closed({.clauses = alternation(afterBoundary)});
    }

    Atom closed(Atom atom) {
        if (!skip(u')'))
            fail();
        return atom;
    }

    // A set of a few characters written as they are ("[.,]", "[€$£]") needs one of them.
    Ranges oneOf(QStringView members) {
        constexpr qsizetype mostMembers = 8;
        const auto special = [](QChar c) {
            return c.isSurrogate() || c.isSpace() || c == u'^' || c == u'-' || c == u'[' || c == u']' ||
                   c == u'\\' || c == u'&' || c == u'$' || c == u':' || c == u'{' || c == u'}';
        };
        if (members.isEmpty() || members.size() > mostMembers || std::any_of(members.begin(), members.end(), special))
            return {};
        const std::size_t start = m_words.size();
        for (qsizetype at = 0; at < members.size(); ++at)
            m_words.push_back({members.sliced(at, 1)});
        return {WordRange{start, m_words.size() - start}};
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
                if ((escaped == u'p' || escaped == u'P' || escaped == u'N' || escaped == u'x') && next(u'{'))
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
        case 'B': case 'A': case 'z': case 'Z': case 'G':
            return {};
        // A digit and a white space, as the text is compared.
        case 'd':
            return {.literal = u"0"};
        case 's': case 'h':
            return {.literal = u" "};
        case 'D': case 'w': case 'W': case 'S': case 'H': case 'v': case 'V': case 'R': case 'X':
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
            if (isAsciiDigit(c)) {
                // A back reference or an octal code: text of its own.
                while (!atEnd() && isAsciiDigit(peek()))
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
        return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
};

// The comparable form of the texts last looked through on this thread: the patterns of one
// reading look through the same few texts one after another.
const QString& comparableText(const QString& text) {
    thread_local RecentTexts<QString> recent;
    return recent.of(text, [](const QString& text) { return comparable(text); });
}

}

RegexLiterals::RegexLiterals(const QString& pattern, unsigned options) {
    if (options & Regex::AllowCommentsAndWhitespace)
        return;
    if (options & Regex::IgnoreMetacharacters) {
        if (!pattern.isEmpty())
            m_clauses = {{Word{.text = comparable(pattern)}}};
    } else {
        m_clauses = PatternReader(pattern, options & Regex::UseUnicodeWordBoundaries).read();
    }
    for (const Clause& clause : m_clauses)
        m_words += qsizetype(clause.size());
}

bool RegexLiterals::mayMatch(const QString& text) const {
    if (m_clauses.empty() || text.size() > mostCheckedLength || text.size() * m_words > mostCheckWork)
        return true;
    const QString& comparableText = ::comparableText(text);
    return std::all_of(m_clauses.begin(), m_clauses.end(), [&](const Clause& clause) {
        return std::any_of(clause.begin(), clause.end(), [&](const Word& word) { return occursIn(comparableText, word); });
    });
}
