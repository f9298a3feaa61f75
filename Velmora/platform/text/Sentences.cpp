#include "platform/text/Sentences.h"

#include <QSet>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

using namespace Qt::Literals::StringLiterals;

namespace Sentences {

namespace {

// Titles, months, the clock and a few common abbreviations of the three languages: a full
// stop after them ends nothing, whichever language the message is recognised as ("Call Dr.
// Müller", "am 3. Jan. um 9", "z. B. Milch").
const QSet<QString>& abbreviations() {
    static const QSet<QString> words{
        u"dr"_s,    u"prof"_s,  u"hr"_s,   u"hrn"_s,  u"fr"_s,   u"frl"_s,  u"mr"_s,   u"mrs"_s,  u"ms"_s,
        u"jr"_s,    u"sr"_s,    u"st"_s,   u"dipl"_s, u"ing"_s,  u"jan"_s,  u"jän"_s,  u"feb"_s,
        u"febr"_s,  u"mär"_s,   u"mar"_s,  u"apr"_s,  u"jun"_s,  u"jul"_s,  u"aug"_s,  u"sep"_s,  u"sept"_s,
        u"okt"_s,   u"oct"_s,   u"nov"_s,  u"dez"_s,  u"dec"_s,  u"kl"_s,   u"ca"_s,   u"nr"_s,
        u"str"_s,   u"tel"_s,   u"bzw"_s,  u"ggf"_s,  u"evtl"_s, u"inkl"_s, u"vs"_s,   u"z"_s,    u"d"_s,
        u"u"_s,
    };
    return words;
}

// "am 19. September", "den 3. Jan.": a German ordinal day before its month.
const QSet<QString>& months() {
    static const QSet<QString> words{
        u"januar"_s,  u"jänner"_s,   u"februar"_s, u"märz"_s,      u"april"_s,    u"mai"_s,      u"juni"_s,
        u"juli"_s,    u"august"_s,   u"september"_s, u"oktober"_s, u"november"_s, u"dezember"_s, u"january"_s,
        u"february"_s, u"march"_s,   u"may"_s,     u"june"_s,      u"july"_s,     u"october"_s,  u"december"_s,
        u"januari"_s, u"februari"_s, u"mars"_s,    u"maj"_s,       u"augusti"_s,
    };
    return words;
}

bool isMonth(const QString& word) {
    return months().contains(word) || abbreviations().contains(word);
}

bool isBlank(QChar c) {
    return c.isSpace() && c != u'\n';
}

// The word that ends right before `end` (letters, digits and inner full stops: "p.m", "t.ex").
QString wordBefore(const QString& text, qsizetype end) {
    qsizetype start = end;
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || (text.at(start - 1) == u'.' && start - 1 > 0 &&
                                                                    text.at(start - 2).isLetterOrNumber())))
        --start;
    return text.mid(start, end - start);
}

QString wordAt(const QString& text, qsizetype start) {
    qsizetype end = start;
    while (end < text.size() && text.at(end).isLetter())
        ++end;
    return text.mid(start, end - start).toLower();
}

bool isNumber(const QString& word) {
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// "24.12.", "3.1.2027": a date written with full stops.
bool isDate(const QString& word) {
    return word.contains(u'.') && word.front().isDigit() &&
           std::all_of(word.begin(), word.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
}

// A plain word of two letters or more: after it and a full stop a lower-case word starts a
// sentence as people type. Not after an abbreviation ("z. b.", "p.m. to", "Sept. an") or a number.
bool endsTypedSentence(const QString& word) {
    return word.size() > 1 && std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }) &&
           !abbreviations().contains(word.toLower());
}

// ICU waits for a capital after a full stop; people typing in lower case do not write one.
QString withTypedSentencesCapitalised(const QString& text) {
    QString lifted = text;
    for (qsizetype i = 0; i + 2 < text.size(); ++i) {
        if (text.at(i) != u'.' || !isBlank(text.at(i + 1)))
            continue;
        qsizetype next = i + 1;
        while (next < text.size() && isBlank(text.at(next)))
            ++next;
        if (next < text.size() && text.at(next).isLower() && !text.at(next).isSurrogate() &&
            endsTypedSentence(wordBefore(text, i)))
            lifted[next] = text.at(next).toUpper();
    }
    return lifted;
}

icu::BreakIterator* iterator() {
    thread_local const std::unique_ptr<icu::BreakIterator> sentences = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return sentences.get();
}

qsizetype markBefore(const QString& text, qsizetype boundary) {
    qsizetype mark = boundary - 1;
    while (mark > 0 && isBlank(text.at(mark)))
        --mark;
    return mark;
}

// "z. B.", "d. h.", "u. a.": the second letter of an abbreviation of two.
bool secondOfTwoLetters(const QString& text, qsizetype mark, const QString& word) {
    if (word.size() != 1 || !word.front().isLetter())
        return false;
    qsizetype before = mark - 1;
    while (before > 0 && isBlank(text.at(before - 1)))
        --before;
    return before >= 2 && text.at(before - 1) == u'.' && text.at(before - 2).isLetter() &&
           (before == 2 || !text.at(before - 3).isLetterOrNumber());
}

// Whether ICU's boundary after the full stop at `mark` is none: after a title, a month or the
// clock ("Dr.", "Sept.", "kl."), after a date ("am 24.12. Weihnachtsfeier"), after a day before
// its month ("am 19. Sept."), or after the number of a list item ("2. Brot").
bool abbreviationBefore(const QString& text, qsizetype mark, qsizetype boundary) {
    if (text.at(mark) != u'.')
        return false;
    const QString word = wordBefore(text, mark);
    if (abbreviations().contains(word.toLower()) || secondOfTwoLetters(text, mark, word) || isDate(word))
        return true;
    if (!isNumber(word))
        return false;
    const qsizetype wordStart = mark - word.size();
    qsizetype lineStart = wordStart;
    while (lineStart > 0 && isBlank(text.at(lineStart - 1)))
        --lineStart;
    return lineStart == 0 || text.at(lineStart - 1) == u'\n' || isMonth(wordAt(text, boundary));
}

QList<qsizetype> boundaries(const QString& text) {
    QList<qsizetype> found;
    icu::BreakIterator* iterator = Sentences::iterator();
    if (!iterator || text.isEmpty())
        return found;
    const QString lifted = withTypedSentencesCapitalised(text);
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, reinterpret_cast<const UChar*>(lifted.utf16()), lifted.size(), &status);
    if (U_SUCCESS(status))
        iterator->setText(&ut, status);
    if (U_FAILURE(status)) {
        utext_close(&ut);
        return {text.size()};
    }
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
        if (end == text.size() || !abbreviationBefore(text, markBefore(text, end), end))
            found.append(end);
    utext_close(&ut);
    return found;
}

}

QStringList split(const QString& text) {
    QStringList sentences;
    qsizetype start = 0;
    for (const qsizetype end : boundaries(text)) {
        sentences.append(text.mid(start, end - start));
        start = end;
    }
    if (start < text.size())
        sentences.append(text.mid(start));
    return sentences;
}

QList<qsizetype> ends(const QString& text) {
    QList<qsizetype> marks;
    for (const qsizetype end : boundaries(text))
        if (end < text.size())
            marks.append(markBefore(text, end));
    return marks;
}

}
