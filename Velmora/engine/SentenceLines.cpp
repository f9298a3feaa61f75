#include "engine/SentenceLines.h"

#include "engine/RequestWords.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace SentenceLines {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

// A line feed, a line separator, a next-line mark, or a carriage return on its own.
bool breaksLineAt(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    return c == u'\n' || c == QChar(0x2028) || c == QChar(0x85) ||
           (c == u'\r' && (at + 1 == text.size() || text.at(at + 1) != u'\n'));
}

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x85);
}

// Words a sentence does not end with: articles, prepositions, conjunctions and the pronouns
// that come before what they govern ("an den⏎Zahnarzt", "remind me about the⏎dentist").
// German particles that end a sentence as often ("Ruf Anna an", "Trag das ein") are not.
const QSet<QString>& unfinishingWords() {
    static const QSet<QString> words{
        u"der"_s,   u"die"_s,   u"das"_s,   u"den"_s,    u"dem"_s,    u"des"_s,   u"eine"_s,  u"einen"_s,
        u"einem"_s, u"einer"_s, u"am"_s,    u"ans"_s,    u"im"_s,     u"zum"_s,   u"zur"_s,   u"für"_s,
        u"von"_s,   u"vom"_s,   u"bei"_s,   u"und"_s,    u"oder"_s,   u"dass"_s,  u"mich"_s,  u"mir"_s,
        u"meine"_s, u"meinen"_s, u"meiner"_s, u"the"_s,  u"a"_s,      u"to"_s,    u"at"_s,    u"on"_s,
        u"for"_s,   u"of"_s,    u"with"_s,  u"about"_s,  u"and"_s,    u"or"_s,    u"that"_s,  u"me"_s,
        u"my"_s,    u"det"_s,   u"en"_s,    u"ett"_s,    u"att"_s,    u"om"_s,    u"på"_s,    u"i"_s,
        u"till"_s,  u"för"_s,   u"med"_s,   u"och"_s,    u"eller"_s,  u"mig"_s,   u"min"_s,   u"mitt"_s,
        u"mina"_s,  u"kl"_s,    u"klockan"_s,
    };
    return words;
}

// "- Milch", "• Eier", "2. Brot", "3) Butter": the line is an item of a list.
bool startsListItem(const QString& text, qsizetype at) {
    const QChar first = text.at(at);
    if (first == u'-' || first == u'*' || first == u'•' || first == u'–')
        return true;
    qsizetype digits = at;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return digits > at && digits + 1 < text.size() && (text.at(digits) == u'.' || text.at(digits) == u')') &&
           text.at(digits + 1).isSpace();
}

// Whether the break at `at` stands inside a sentence: the line before ends in no sentence mark
// and is a request verb alone or ends in a word no sentence ends with, or the line after goes
// on in lower case or with a number.
bool breaksASentence(const QString& text, qsizetype at, const QSet<QString>& verbs) {
    qsizetype end = at;
    while (end > 0 && isBlank(text.at(end - 1)))
        --end;
    qsizetype next = at + 1;
    while (next < text.size() && isBlank(text.at(next)))
        ++next;
    if (end == 0 || isBreak(text.at(end - 1)) || next >= text.size() || isBreak(text.at(next)))
        return false;
    const QChar mark = text.at(end - 1);
    if (u".!?:;…"_s.contains(mark) || startsListItem(text, next))
        return false;
    if (mark == u',' || text.at(next).isLower() || text.at(next).isDigit())
        return true;
    qsizetype word = end;
    while (word > 0 && text.at(word - 1).isLetter())
        --word;
    if (word == end)
        return false;
    qsizetype lineStart = word;
    while (lineStart > 0 && isBlank(text.at(lineStart - 1)))
        --lineStart;
    const QString last = text.mid(word, end - word).toLower();
    // A request verb alone on its line is no sentence: "Setz⏎Milch⏎auf die Liste".
    const bool aloneOnItsLine = lineStart == 0 || isBreak(text.at(lineStart - 1));
    return (aloneOnItsLine && verbs.contains(last)) || unfinishingWords().contains(last);
}

}

QString joined(const QString& text) {
    QString result = text;
    qsizetype firstBreak = 0;
    while (firstBreak < text.size() && !breaksLineAt(text, firstBreak))
        ++firstBreak;
    if (firstBreak == text.size())
        return result;
    // "Text⏎Der Vertrag …" in German notes: a verb of another language is a word like any other.
    const QSet<QString>& verbs = RequestWords::table(Lang::recognized(text)).verbs;
    for (qsizetype at = firstBreak; at < text.size(); ++at) {
        if (!breaksLineAt(text, at) || !breaksASentence(text, at, verbs))
            continue;
        result[at] = u' ';
        // The carriage return of a CR LF goes with its line feed.
        if (at > 0 && text.at(at - 1) == u'\r')
            result[at - 1] = u' ';
    }
    return result;
}

}
