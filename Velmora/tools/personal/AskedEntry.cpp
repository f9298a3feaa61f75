#include "tools/personal/AskedEntry.h"

#include "engine/AskedText.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/CalendarRequests.h"

using namespace Qt::Literals::StringLiterals;

namespace AskedEntry {

namespace {

void blank(QString& text, qsizetype from, qsizetype to) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < text.size(); ++i)
        if (!text.at(i).isSpace())
            text[i] = u' ';
}

// A full stop ends a sentence after a word of three letters or more, or after a short
// lower-case word before a capital: "Termin. Trag", "at 4 pm. Remind", not "24.12. trag",
// "Dr. Müller" or "z. B.".
bool endsSentenceAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c == u'\n' || c == u'!' || c == u'?' || c == u';')
        return true;
    if (c != u'.' || (i + 1 < text.size() && !text.at(i + 1).isSpace()))
        return false;
    constexpr qsizetype shortestWord = 3;
    qsizetype letters = 0;
    for (qsizetype j = i - 1; j >= 0 && letters < shortestWord && text.at(j).isLetter(); --j)
        ++letters;
    if (letters >= shortestWord)
        return true;
    qsizetype next = i + 1;
    while (next < text.size() && text.at(next).isSpace())
        ++next;
    return letters == 2 && text.at(i - 1).isLower() && text.at(i - 2).isLower() && next < text.size() &&
           text.at(next).isUpper();
}

qsizetype sentenceStart(const QString& text, qsizetype position) {
    for (qsizetype i = std::min(position, text.size()) - 1; i >= 0; --i)
        if (endsSentenceAt(text, i))
            return i + 1;
    return 0;
}

bool hasLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Where the frame of a wish or a polite question ends, when one opens the clause at `from`.
qsizetype frameEnd(const QString& text, qsizetype from) {
    static const Regex frame(
        u"(?i)^\\s*(?:(?:bitte|please|snälla)\\s*,?\\s+)?(?:"
        "i\\s*(?:would|['’]d)\\s+(?:like|love)\\s+(?:you\\s+)?(?:to\\s+)?|i\\s+(?:want|need)\\s+(?:you\\s+)?(?:to\\s+)?|"
        "i\\s+wanna\\s+|we\\s+(?:want|need|would\\s+like|['’]d\\s+like)\\s+(?:to\\s+)?|"
        "ich\\s+(?:möchte|will|würde\\s+gerne?|hätte\\s+gerne?|brauche)\\s+|wir\\s+(?:möchten|wollen)\\s+|"
        "jag\\s+(?:vill|skulle\\s+vilja|behöver)\\s+(?:att\\s+)?|vi\\s+(?:vill|behöver)\\s+(?:att\\s+)?|"
        "(?:can|could|would|will)\\s+you\\s+(?:please\\s+)?|(?:kannst|könntest|würdest)\\s+du\\s+(?:bitte\\s+)?|"
        "(?:kan|kunde|skulle)\\s+du\\s+(?:snälla\\s+)?)"_s);
    const std::optional<RegexMatch> match = frame.firstMatch(text.mid(from));
    return match ? from + match->start + match->length : from;
}

// "Ich habe morgen um 9 einen Termin": what the user has or must do, without the teller.
QString withoutTeller(const QString& sentence) {
    static const Regex teller(
        u"(?i)^\\s*(?:ich\\s+(?:habe|hab|muss|bin)|wir\\s+haben|i\\s+(?:have(?:\\s+got)?(?:\\s+to)?|need\\s+to|must|am)|"
        "i['’](?:ve\\s+got|m)|we\\s+have|jag\\s+(?:har|måste|ska)|vi\\s+har)\\s+(?:(?:einen|eine|ein|a|an|en|ett)\\s+)?"_s);
    return teller.replaceFirst(sentence, QString()).trimmed();
}

// The text before the clause that starts at `clause`: the rest of its own sentence before the
// command, or else the sentence before it. Pasted and quoted text points nowhere.
QString textBefore(const QString& message, qsizetype clause, qsizetype command) {
    const QString told = AskedText::told(message);
    QString before = told.mid(clause, command - clause);
    if (!hasLetters(before) && clause > 0)
        before = told.mid(sentenceStart(told, clause - 1), clause - sentenceStart(told, clause - 1));
    return withoutTeller(TextFold::trimmed(before, u" \t\n.,;!?"_s));
}

const QStringList& pointerWords() {
    static const QStringList words{u"das"_s,   u"dies"_s, u"diesen"_s, u"es"_s,   u"ihn"_s,  u"daran"_s, u"dran"_s,
                                   u"it"_s,    u"that"_s, u"this"_s,   u"them"_s, u"det"_s,  u"detta"_s};
    return words;
}

// A title of pointing words only ("It", "Das") names nothing itself.
bool isPointer(const QString& title) {
    static const Regex pointers(u"(?i)\\s*(?:(?:"_s + pointerWords().join(u'|') + u")\\s*)+"_s);
    return pointers.matchesWhole(title);
}

}

Parts of(const QString& message) {
    const qsizetype command = CalendarRequests::commandStart(message).value_or(0);
    const qsizetype clause = sentenceStart(message, command);
    QString asking = AskedText::asked(message);
    blank(asking, 0, frameEnd(asking, clause));
    Parts parts{.asking = asking, .pointedTo = textBefore(message, clause, command)};
    if (const std::optional<RequestReading::Span> quote = AskedText::quotedSpan(message, clause, message.size()))
        parts.quoted = message.mid(quote->start, quote->length).trimmed();
    return parts;
}

Entry entry(const QString& message, const TitleReader& fromClause, const TitleReader& fromPointedTo) {
    const Parts parts = of(message);
    if (const std::optional<QString> quoted = parts.quoted ? savedTitle(*parts.quoted) : std::nullopt)
        return {quoted, parts.asking};
    const std::optional<QString> title = fromClause(parts.asking);
    if (title && !isPointer(*title))
        return {savedTitle(*title), parts.asking};
    if (!RequestReading::hasAnyWord(parts.asking, pointerWords()) || parts.pointedTo.isEmpty())
        return {std::nullopt, parts.asking};
    const std::optional<QString> pointed = fromPointedTo(parts.pointedTo);
    return {pointed ? savedTitle(*pointed) : std::nullopt, parts.asking + u'\n' + parts.pointedTo};
}

std::optional<QString> savedTitle(const QString& title) {
    QString readable;
    readable.reserve(std::min(title.size(), longestTitle * 2));
    for (const QChar c : title)
        if (c.category() != QChar::Other_Format)
            readable.append(c);
    readable = Graphemes::prefix(readable.simplified(), longestTitle).trimmed();
    if (readable.isEmpty())
        return std::nullopt;
    return readable;
}

}
