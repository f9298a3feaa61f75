#include "tools/personal/AskedEntry.h"

#include "engine/AskedText.h"
#include "engine/ClauseReader.h"
#include "engine/InvisibleRuns.h"
#include "platform/text/Graphemes.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/Regex.h"
#include "platform/text/Sentences.h"
#include "platform/text/TextFold.h"
#include "tools/personal/CalendarParsing.h"
#include "tools/personal/CalendarRequests.h"
#include "tools/personal/ListItems.h"

using namespace Qt::Literals::StringLiterals;

namespace AskedEntry {

namespace {

void blank(QString& text, qsizetype from, qsizetype to) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < text.size(); ++i)
        if (!text.at(i).isSpace())
            text[i] = u' ';
}

// Where the sentence holding `position` starts: after the end of the one before.
qsizetype sentenceStart(const QString& text, qsizetype position) {
    qsizetype start = 0;
    for (const qsizetype end : Sentences::ends(text))
        if (end < position)
            start = end + 1;
    return start;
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

// "Ich habe morgen um 9 einen Termin", "Anna hat mir gesagt, dass das Treffen am Freitag um
// 10 ist": what the user has or must do, or what someone said, without the teller, the
// speaker and a closing "ist".
const Regex& speakerWords() {
    static const Regex words(
        u"(?i)^[^.!?]{0,80}?\\b(?:sagt|sagte|meint|meinte|schreibt|schrieb|hat\\s+(?:mir\\s+|uns\\s+)?(?:gesagt|gemeint|"
        "geschrieben)|says|said|told\\s+(?:me|us)|wrote|säger|sa(?:de)?|skrev)\\b(?:\\s+(?:mir|uns|till\\s+mig))?"
        "\\s*,?\\s*(?:dass|that|att)?\\s+"_s);
    return words;
}

// A word between the user and what they must do: "I still need to", "I really must"; not a
// negation ("I never have to").
const QString adverb = u"(?:(?!(?:not|never|no)\\s)\\p{L}+\\s+)?"_s;

const Regex& tellerWords() {
    static const Regex words(
        // "also ich muss …", "okay so I need to …": a word opening what is said first
        u"(?i)^\\s*(?:(?:also|so|okay|ok|und|and|well|och|så)\\s+)*+(?:ich\\s+(?:habe|hab|muss|bin|sollte|soll)|wir\\s+(?:haben|müssen)|"
        "ich\\s+brauche|wir\\s+brauchen|"
        "i\\s+"_s + adverb + u"(?:have(?:\\s+got)?(?:\\s+to)?|need(?:\\s+to)?|must|should|am)|i['’](?:ve\\s+got(?:\\s+to)?|m)|"
        "we\\s+(?:have|need(?:\\s+to)?)|"
        "jag\\s+(?:har|måste|ska|behöver|borde)|vi\\s+(?:har|måste|ska|behöver)|"
        // "Morgen ist Müllabfuhr", "Tomorrow is bin day": what the day holds for the user.
        "(?:(?:am|on|på)\\s+)?(?:heute|morgen|übermorgen|today|tomorrow|tonight|idag|imorgon|i\\s+morgon|ikväll|"
        "\\p{L}+tag|\\p{L}+day|\\p{L}+dag)\\s+(?:ist|is|är)"
        "(?!\\s+(?:a|an|ein|eine|en|ett|so|sehr|very|really|ganz|schön|toll|gut|great|nice|bra|fin|super)\\b)"
        "(?:\\s+(?:der|die|das|the|det))?)\\s+"_s);
    return words;
}

// "Zahnarzt morgen um 10", "Zahnarzt am Mittwoch um 10", "Zahnarzt am 23.12. um 10", "Yoga is
// on Wednesday at 6pm", "Tandläkaren i morgon kl 10": an appointment told by its name, a day and
// an hour, in a few words and with no verb that makes it a remark about what was.
bool toldAppointment(const QString& text) {
    static const Regex past(u"(?i)\\b(?:war|waren|was|were|var|hatte|hatten|had|hade)\\b"_s);
    static const Regex fewWords(u"^\\s*+(?:\\S++\\s++){0,7}\\S++\\s*+$"_s);
    if (past.matches(text) || !fewWords.matchesWhole(text) || !CalendarParsing::time(text))
        return false;
    // Whether a day is named does not depend on which day it is now.
    const QDateTime now = QDateTime::currentDateTime();
    return CalendarParsing::day(text, now) ||
           CalendarParsing::looseDate(TextFold::lower(text), CalendarMath::startOfDay(now));
}

// "Der Zahnarzttermin ist am Freitag um 10", "Anna's party is on Saturday at 8 pm", "Annas
// fest är på lördag kl 20": an event told with its day or hour is its subject, without the
// article and the "is" that tie it to them.
QString toldEvent(const QString& sentence) {
    static const Regex copula(
        u"(?i)^\\s*+(?:(?:der|die|das|the)\\s++)?([^\\s.!?,;:]++(?:\\s++[^\\s.!?,;:]++){0,3}?)\\s++(?:ist|is|är)\\s++"
        "(?=(?:(?:am|on|at|um|på|kl\\.?|klockan)\\s++)?(?:\\d|heute|morgen|übermorgen|today|tomorrow|tonight|idag|ikväll|"
        "imorgon|i\\s+morgon|nächste|next|this|\\p{L}+tag\\b|\\p{L}+day\\b|\\p{L}+dag\\b))"_s);
    const std::optional<RegexMatch> match = copula.firstMatch(sentence);
    return match ? match->group(1) + u' ' + sentence.mid(match->start + match->length) : sentence;
}

QString withoutTeller(const QString& sentence) {
    const Regex& speaker = speakerWords();
    const Regex& teller = tellerWords();
    static const Regex remembering(
        u"(?i)^\\s*(?:daran\\s+denken|remember|komma\\s+ihåg)\\s*,?\\s*(?:zu|to|att)?\\s+"_s);
    static const Regex article(u"(?i)^\\s*(?:einen|eine|ein|a|an|en|ett)\\s+"_s);
    static const Regex closingVerb(u"(?i)\\s+(?:ist|sind|is|are|är|stattfindet|takes\\s+place)\\b"_s);
    static const Regex definite(u"(?i)^\\s*(?:der|die|das|the)\\s+"_s);
    QString told = speaker.replaceFirst(sentence, QString());
    const bool said = told.size() != sentence.size();
    if (said)
        told = closingVerb.replaceAll(told, QString());
    else
        told = toldEvent(told);
    told = article.replaceFirst(remembering.replaceFirst(teller.replaceFirst(told, QString()), QString()), QString());
    return said ? definite.replaceFirst(told, QString()).trimmed() : told.trimmed();
}

// Where the sentence before `position` starts, or, when it is an item of a list, the first
// item of that list: "Einkauf⏎- Milch⏎- Brot⏎Setz das auf die Liste" points to both.
qsizetype itemsStart(const QString& text, qsizetype position) {
    qsizetype start = sentenceStart(text, position);
    if (!ListItems::isItem(QStringView(text).sliced(start, position - start)))
        return start;
    while (start > 0) {
        const qsizetype previous = text.lastIndexOf(u'\n', start - 2) + 1;
        if (!ListItems::isItem(QStringView(text).sliced(previous, start - 1 - previous)))
            break;
        start = previous;
    }
    return start;
}

// The text before the command at `command` of the sentence that starts at `sentence`: the rest
// of its own sentence before it, or else the sentence before. A question points nowhere, nor
// does pasted and quoted text.
struct Before {
    QString text;
    // It tells what the user must do or what someone said: "I need to call Anna", "My doctor
    // said I should take my pills at 8".
    bool tellsWhatToDo = false;
    // It tells what the user has or must do, or what someone said: "Ich habe morgen einen
    // Termin". A remark ("Der Film gestern war super") names nothing to be reminded of.
    bool tellsOfTheUser = false;
};

// The sentence, or the run of list items, that ends before `sentence`, over the blank lines
// between: "Treffen Samstag 14 Uhr am Bahnhof, …⏎⏎Trag das ein".
QString previousSentence(const QString& text, qsizetype sentence) {
    qsizetype end = std::min(sentence, text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return {};
    const qsizetype start = itemsStart(text, end - 1);
    return text.mid(start, end - start);
}

Before textBefore(const QString& message, qsizetype sentence, qsizetype command) {
    static const Regex toDo(
        u"(?i)^\\s*(?:ich\\s+(?:muss|sollte)|wir\\s+müssen|i\\s+"_s + adverb + u"(?:need|have|must|should)|i['’]ve\\s+got|"
        "jag\\s+(?:måste|behöver|ska|borde)|vi\\s+(?:måste|behöver|ska))\\b|"
        "\\b(?:sagt|sagte|gesagt|meinte|said|told|sa|sade)\\b"_s);
    const QString told = AskedText::told(message);
    const qsizetype from = frameEnd(told, sentence);
    // "I've got a vet appointment on Thursday at 2 pm. Please add it": a word of politeness
    // before the command tells nothing.
    static const Regex politeness(u"(?i)^\\s*+(?:bitte|please|pls|snälla)\\s*+[,!]?\\s*+$"_s);
    QString before = told.mid(from, command - from);
    const bool ownSentence = hasLetters(before) && !politeness.matchesWhole(before);
    if (!ownSentence)
        before = previousSentence(told, sentence);
    // "Einkauf⏎- Milch⏎- Brot⏎Setz das auf die Einkaufsliste": the list handed over just
    // before is what the command points to.
    if (!hasLetters(before))
        before = previousSentence(message, sentence);
    // "Einkauf:⏎- Milch⏎- Brot⏎Setz das auf die Einkaufsliste": the heading hands its items
    // over, and they are what the command points to. "Milch, Brot: setz das auf die Liste"
    // points to what is before its colon.
    if (!ownSentence && TextFold::trimmed(before, u" \t\n"_s).endsWith(u':'))
        before = previousSentence(message, sentence);
    if (TextFold::trimmed(before, u" \t\n"_s).endsWith(u'?'))
        return {};
    const QString trimmed = TextFold::trimmed(before, u" \t\n.,:;!?–-"_s);
    // "I need to call Anna tomorrow, …": the wish's frame is the user's own.
    const bool framed = from > sentence;
    return {withoutTeller(trimmed), toDo.matches(trimmed),
            framed || tellerWords().matches(trimmed) || speakerWords().matches(trimmed) ||
                toldAppointment(trimmed)};
}

// A dash between words, typed as a hyphen between spaces too: "milk, bread, eggs - add them".
bool isDash(const QString& text, qsizetype at) {
    const QChar c = text.at(at);
    if (c == u'–' || c == u'—')
        return true;
    return c == u'-' && at > 0 && at + 1 < text.size() && text.at(at - 1).isSpace() && text.at(at + 1).isSpace();
}

// A colon that ends what the command is about: "Eggs, tea and honey: please put them on the
// list"; not one of a time ("10:30").
bool isColon(const QString& text, qsizetype at) {
    return text.at(at) == u':' && !(at > 0 && at + 1 < text.size() && text.at(at - 1).isDigit() && text.at(at + 1).isDigit());
}

// Where the command's own clause begins: after the last comma, colon or dash of its sentence
// before it, or where a command typed without one opens. "Ich brauche noch Milch, setz Milch
// auf die Liste" and "ich muss zum friseur trag das ein" ask from "setz" and "trag".
qsizetype clauseStart(const QString& told, qsizetype sentence, qsizetype command) {
    for (qsizetype i = std::min(command, told.size()) - 1; i >= sentence; --i) {
        if (told.at(i) == u',' || isColon(told, i) || isDash(told, i) || ClauseReader::opensRunOnCommand(told, i))
            return hasLetters(told.mid(sentence, i - sentence)) ? i + 1 : sentence;
    }
    return sentence;
}

const QStringList& pointerWords() {
    static const QStringList words{u"das"_s,  u"dies"_s, u"diese"_s, u"diesen"_s, u"es"_s,   u"ihn"_s, u"sie"_s,   u"daran"_s,
                                   u"dran"_s, u"it"_s,   u"that"_s,   u"this"_s, u"them"_s, u"those"_s, u"these"_s, u"det"_s,
                                   u"detta"_s, u"den"_s,  u"dem"_s,    u"dessa"_s, u"det här"_s, u"det där"_s,
                                   u"den här"_s, u"den där"_s};
    return words;
}

const Regex& refusal() {
    static const Regex words(u"(?i)\\b(?:don['’]t|do\\s+not|never|nicht|nie|niemals|inte|aldrig)\\b"_s);
    return words;
}

// Where the request starts that the message asks for: past a refused clause when another
// follows it. "Don't put the dentist on Thursday, put it on Friday at 10" asks the second.
struct Start {
    qsizetype command = 0;
    bool pastRefusal = false;
};

Start askingStart(const QString& message, const QString& told, const QString& asked) {
    Start start{CalendarRequests::commandStart(message).value_or(0)};
    for (;;) {
        const qsizetype clause = clauseStart(told, sentenceStart(told, start.command), start.command);
        const qsizetype end = AskedText::requestEnd(asked, clause);
        if (end >= message.size() || end <= start.command || !refusal().matches(told.mid(clause, end - clause)))
            return start;
        const std::optional<qsizetype> next = CalendarRequests::commandStart(message.mid(end));
        if (!next)
            return start;
        start = {end + *next, true};
    }
}

}

Parts of(const QString& message) {
    const QString asked = AskedText::asked(message);
    // Sentences and clauses as the user wrote them, narration and what someone said included.
    const QString told = AskedText::told(message);
    const Start start = askingStart(message, told, asked);
    const qsizetype command = start.command;
    const qsizetype sentence = sentenceStart(told, command);
    const qsizetype clause = clauseStart(told, sentence, command);
    const qsizetype end = AskedText::requestEnd(asked, clause);
    // The refused clause's day is not asked for.
    const bool refused = start.pastRefusal;
    QString when = asked;
    blank(when, 0, refused ? clause : frameEnd(when, sentence));
    blank(when, end, when.size());
    // "Wenn ich morgen früh nicht dran denke, erinnere mich um 8": the user's own condition,
    // told rather than asked, still says the day.
    static const Regex ownCondition(u"(?i)^\\s*+(?:wenn|falls|sobald|if|when|om|ifall|när)\\s++(?:ich|i|jag)\\b"_s);
    if (!refused && told.size() == when.size() && clause > sentence &&
        ownCondition.matches(told.mid(sentence, clause - sentence)))
        when.replace(sentence, clause - sentence, told.mid(sentence, clause - sentence));
    QString asking = when;
    blank(asking, 0, frameEnd(asking, clause));
    const Before before = textBefore(message, sentence, command);
    Parts parts{.asking = asking,
                .when = when,
                .pointedTo = refused ? TextFold::trimmedWhitespace(refusal().replaceAll(before.text, QString())) : before.text,
                .followsContext = (clause > sentence && before.tellsOfTheUser) || before.tellsWhatToDo,
                .pointedToRefused = refused};
    if (const std::optional<RequestReading::Span> quote = AskedText::quotedSpan(message, clause, end))
        parts.quoted = message.mid(quote->start, quote->length).trimmed();
    return parts;
}

Entry entry(const QString& message, const TitleReader& fromClause, const TitleReader& fromPointedTo) {
    const Parts parts = of(InvisibleRuns::withoutPadding(message));
    if (const std::optional<QString> quoted = parts.quoted ? savedTitle(*parts.quoted) : std::nullopt)
        return {.title = quoted, .when = parts.asking, .quoted = true};
    const std::optional<QString> title = fromClause(parts.asking);
    // "My mother's birthday is on 3 May. Remind me a day before.": "before" what was just told.
    // "… the day before at 9" too: the hour of the reminder may follow.
    static const Regex before(
        u"(?i)\\b(?:before|beforehand|vorher|davor|innan|före)(?:\\s++(?:(?:at|um|kl\\.?|klockan|gegen)\\s*+)?\\d{1,2}"
        "(?:[:.]\\d{2})?\\s*+(?:uhr|[ap]\\.?m\\.?)?)?\\s*+[.!]?\\s*+$"_s);
    // "Trag's ein", "Setz's auf die Liste": the "es" joined to its verb.
    static const Regex joinedEs(u"(?i)\\b\\p{L}++['’]s\\s++(?:(?:bitte|mal|doch)\\s++)*+(?:ein|auf|rein|an)\\b"_s);
    // "Einkauf:⏎- Milch⏎- Brot⏎Bitte auf die Liste": a list named alone takes what came before.
    const bool listsNothing = !title && ClauseReader::listedThingsStart(parts.asking).has_value();
    const bool pointsBack = RequestReading::hasAnyWord(parts.asking, pointerWords()) || before.matches(parts.asking) ||
                            joinedEs.matches(parts.asking) || listsNothing;
    // "Don't put the dentist on Thursday, put it on Friday": "it" is what the refused clause named.
    if (title && !isPointer(*title) && !(parts.pointedToRefused && pointsBack))
        return {savedTitle(*title), parts.when};
    // A clause that names nothing takes what it is about from before it: "Trag das ein" from
    // the sentence it points back to, "…, erinnere mich um 9" from its own sentence.
    const bool onlyPoints = title.has_value();
    if ((!pointsBack && (title || !parts.followsContext)) || parts.pointedTo.isEmpty())
        return {std::nullopt, parts.when, onlyPoints};
    const std::optional<QString> pointed = fromPointedTo(parts.pointedTo);
    // What a refused clause names is meant, not its day: "Don't put the dentist on Thursday, put it on Friday".
    const QString when = parts.pointedToRefused ? parts.when : parts.when + u'\n' + parts.pointedTo;
    if (!pointed || parts.pointedToRefused)
        return {pointed ? savedTitle(*pointed) : std::nullopt, when, onlyPoints && !pointed};
    return {savedTitle(*pointed), when, false, parts.asking, parts.pointedTo};
}

bool isPointer(const QString& title) {
    static const Regex pointers(u"(?i)\\s*(?:(?:"_s + pointerWords().join(u'|') + u")\\s*)+"_s);
    return pointers.matchesWhole(title);
}

std::optional<QString> savedTitle(const QString& title) {
    // Enough code units for the longest title: what lies beyond is never read.
    const qsizetype enough = longestTitleBytes + 2;
    QString readable;
    readable.reserve(std::min(title.size(), enough));
    for (qsizetype i = 0; i < title.size() && readable.size() < enough; ++i) {
        const QChar c = title.at(i);
        if (c.isHighSurrogate() && i + 1 < title.size() && title.at(i + 1).isLowSurrogate()) {
            readable.append(c);
            readable.append(title.at(++i));
        } else if (!c.isSurrogate() && c.category() != QChar::Other_Format &&
                   !(c.isSpace() && (readable.isEmpty() || readable.back() == u' '))) {
            readable.append(c.isSpace() ? QChar(u' ') : c);
        }
    }
    readable = Graphemes::prefix(readable, longestTitle);
    // One character of a thousand marks is one cluster: the bytes are bounded too.
    qsizetype bytes = 0;
    qsizetype kept = 0;
    while (kept < readable.size()) {
        const qsizetype width = readable.at(kept).isHighSurrogate() ? 2 : 1;
        const qsizetype size = QStringView(readable).sliced(kept, width).toUtf8().size();
        if (bytes + size > longestTitleBytes)
            break;
        bytes += size;
        kept += width;
    }
    readable = readable.left(kept).trimmed();
    if (readable.isEmpty())
        return std::nullopt;
    return readable;
}

}
