#include "platform/text/Sentences.h"

#include "platform/text/CommonWords.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

using namespace Qt::Literals::StringLiterals;

namespace Sentences {

namespace {

// The abbreviations of each language as they are written: titles, months, weekdays, the clock,
// units and a few common ones. A full stop after them ends nothing ("Ruf Dr. Müller an", "am 3.
// Jan. um 9", "am Mo. um 9", "kl. 19"); the same letters in another case are a word ("Vitamin
// D." is no "d. h."). Typed all in lower case, a capitalised one is still one ("ruf dr. weber an").
const QHash<QString, QSet<QString>>& abbreviationsByLanguage() {
    static const auto words = [](const char* list) {
        const QStringList split = QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(split.begin(), split.end());
    };
    static const QHash<QString, QSet<QString>> all{
        {u"de"_s, words("Dr Prof Hr Hrn Fr Frl St Dipl Ing med jur phil rer nat Jan Jän Feb Febr Mär Apr Jun Jul Aug "
                        "Sep Sept Okt Nov Dez Mo Di Mi Do Sa So Min Std Sek Mio Mrd Nr Str Tel Abs Bd Kap Abt ca bzw "
                        "ggf evtl inkl zzgl usw etc vgl sog bspw vs z d u o s Hbf")},
        {u"en"_s, words("Dr Prof Mr Mrs Ms Jr Sr St Mt Jan Feb Mar Apr Jun Jul Aug Sep Sept Oct Nov Dec Mon Tue Tues "
                        "Wed Thu Thur Thurs Fri Sat Sun approx etc vs min hr hrs sec Ave Rd Tel Dept Inc Ltd Co")},
        {u"sv"_s, words("dr prof st kl ca nr tel osv etc resp ev inkl exkl jan feb mar apr jun jul aug sep sept okt "
                        "nov dec mån tis ons tors fre lör sön tim sek milj Dr Prof")},
    };
    return all;
}

// "dr", "DR", "jan": a capitalised abbreviation typed in one case, unless that is a word of the
// language ("so", "do", "no").
bool listed(const QString& word, const QSet<QString>& words, const QString& language) {
    if (words.contains(word))
        return true;
    const QString lower = word.toLower();
    const bool oneCase = word == lower || word == word.toUpper();
    return oneCase && word.size() > 1 && words.contains(word.front().toUpper() + lower.mid(1)) &&
           !CommonWords::of(language).contains(lower);
}

// Whether `word` is an abbreviation of `language` ("de", "en", "sv"), or of any of them.
bool abbreviated(const QString& word, const QString& language) {
    const QHash<QString, QSet<QString>>& all = abbreviationsByLanguage();
    if (const auto found = all.constFind(language); found != all.constEnd())
        return listed(word, *found, language);
    for (auto each = all.constBegin(); each != all.constEnd(); ++each)
        if (listed(word, each.value(), each.key()))
            return true;
    return false;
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
    static const QSet<QString> shortened{u"jan"_s, u"jän"_s, u"feb"_s, u"febr"_s, u"mär"_s, u"mar"_s, u"apr"_s, u"jun"_s,
                                         u"jul"_s, u"aug"_s, u"sep"_s, u"sept"_s, u"okt"_s, u"oct"_s, u"nov"_s, u"dez"_s,
                                         u"dec"_s};
    return months().contains(word) || shortened.contains(word);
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
           !abbreviated(word, QString());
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

// "an Omas 80. Geburtstag", "die 2. Mahnung", "Meeting 2. Stock": a German ordinal before its
// noun. A number after a word of the clock ("um 10. Danke!", "at 9. Call …") is a time.
bool ordinalBeforeNoun(const QString& text, qsizetype wordStart, qsizetype boundary, const QString& language) {
    static const QSet<QString> clockWords{u"um"_s, u"gegen"_s, u"ab"_s, u"bis"_s, u"at"_s, u"by"_s, u"till"_s,
                                          u"until"_s, u"kl"_s, u"klockan"_s, u"uhr"_s};
    if (!language.isEmpty() && language != u"de"_s)
        return false;
    if (boundary >= text.size() || !text.at(boundary).isUpper())
        return false;
    qsizetype before = wordStart;
    while (before > 0 && isBlank(text.at(before - 1)))
        --before;
    const QString previous = wordBefore(text, before).toLower();
    return !previous.isEmpty() && !clockWords.contains(previous) && !isNumber(previous);
}

// Whether ICU's boundary after the full stop at `mark` is none: after an abbreviation of the
// language ("Dr.", "Sept.", "kl."), after a date ("am 24.12. Weihnachtsfeier"), after a day
// before its month ("am 19. Sept."), after an ordinal before its noun ("zum 80. Geburtstag"),
// or after the number of a list item ("2. Brot").
bool abbreviationBefore(const QString& text, qsizetype mark, qsizetype boundary, const QString& language) {
    if (text.at(mark) != u'.')
        return false;
    const QString word = wordBefore(text, mark);
    if (abbreviated(word, language) || secondOfTwoLetters(text, mark, word) || isDate(word))
        return true;
    if (!isNumber(word))
        return false;
    const qsizetype wordStart = mark - word.size();
    qsizetype lineStart = wordStart;
    while (lineStart > 0 && isBlank(text.at(lineStart - 1)))
        --lineStart;
    return lineStart == 0 || text.at(lineStart - 1) == u'\n' || isMonth(wordAt(text, boundary)) ||
           ordinalBeforeNoun(text, wordStart, boundary, language);
}

// "Dr.", "Prof.", "St.": a title is followed by a name, whatever word that is ("Dr. Call").
bool isTitle(const QString& word) {
    static const QSet<QString> titles{u"dr"_s, u"prof"_s, u"hr"_s, u"hrn"_s, u"frl"_s, u"mr"_s, u"mrs"_s, u"ms"_s,
                                      u"st"_s, u"dipl"_s, u"ing"_s, u"med"_s};
    return titles.contains(word.toLower());
}

// A full stop before a request ends a sentence whatever stands before it but a title: "Heute
// kommt Jan. Erinnere mich …", "Det är snart jul. Påminn mig …".
bool requestFollows(const QString& text, qsizetype mark, qsizetype boundary, const Cues& cues) {
    constexpr qsizetype opening = 80;
    return cues.opensRequest && boundary < text.size() && text.at(boundary).isUpper() &&
           !isTitle(wordBefore(text, mark)) && cues.opensRequest(text.mid(boundary, opening));
}

QList<qsizetype> boundaries(const QString& text, const Cues& cues) {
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
        if (end == text.size() || !abbreviationBefore(text, markBefore(text, end), end, cues.language) ||
            requestFollows(text, markBefore(text, end), end, cues))
            found.append(end);
    utext_close(&ut);
    return found;
}

}

QStringList split(const QString& text, const Cues& cues) {
    QStringList sentences;
    qsizetype start = 0;
    for (const qsizetype end : boundaries(text, cues)) {
        sentences.append(text.mid(start, end - start));
        start = end;
    }
    if (start < text.size())
        sentences.append(text.mid(start));
    return sentences;
}

QList<qsizetype> ends(const QString& text, const Cues& cues) {
    QList<qsizetype> marks;
    for (const qsizetype end : boundaries(text, cues))
        if (end < text.size())
            marks.append(markBefore(text, end));
    return marks;
}

}
