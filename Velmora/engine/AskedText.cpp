#include "engine/AskedText.h"

#include "engine/QuoteMarks.h"
#include "engine/RequestWords.h"
#include "engine/SentenceLines.h"
#include "platform/text/Sentences.h"

#include <QSet>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace AskedText {

namespace {

using QuoteMarks::closersOf;
using QuoteMarks::closesAt;
using QuoteMarks::opensAt;

void blank(QString& text, qsizetype from, qsizetype length) {
    for (qsizetype i = from; i < from + length && i < text.size(); ++i)
        if (!text.at(i).isSpace())
            text[i] = u' ';
}

bool isMaterialAt(const QString& message, const QString& request, qsizetype i) {
    return message.at(i).isSpace() || (request.at(i) == u'_' && message.at(i) != u'_');
}

// The reading leaves quotation marks in the request and blanks the words inside them, alone or
// as part of reported speech around them: a run of material between an opening and its
// closing mark is a quote. Any text longer than a request is handed over as a whole, so a
// quote the user's own words hold is short.
QList<RequestReading::Span> quotes(const QString& message, const QString& request) {
    constexpr qsizetype longestQuote = 1000;
    QList<RequestReading::Span> found;
    for (qsizetype i = 0; i + 1 < message.size(); ++i) {
        const QString closers = closersOf(message.at(i));
        if (closers.isEmpty() || !opensAt(message, i) || !isMaterialAt(message, request, i + 1))
            continue;
        const qsizetype limit = std::min(message.size(), i + longestQuote);
        const auto closesHere = [&](qsizetype at) { return closers.contains(message.at(at)) && closesAt(message, at); };
        qsizetype end = i + 1;
        while (end < limit && !closesHere(end) && isMaterialAt(message, request, end))
            ++end;
        if (end < limit && closesHere(end) && end > i + 1) {
            found.append({i + 1, end - i - 1});
            i = end;
        }
    }
    return found;
}

// Where the handed-over text stands: inside the first material span that holds it.
std::optional<RequestReading::Span> handedOverSpan(const QString& message, const RequestReading::Reading& reading) {
    if (!reading.handsOverText())
        return std::nullopt;
    for (const RequestReading::Span& span : reading.material) {
        const qsizetype at = message.indexOf(reading.handedOver, span.start);
        if (at >= 0 && at + reading.handedOver.size() <= span.start + span.length)
            return RequestReading::Span{at, reading.handedOver.size()};
    }
    return std::nullopt;
}

// Words that join a clause to the one before it: a request may begin right after them.
const QSet<QString>& joiningWords() {
    static const QSet<QString> words{u"und"_s, u"and"_s, u"och"_s, u"aber"_s, u"but"_s, u"men"_s, u"sowie"_s,
                                     u"plus"_s, u"dann"_s, u"then"_s, u"sedan"_s, u"så"_s};
    return words;
}

// A correction names what is not meant: ", nicht Sahne", "but not cream", ", inte grädde".
// A negated infinitive is the content itself: ", nicht zu spät zu kommen", "not to eat sugar".
const QSet<QString>& negations() {
    static const QSet<QString> words{u"nicht"_s, u"kein"_s, u"keine"_s, u"keinen"_s, u"not"_s, u"no"_s, u"inte"_s,
                                     u"ingen"_s, u"inga"_s};
    return words;
}
const QSet<QString>& infinitiveMarks() {
    static const QSet<QString> words{u"zu"_s, u"to"_s, u"att"_s, u"vergessen"_s, u"forget"_s, u"glömma"_s,
                                     u"mehr"_s};
    return words;
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'\'' || c == u'’';
}

// The lower-cased word at `at` and where it ends; a word is at most a few dozen letters.
std::pair<QString, qsizetype> wordAt(const QString& text, qsizetype at) {
    constexpr qsizetype longestWord = 40;
    qsizetype end = at;
    while (end < text.size() && end - at < longestWord && isWordChar(text.at(end)))
        ++end;
    QString word = text.mid(at, end - at).toLower();
    while (word.endsWith(u':') || word.endsWith(u'\''))
        word.chop(1);
    return {word, end};
}

qsizetype skipBlanks(const QString& text, qsizetype at) {
    while (at < text.size() && text.at(at).isSpace() && text.at(at) != u'\n')
        ++at;
    return at;
}

// Where the text's sentences end (a semicolon ends one too) and, for each position, the mark
// that ends its sentence: "Dr. Müller" and "am 19. Sept." end none.
struct SentenceEnds {
    std::vector<bool> at;
    std::vector<QChar> marks;
};

SentenceEnds sentenceEnds(const QString& text) {
    SentenceEnds ends{std::vector<bool>(size_t(text.size()) + 1, false), std::vector<QChar>(size_t(text.size()) + 1)};
    for (const qsizetype end : Sentences::ends(text))
        ends.at[size_t(end)] = true;
    qsizetype last = text.size() - 1;
    while (last >= 0 && text.at(last).isSpace() && text.at(last) != u'\n')
        --last;
    if (last >= 0)
        ends.at[size_t(last)] = true;
    QChar mark;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == u';')
            ends.at[size_t(i)] = true;
        if (ends.at[size_t(i)])
            mark = u".!?;\n"_s.contains(text.at(i)) ? text.at(i) : QChar();
        ends.marks[size_t(i)] = mark;
    }
    return ends;
}

// "Setz Buch und Spiel auf die Liste", "Setz auf die Liste:⏎Milch⏎Buch⏎Eier": a verb's word
// written as a German noun after "und", or alone on a line of a list after a colon, is a thing.
bool namesAThing(const QString& text, qsizetype at, const QSet<QString>& nouns, const QString& word) {
    if (!text.at(at).isUpper())
        return false;
    qsizetype before = at;
    while (before > 0 && text.at(before - 1).isSpace() && text.at(before - 1) != u'\n')
        --before;
    if (before > 0 && text.at(before - 1).isLetter())
        return true;
    // "Erinnere mich an Milch, Buch und Eier": a noun after a comma.
    if (before > 0 && text.at(before - 1) == u',' && nouns.contains(word))
        return true;
    // "- Buch", "* Spiel": the item's bullet.
    while (before > 0 && (u"-*•–·"_s.contains(text.at(before - 1)) || text.at(before - 1) == u' ' ||
                          text.at(before - 1) == u'\t'))
        --before;
    if (before == 0 || text.at(before - 1) != u'\n')
        return false;
    const qsizetype lineEnd = text.indexOf(u'\n', at);
    const QStringView line = QStringView(text).sliced(at, (lineEnd < 0 ? text.size() : lineEnd) - at).trimmed();
    constexpr qsizetype longestItem = 2;
    if (line.split(u' ', Qt::SkipEmptyParts).size() > longestItem)
        return false;
    // The list's head ends in a colon somewhere before this line.
    const qsizetype colon = text.lastIndexOf(u':', before);
    const qsizetype headEnd = colon < 0 ? -1 : text.indexOf(u'\n', colon);
    return headEnd >= 0 && headEnd < at && text.mid(colon + 1, headEnd - colon - 1).trimmed().isEmpty();
}

// "…, also vor der Arbeit" closes the sentence with a remark; "…, also vor der Arbeit, an den
// Zahnarzt" goes on asking after it.
bool closesWithRemark(const QString& text, qsizetype at, const SentenceEnds& ends) {
    for (qsizetype i = at; i < text.size() && !ends.at[size_t(i)]; ++i)
        if (text.at(i) == u',')
            return false;
    return true;
}

// Whether the clause opening at `at` begins a request of its own or a correction.
bool opensAnotherRequest(const QString& text, qsizetype at, const SentenceEnds& ends,
                         const RequestWords::Table& words) {
    const auto [first, firstEnd] = wordAt(text, at);
    if (first.isEmpty())
        return false;
    if (words.additions.contains(first) || words.thanks.contains(first))
        return true;
    if (words.remarks.contains(first))
        return closesWithRemark(text, firstEnd, ends);
    if (words.questions.contains(first))
        return ends.marks[size_t(at)] == u'?';
    if (words.verbs.contains(first))
        return !namesAThing(text, at, words.nouns, first);
    if (negations().contains(first)) {
        const auto [next, nextEnd] = wordAt(text, skipBlanks(text, firstEnd));
        return !next.isEmpty() && !infinitiveMarks().contains(next);
    }
    return false;
}

}

QString asked(const QString& message) {
    const RequestReading::Reading reading = RequestReading::read(message);
    QString text = message;
    for (const RequestReading::Span& span : reading.material)
        blank(text, span.start, span.length);
    // The request's line breaks: those inside a sentence are spaces there.
    for (qsizetype i = 0; i < text.size() && i < reading.request.size(); ++i)
        if (text.at(i) == u'\n' && reading.request.at(i) != u'\n')
            text[i] = u' ';
    return text;
}

QString told(const QString& message) {
    const RequestReading::Reading reading = RequestReading::read(message);
    QString text = message;
    if (const std::optional<RequestReading::Span> handed = handedOverSpan(message, reading))
        blank(text, handed->start, handed->length);
    for (const RequestReading::Span& quote : quotes(message, reading.request))
        blank(text, quote.start, quote.length);
    return SentenceLines::joined(text);
}

qsizetype requestEnd(const QString& asked, qsizetype from) {
    // "Setz Milch auf die Liste, also die Hafermilch": words of the message's own language.
    const SentenceEnds ends = sentenceEnds(asked);
    const RequestWords::Table& words = RequestWords::table(Lang::recognized(asked));
    std::optional<qsizetype> breakAt;
    bool firstWord = true;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < asked.size();) {
        const QChar c = asked.at(i);
        const bool dash = (c == u'-' || c == u'–' || c == u'—') && i + 1 < asked.size() && asked.at(i + 1).isSpace();
        if (c == u',' || ends.at[size_t(i)] || dash) {
            breakAt = breakAt.value_or(i);
            ++i;
            continue;
        }
        if (!isWordChar(c)) {
            ++i;
            continue;
        }
        const auto [word, end] = wordAt(asked, i);
        if (!firstWord && breakAt && opensAnotherRequest(asked, i, ends, words)) {
            qsizetype end = *breakAt;
            while (end > from && asked.at(end - 1).isSpace())
                --end;
            return end;
        }
        if (joiningWords().contains(word) && !firstWord)
            breakAt = breakAt.value_or(i);
        else
            breakAt.reset();
        firstWord = false;
        i = end;
    }
    return asked.size();
}

std::optional<RequestReading::Span> quotedSpan(const QString& message, qsizetype from, qsizetype to) {
    for (const RequestReading::Span& quote : quotes(message, RequestReading::read(message).request))
        if (quote.start >= from && quote.start < to)
            return quote;
    return std::nullopt;
}

}
