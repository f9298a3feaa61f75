#include "platform/text/Regex.h"

#include "platform/text/CaselessSets.h"
#include "platform/text/IcuBridge.h"
#include "platform/text/RegexLiterals.h"

#include <QDebug>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <atomic>
#include <mutex>
#include <utility>
#include <unicode/regex.h>

Q_LOGGING_CATEGORY(regexLog, "velmora.regex", QtCriticalMsg)

namespace {

// ICU counts a search's work (all of it, for allMatches and the replacements) in units of
// 10,000 steps of its engine, about 80 µs on an idle core. A linear pattern over a megabyte of
// text needs at most about a thousand; one that backtracks without end reaches this within a
// third of a second and then finds nothing instead of holding the turn.
constexpr int32_t matchStepLimit = 4'000;

uint32_t icuFlags(unsigned options) {
    uint32_t flags = 0;
    if (options & Regex::CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Regex::DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & Regex::AnchorsMatchLines) flags |= UREGEX_MULTILINE;
    if (options & Regex::AllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & Regex::IgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & Regex::UseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
    return flags;
}

QString describe(UErrorCode status, const UParseError& where) {
    return QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(u_errorName(status))).arg(where.offset);
}

// The name of a group opened at `at` ("(?<name>"), or nothing; "(?<=" and "(?<!" open no name.
QString groupNameAt(const QString& source, qsizetype at) {
    if (!QStringView(source).sliced(at).startsWith(u"(?<")) return QString();
    const qsizetype start = at + 3;
    qsizetype end = start;
    while (end < source.size() && source.at(end).unicode() < 0x80 && source.at(end).isLetterOrNumber()) ++end;
    if (end == start || !source.at(start).isLetter() || end >= source.size() || source.at(end) != u'>') return QString();
    return source.mid(start, end - start);
}

// ICU offers no list of group names, so candidates are read from the pattern text and
// confirmed by the compiled pattern; a look-alike inside a class or quote is not confirmed
// unless a real group carries the same name. A plain scan: no second regex engine per pattern.
QStringList namesOfGroups(const icu::RegexPattern& pattern, const QString& source, int groupCount) {
    QStringList names(groupCount + 1, QString());
    for (qsizetype at = source.indexOf(u"(?<"); at >= 0; at = source.indexOf(u"(?<", at + 1)) {
        const QString name = groupNameAt(source, at);
        if (name.isEmpty()) continue;
        UErrorCode status = U_ZERO_ERROR;
        const int32_t number = pattern.groupNumberFromName(IcuBridge::alias(name), status);
        if (U_SUCCESS(status) && number > 0 && number <= groupCount) names[number] = name;
    }
    return names;
}

QString slice(const QString& text, int32_t start, int32_t end) {
    if (start < 0) return QString();
    return QString(text.constData() + start, end - start);
}

// A pattern as ICU compiled it. Only read from then on (each search makes its own matcher),
// so threads and copies share it.
struct Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
    QString error;
    QStringList groupNames;
    mutable std::atomic<bool> timeOutNoted = false;

    Compiled(const QString& source, unsigned options) {
        const bool literal = options & (Regex::IgnoreMetacharacters | Regex::AllowCommentsAndWhitespace);
        const QString closed =
            literal ? source : CaselessSets::closedBeforehand(source, options & Regex::CaseInsensitive);
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        pattern.reset(icu::RegexPattern::compile(IcuBridge::alias(closed), icuFlags(options), where, status));
        if (U_FAILURE(status) && closed != source) {
            // The error is told where it stands in the pattern as written.
            status = U_ZERO_ERROR;
            pattern.reset(icu::RegexPattern::compile(IcuBridge::alias(source), icuFlags(options), where, status));
        }
        if (U_FAILURE(status)) {
            pattern.reset();
            error = describe(status, where);
            return;
        }
        std::unique_ptr<icu::RegexMatcher> probe(pattern->matcher(status));
        const int groupCount = probe && U_SUCCESS(status) ? probe->groupCount() : 0;
        groupNames = (options & Regex::IgnoreMetacharacters) ? QStringList(groupCount + 1, QString())
                                                             : namesOfGroups(*pattern, source, groupCount);
    }
};

// Compiling costs far more than a search over a short message, and rules build the same
// patterns again and again (in functions, from word lists): each pattern with its options is
// compiled, and read for its words, once for the process. Patterns made from outside text
// have no end, so past a bound a store starts afresh; patterns in use keep what was made.
template <typename Made>
std::shared_ptr<const Made> madeOnce(const QString& pattern, unsigned options) {
    constexpr qsizetype mostPatterns = 4096;
    constexpr qsizetype mostCharacters = 4 * 1024 * 1024;
    using Key = std::pair<unsigned, QString>;
    static QMutex lock;
    static QHash<Key, std::shared_ptr<const Made>> kept;
    static qsizetype characters = 0;
    const Key key{options, pattern};
    {
        const QMutexLocker locker(&lock);
        if (const auto found = kept.constFind(key); found != kept.cend())
            return *found;
    }
    auto made = std::make_shared<const Made>(pattern, options);
    const QMutexLocker locker(&lock);
    if (kept.size() >= mostPatterns || characters + pattern.size() > mostCharacters) {
        kept.clear();
        characters = 0;
    }
    characters += pattern.size();
    return *kept.insert(key, std::move(made));
}

// A pattern compiled when it is first searched with, and only for a text that holds its words:
// rules build many patterns together and most messages are decided before the last of them is
// needed, or lack the words of most. Copies share the compilation.
class LazyPattern {
public:
    LazyPattern(const QString& source, unsigned options) : m_source(source), m_options(options) {}

    const Compiled& get() {
        std::call_once(m_compiledOnce, [this] { m_compiled = madeOnce<Compiled>(m_source, m_options); });
        return *m_compiled;
    }

    // False when the pattern cannot match anywhere in `text`, known without compiling it.
    bool mayMatch(const QString& text) {
        std::call_once(m_literalsOnce, [this] { m_literals = madeOnce<RegexLiterals>(m_source, m_options); });
        return m_literals->mayMatch(text);
    }

private:
    QString m_source;
    unsigned m_options;
    std::once_flag m_compiledOnce;
    std::shared_ptr<const Compiled> m_compiled;
    std::once_flag m_literalsOnce;
    std::shared_ptr<const RegexLiterals> m_literals;
};

} // namespace

QString RegexMatch::group(const QString& name) const {
    const qsizetype index = groupNames.indexOf(name);
    return index > 0 ? groups.value(index) : QString();
}

struct Regex::Impl {
    QString source;
    std::shared_ptr<LazyPattern> lazy;

    Impl(const QString& pattern, unsigned options)
        : source(pattern), lazy(std::make_shared<LazyPattern>(pattern, options)) {}

    const icu::RegexPattern* compiled() const { return lazy->get().pattern.get(); }

    // True when `status` holds a failure; a search that ran out of time is noted once a pattern.
    bool failed(UErrorCode status) const {
        if (status == U_REGEX_TIME_OUT && !lazy->get().timeOutNoted.exchange(true))
            qCWarning(regexLog) << "A search ran out of time and counts as no match:" << source;
        return U_FAILURE(status);
    }

    std::unique_ptr<icu::RegexMatcher> newMatcher() const {
        if (!compiled()) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(compiled()->matcher(status));
        return U_SUCCESS(status) ? std::move(matcher) : nullptr;
    }

    // A matcher per search keeps a Regex usable from several threads at once. The matcher
    // reads `input` in place, so it must outlive the matcher.
    std::unique_ptr<icu::RegexMatcher> matcherOn(const icu::UnicodeString& input) const {
        auto matcher = newMatcher();
        if (!matcher) return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        matcher->setTimeLimit(matchStepLimit, status);
        matcher->reset(input);
        return matcher;
    }

    RegexMatch current(const icu::RegexMatcher& matcher, const QString& text) const {
        UErrorCode status = U_ZERO_ERROR;
        RegexMatch match;
        match.start = matcher.start(status);
        match.length = matcher.end(status) - match.start;
        for (int32_t g = 0; g <= matcher.groupCount(); ++g)
            match.groups.append(slice(text, matcher.start(g, status), matcher.end(g, status)));
        match.groupNames = lazy->get().groupNames;
        return match;
    }

    QString replace(const QString& text, const QString& replacement, bool all) const {
        const icu::UnicodeString input = IcuBridge::alias(text);
        const auto matcher = matcherOn(input);
        if (!matcher) return text;
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString replacementText = IcuBridge::alias(replacement);
        const icu::UnicodeString result =
            all ? matcher->replaceAll(replacementText, status) : matcher->replaceFirst(replacementText, status);
        if (status == U_REGEX_TIME_OUT) {
            failed(status);
            return text;
        }
        if (U_FAILURE(status)) {
            qWarning() << "Regex replacement" << replacement << "failed:" << u_errorName(status);
            return text;
        }
        return IcuBridge::toQString(result);
    }
};

Regex::Regex(const QString& pattern, unsigned options) : d(std::make_unique<Impl>(pattern, options)) {}

Regex::~Regex() = default;

Regex::Regex(const Regex& other) : d(other.d ? std::make_unique<Impl>(*other.d) : nullptr) {}

Regex& Regex::operator=(const Regex& other) {
    if (this != &other) d = other.d ? std::make_unique<Impl>(*other.d) : nullptr;
    return *this;
}

Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::isValid() const {
    return d && d->compiled();
}

bool Regex::mayMatch(const QString& text) const {
    return d && d->lazy->mayMatch(text);
}

QString Regex::errorMessage() const {
    return d ? d->lazy->get().error : QString();
}

QString Regex::pattern() const {
    return d ? d->source : QString();
}

bool Regex::matches(const QString& text) const {
    return firstMatch(text).has_value();
}

bool Regex::matchesWhole(const QString& text) const {
    if (!mayMatch(text) || !isValid()) return false;
    const icu::UnicodeString input = IcuBridge::alias(text);
    const auto matcher = d->matcherOn(input);
    UErrorCode status = U_ZERO_ERROR;
    return matcher && matcher->matches(status) && !d->failed(status);
}

std::optional<RegexMatch> Regex::firstMatch(const QString& text, qsizetype from) const {
    if (from < 0 || from > text.size() || !mayMatch(text) || !isValid()) return std::nullopt;
    const icu::UnicodeString input = IcuBridge::alias(text);
    const auto matcher = d->matcherOn(input);
    UErrorCode status = U_ZERO_ERROR;
    if (!matcher) return std::nullopt;
    const bool found = matcher->find(int64_t(from), status);
    if (d->failed(status) || !found) return std::nullopt;
    return d->current(*matcher, text);
}

std::vector<RegexMatch> Regex::allMatches(const QString& text) const {
    std::vector<RegexMatch> found;
    if (!mayMatch(text) || !isValid()) return found;
    const icu::UnicodeString input = IcuBridge::alias(text);
    const auto matcher = d->matcherOn(input);
    if (!matcher) return found;
    UErrorCode status = U_ZERO_ERROR;
    // Matches found before a search ran out of time stay; the one that ran out counts as none.
    for (;;) {
        const bool more = matcher->find(status);
        if (d->failed(status) || !more) return found;
        found.push_back(d->current(*matcher, text));
    }
}

QString Regex::replaceAll(const QString& text, const QString& replacement) const {
    return mayMatch(text) && isValid() ? d->replace(text, replacement, true) : text;
}

QString Regex::replaceFirst(const QString& text, const QString& replacement) const {
    return mayMatch(text) && isValid() ? d->replace(text, replacement, false) : text;
}

QStringList Regex::split(const QString& text) const {
    QStringList pieces;
    qsizetype pieceStart = 0;
    for (const RegexMatch& match : allMatches(text)) {
        if (match.length == 0) continue; // an empty match separates nothing
        pieces.append(text.mid(pieceStart, match.start - pieceStart));
        pieceStart = match.start + match.length;
    }
    pieces.append(text.mid(pieceStart));
    return pieces;
}

QString Regex::escape(const QString& literal) {
    QString escaped;
    escaped.reserve(literal.size() * 2);
    for (const QChar c : literal) {
        if (c.isSpace()) {
            // Written as a code so it survives AllowCommentsAndWhitespace.
            escaped += QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
        } else if (c.unicode() < 0x80 && !c.isLetterOrNumber()) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else {
            escaped += c;
        }
    }
    return escaped;
}
