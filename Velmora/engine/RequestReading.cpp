#include "engine/RequestReading.h"

#include "engine/ClauseReader.h"
#include "engine/ForwardedMail.h"
#include "engine/InvisibleRuns.h"
#include "engine/QuoteMarks.h"
#include "engine/SentenceLines.h"

#include "platform/text/Graphemes.h"
#include "platform/text/RecentTexts.h"
#include "platform/text/Regex.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace RequestReading {

namespace {

using QuoteMarks::closersOf;
using QuoteMarks::closesAt;
using QuoteMarks::isWordChar;
using QuoteMarks::opensAt;

// Longer than this, a message is a text, not a request (the tool steps' own limit).
constexpr qsizetype longestRequest = 300;
// A framing is short: the head before the text it hands over, or a last line after it.
constexpr qsizetype longestFraming = 160;

using Marks = std::vector<bool>;

void mark(Marks& marks, qsizetype from, qsizetype to) {
    for (qsizetype i = std::max<qsizetype>(from, 0); i < to && i < qsizetype(marks.size()); ++i)
        marks[size_t(i)] = true;
}

// The request as the later readings see it: material already blanked.
QString blanked(const QString& message, const Marks& marks) {
    QString request = message;
    for (qsizetype i = 0; i < request.size(); ++i)
        if (marks[size_t(i)] && !request.at(i).isSpace())
            request[i] = u'_';
    return request;
}

// Words that ask for a job on a text: summarising, translating, explaining, correcting.
const Regex& handOverWords() {
    static const Regex pattern(
        u"(?i)\\b(fass\\w*|zusammenfass\\w*|übersetz\\w*|stichpunkt\\w*|stichw\\w*|formulier\\w*|korrigier\\w*|"
        "kürz\\w*|erklär\\w*|summar\\w*|translat\\w*|rewrite|keywords|proofread\\w*|shorten|explain\\w*|"
        "sammanfatta\\w*|översätt\\w*|nyckelord|formulera|korrigera|förkorta|förklara)\\b|"
        "\\b(was bedeutet|was heißt|what does|what is this|vad betyder|vad innebär)\\b"_s);
    return pattern;
}

// The end of a framing head: its first ':', '?' or line break, when it comes early.
std::optional<qsizetype> headEnd(const QString& message) {
    const qsizetype limit = std::min(message.size(), longestFraming);
    for (qsizetype i = 0; i < limit; ++i) {
        const QChar c = message.at(i);
        if (c == u':' || c == u'?' || c == u'\n')
            return i;
    }
    return std::nullopt;
}

bool hasText(const QString& message, qsizetype from) {
    return Graphemes::longerThan(message.mid(from).trimmed(), 3);
}

// "Summarize this: …", "Was bedeutet das? …": the head asks, the rest is handed over.
std::optional<qsizetype> handedOverAfterHead(const QString& message, bool longText) {
    const std::optional<qsizetype> end = headEnd(message);
    if (!end || !hasText(message, *end + 1))
        return std::nullopt;
    const QChar delimiter = message.at(*end);
    const bool framing = handOverWords().matches(message.left(*end + 1));
    // A long text's own short first line ("GNU GENERAL PUBLIC LICENSE") asks nothing.
    if (framing || (longText && delimiter != u'\n'))
        return *end + 1;
    return std::nullopt;
}

// A last line that turns to the text: "Mach daraus eine Tabelle", "Turn this into a table",
// "Schreib Alice eine Mail mit diesen Infos", "Email this to Bob", "Setz das auf die Einkaufsliste",
// "Lägg in dem på listan".
const Regex& textTask() {
    static const Regex pattern(
        u"(?i)^(?:(?:bitte|please|snälla)\\s++)?(?:mach\\w*|erstell\\w*|schreib\\w*|schick\\w*|make|turn|create|put|write|send|gör|skapa|"
        "skriv|skicka|e-?mail|mail|maile|mejla)\\b.{0,100}\\b(?:daraus|davon|das|dies|diese[nms]?|es|this|these|it|that|"
        "det|detta|dessa|den)\\b|"
        "^(?:(?:bitte|please|snälla)\\s++)?(?:setz\\w*|füg\\w*|pack\\w*|add|lägg(?:\\s++(?:in|till|upp))?|sätt(?:\\s++upp)?|skriv\\s++upp)\\s++(?:das|dies|diese|sie|es|this|these|those|that|it|them|det|detta|"
        "dessa|dem)\\b.{0,60}\\b\\p{L}*(?:liste|list|listan)\\b"_s);
    return pattern;
}

// A short question or text task on the last line of a long text. After a single line break
// it must start a sentence: the end of a wrapped paragraph asks nothing.
std::optional<qsizetype> lastLineRequest(const QString& message, bool afterBlankLineOnly) {
    qsizetype bodyEnd = message.size();
    while (bodyEnd > 0 && message.at(bodyEnd - 1).isSpace())
        --bodyEnd;
    const qsizetype lineBreak = bodyEnd > 0 ? message.lastIndexOf(u'\n', bodyEnd - 1) : -1;
    if (lineBreak < 0)
        return std::nullopt;
    const QString last = message.mid(lineBreak + 1, bodyEnd - lineBreak - 1).trimmed();
    if (last.isEmpty() || last.size() > longestFraming)
        return std::nullopt;
    qsizetype before = lineBreak;
    while (before > 0 && message.at(before - 1).isSpace() && message.at(before - 1) != u'\n')
        --before;
    const bool afterBlankLine = before > 0 && message.at(before - 1) == u'\n';
    const bool startsSentence = last.front().isUpper() || (before > 0 && u".!?:;"_s.contains(message.at(before - 1)));
    if (!afterBlankLine && (afterBlankLineOnly || !startsSentence))
        return std::nullopt;
    // "Bitte auf die Liste" under a list puts it there.
    if (last.endsWith(u'?') || handOverWords().matches(last) || textTask().matches(last) ||
        ClauseReader::listedThingsStart(last))
        return lineBreak + 1;
    return std::nullopt;
}

// "… Ich warte seit Tagen auf Annas Einladung. Habe ich neue Mails?": a long text's last
// sentence may ask about the user's own things, in a paragraph of its own or not.
std::optional<qsizetype> lastSentenceQuestion(const QString& message) {
    static const Regex ownThings(u"(?i)\\b(?:ich|mir|mich|mein\\w*|i|me|my|jag|mig|min|mitt|mina)\\b"_s);
    qsizetype end = message.size();
    while (end > 0 && message.at(end - 1).isSpace())
        --end;
    if (end == 0 || message.at(end - 1) != u'?')
        return std::nullopt;
    qsizetype start = end - 1;
    while (start > 0 && end - start <= longestFraming && !u".!?\n"_s.contains(message.at(start - 1)))
        --start;
    if (start == 0 || end - start > longestFraming || !ownThings.matches(message.mid(start, end - start)))
        return std::nullopt;
    // The mark that ends the sentence before stays in the request, so no clause runs on into it.
    return start - 1;
}

// "… Zurück sind wir gegen 20 Uhr. Schreib Alice eine Mail mit diesen Infos.": a long text's
// last sentence may turn to the text before it without a line of its own.
std::optional<qsizetype> lastSentenceTask(const QString& message) {
    qsizetype end = message.size();
    while (end > 0 && (message.at(end - 1).isSpace() || message.at(end - 1) == u'.' || message.at(end - 1) == u'!'))
        --end;
    qsizetype start = end;
    while (start > 0 && end - start <= longestFraming && !u".!?\n"_s.contains(message.at(start - 1)))
        --start;
    if (start == 0 || end - start > longestFraming)
        return std::nullopt;
    const QString last = message.mid(start, end - start).trimmed();
    if (last.isEmpty() || !last.front().isUpper() || !textTask().matches(last))
        return std::nullopt;
    return start - 1;
}

// "Bitte schreib Bob eine Mail, dass …", "Zeichne mir eine Katze, die …": a long message
// whose first sentence asks for a job on details is a request; where its first sentence ends.
std::optional<qsizetype> requestHeadEnd(const QString& message) {
    qsizetype end = 0;
    while (end < message.size() && end < longestFraming && !u".!?\n"_s.contains(message.at(end)))
        ++end;
    if (end == longestFraming)
        end = std::max<qsizetype>(message.lastIndexOf(u' ', end), 1);
    if (!ClauseReader::opensLongRequest(message.left(end)))
        return std::nullopt;
    return end;
}

// "Elternabend 4b\nAnwesend: 18 Eltern\nTOP 1: Ausflug zum Wildpark\n- Kosten 12 €": notes or
// minutes of several lines, listed or labelled, are a text to talk about however short, unless
// a line before the last that is no item of them opens with a command to the assistant.
bool readsAsNotes(const QString& message) {
    static const Regex listed(
        u"^\\s*+(?:[-*•–·]|\\d{1,2}[.)]|\\p{L}[\\p{L}\\d]*+(?:\\s\\p{L}[\\p{L}\\d]*+|\\s\\d{1,2}){0,2}\\s*+:)\\s"_s);
    static const Regex bulleted(u"^\\s*+(?:[-*•–·]|\\d{1,2}[.)])\\s"_s);
    constexpr qsizetype fewestLines = 3;
    constexpr qsizetype fewestListed = 2;
    QStringList lines;
    for (const QString& line : message.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    if (lines.size() < fewestLines)
        return false;
    const auto listedLines =
        std::count_if(lines.begin(), lines.end(), [](const QString& line) { return listed.matches(line); });
    // A listed line is an item of the notes, whatever it says ("- Erinnere mich morgen …").
    return listedLines >= fewestListed && std::none_of(lines.begin(), lines.end() - 1, [](const QString& line) {
        return !bulleted.matches(line) && ClauseReader::opensWithCommand(line);
    });
}

// What a framing or a bare long text hands over; marks it and returns it. A long request's
// details are material too, but handed over by no one.
// A framing that hands over a forwarded mail hands over that mail: what the user writes after
// its end is theirs.
qsizetype handedOverEnd(const QString& message, qsizetype from, qsizetype to, const QList<Span>& forwarded) {
    for (const Span& mail : forwarded) {
        if (mail.start < from)
            continue;
        const bool opensTheText = QStringView(message).sliced(from, mail.start - from).trimmed().isEmpty();
        return opensTheText ? std::min(to, mail.start + mail.length) : to;
    }
    return to;
}

QString markHandedOver(const QString& message, const QList<Span>& forwarded, Marks& marks) {
    const bool longText = Graphemes::longerThan(message, longestRequest);
    const bool bareText = longText || readsAsNotes(message);
    qsizetype from = -1;
    std::optional<qsizetype> requestHead;
    if (const std::optional<qsizetype> head = handedOverAfterHead(message, bareText))
        from = *head;
    else if (longText && (requestHead = requestHeadEnd(message)))
        from = *requestHead;
    else if (bareText)
        from = 0;
    if (from < 0)
        return QString();
    qsizetype to = message.size();
    // The text a framing hands over may end in a question of its own; a bare text's last line
    // or sentence asks.
    const bool framed = from > 0 && handOverWords().matches(message.left(from));
    std::optional<qsizetype> last = bareText ? lastLineRequest(message, framed) : std::nullopt;
    if (!last && bareText && !framed)
        last = lastSentenceQuestion(message);
    if (!last && bareText && !framed)
        last = lastSentenceTask(message);
    if (last && *last > from)
        to = *last;
    to = handedOverEnd(message, from, to, forwarded);
    mark(marks, from, to);
    return requestHead ? QString() : message.mid(from, to - from).trimmed();
}

// A straight quote closes on its own line: an apostrophe far away is no closing mark.
std::optional<qsizetype> closingOf(const QString& text, qsizetype opener) {
    const QChar open = text.at(opener);
    const QString closers = closersOf(open);
    const bool straight = open == u'"' || open == u'\'';
    for (qsizetype i = opener + 1; i < text.size(); ++i) {
        if (straight && text.at(i) == u'\n')
            return std::nullopt;
        if (closers.contains(text.at(i)) && i > opener + 1 && closesAt(text, i))
            return i;
    }
    return std::nullopt;
}

// The words inside quotation marks; the marks themselves stay in the request.
void markQuotes(const QString& request, Marks& marks) {
    for (qsizetype i = 0; i < request.size(); ++i) {
        if (marks[size_t(i)] || closersOf(request.at(i)).isEmpty() || !opensAt(request, i))
            continue;
        if (const std::optional<qsizetype> close = closingOf(request, i)) {
            mark(marks, i + 1, *close);
            i = *close;
        }
    }
}

qsizetype lineEnd(const QString& text, qsizetype from) {
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

// Whether a clause can begin at `at`: at the start of the message or of a line, after one of
// `marks`, or after one of `joiners` ("und", "because"), with only white space between. The
// look back is done here, not by a leading repeat in a pattern, which a regex engine tries
// again at every position of a long run of blank lines.
bool opensClause(const QString& text, qsizetype at, const QString& marks, const QStringList& joiners = {}) {
    qsizetype i = at;
    while (i > 0 && text.at(i - 1).isSpace()) {
        if (text.at(i - 1) == u'\n')
            return true;
        --i;
    }
    if (i == 0 || marks.contains(text.at(i - 1)))
        return true;
    qsizetype word = i;
    while (word > 0 && isWordChar(text.at(word - 1)))
        --word;
    return i < at && joiners.contains(text.mid(word, i - word).toLower());
}

// Every match of `pattern` at which a clause begins, in order and apart from each other.
template <typename Use>
void forEachClauseStart(const Regex& pattern, const QString& text, const QString& marks, const QStringList& joiners,
                        Use use) {
    qsizetype from = 0;
    while (const std::optional<RegexMatch> match = pattern.firstMatch(text, from)) {
        if (opensClause(text, match->start, marks, joiners)) {
            use(*match);
            from = std::max(match->start + match->length, match->start + 1);
        } else {
            from = match->start + 1;
        }
    }
}

// A message's content runs to the end of its line, but a later sentence that takes the request
// back is the user's again: "Text Anna that I'm late. Never mind, I'll call her myself."
qsizetype contentEnd(const QString& request, qsizetype from) {
    static const Regex sentenceMark(u"[.!?…]++\\s++"_s);
    const qsizetype end = lineEnd(request, from);
    qsizetype at = from;
    while (const std::optional<RegexMatch> mark = sentenceMark.firstMatch(request, at)) {
        const qsizetype next = mark->start + mark->length;
        if (next >= end)
            break;
        if (ClauseReader::takesBack(request.mid(next, std::min<qsizetype>(end - next, 120))))
            return mark->start;
        at = next;
    }
    return end;
}

// "Schreib Anna: …", "Skriv till Anna: …", "Merk dir: …": what follows is the message's or
// the note's content, whatever it asks. "Tell me: …" and "Sag mir: …" name no one to write
// to: what follows is asked.
void markMessageContent(const QString& request, Marks& marks) {
    static const QString start = u"(?i)\\b(?:(?:bitte|please|snälla)\\s++)?"_s;
    static const QString writeVerb =
        u"(?:schreib\\w*|schick\\w*|sende|send|sag|sage|simse|text|message|write|tell|e-?mail|skriv|skicka|"
        "sms:a|säg|mejla)"_s;
    static const QString toTheUser =
        u"(?!\\s*+(?:me|mir|mig|us|uns|oss)(?:\\s++(?:bitte|please|snälla|mal|doch|kurz|jetzt))*+\\s*+:)"_s;
    static const QString messageWord = u"(?:nachricht|sms|mail|e-mail|message|text|meddelande|mejl)"_s;
    static const QString name = u"(?-i:[A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s++[A-ZÄÖÜÅ][\\p{L}\\-]+){0,2})"_s;
    static const std::vector<Regex> forms{
        // A writing or note verb, a short head, a colon.
        Regex(start + u"(?:"_s + writeVerb + u"|merke?\\s++dir|remember|kom\\s++ihåg)\\b"_s + toTheUser +
              u"[^:\\n.!?]{0,60}:"_s),
        // A writing verb, a name, then the content after a comma and a pronoun, or after "dass".
        Regex(start + writeVerb + u"\\s++(?:(?:(?:eine?n?|a|an|ett)\\s++)?"_s + messageWord +
              u"\\s++)?(?:till\\s++|to\\s++|an\\s++)?"_s + name + u"(?:\\s++(?:(?:eine?n?|a|an|ett)\\s++)?"_s +
              messageWord +
              u")?(?:\\s*+,\\s*+(?:dass|ob|ich|sie|er|wir|du|es|bitte|that|if|i|she|he|we|you|it|please|att|om|"
              "jag|hon|han|vi|det)\\b|\\s++(?:dass|that|att)\\b)"_s),
    };
    for (const Regex& form : forms)
        forEachClauseStart(form, request, u".!?"_s, {}, [&](const RegexMatch& match) {
            const qsizetype from = match.start + match.length;
            mark(marks, from, contentEnd(request, from));
        });
}

qsizetype clauseEnd(const QString& request, qsizetype from);

// "Tell Bob to remind me …", "Could you ask my wife to call the plumber?", "Be Bob påminna mig
// …": what someone else is to do is theirs, as in "Sag Bob, er soll mich … erinnern". Only a
// clause that opens with the telling asks it: "Remind me at 9: tell Bob to buy milk" and "Remind
// me to tell Bob to …" are the user's own to-do, and "Tell me to …" asks the assistant.
void markAskedOfOthers(const QString& request, Marks& marks) {
    static const QString name = u"(?-i:\\p{Lu}[\\p{L}\\-]*+(?:\\s++\\p{Lu}[\\p{L}\\-]*+){0,2})"_s;
    // "Dr. Weber", "Maja von der Heide", "Tom and Anna", "my neighbour Tom", "mom": whom a name,
    // a title, a family word or a relation with its name calls.
    static const QString people =
        u"(?:(?:(?:dr|prof|mr|mrs|ms|herr|frau)\\.?\\s++)?"_s + name +
        u"(?:\\s++(?:von|van|de|der|den|zu|af|la|le|du)){0,2}(?:\\s++"_s + name + u")?"_s +
        u"(?:\\s*+,?\\s++(?:and|und|och)\\s++"_s + name + u")?|(?:my|your|our|his|her|their|the)\\s++\\p{L}++"
        "(?:\\s++"_s + name + u")?|(?-i:\\p{Ll}++))"_s;
    static const Regex askedOfOthers(
        u"(?i)(?:(?:please|pls|and|then|also|so|now|och|sen|snälla)\\s++)*+"
        "(?:(?:can|could|would|will)\\s++you\\s++(?:please\\s++)?|(?:kan|kunde|skulle)\\s++du\\s++(?:snälla\\s++)?)?"
        "\\b(?:(?:tell|ask)\\s++(?!(?:me|us|you|yourself|about|for|how|what|whether|if|why|when|where|who)\\b)"_s +
        people + u"\\s++to\\s++(?=\\p{L})|"
        // Swedish asks with "att" or without: "Be Bob påminna mig", "Säg åt min fru att …".
        "(?:be|säg\\s++åt)\\s++(?!(?:mig|oss|dig)\\b)(?:"_s + name +
        u"|(?:min|mitt|mina|vår|våra)\\s++\\p{L}++|henne|honom|dem|alla)\\s++(?:att\\s++)?(?=\\p{Ll}))"_s);
    forEachClauseStart(askedOfOthers, request, u".!?"_s, {}, [&](const RegexMatch& match) {
        const qsizetype from = match.start + match.length;
        mark(marks, from, clauseEnd(request, from));
    });
}

// Where a clause that starts at `from` ends: at the end of its sentence, or at a comma after
// which a new clause asks something ("…, can you help me") or reports a task done ("Ich habe
// heute gewaschen, die Wäsche ist erledigt"). A German infinitive clause ("…, jeden Morgen
// meine Aufgaben zu planen") goes on with the clause before it.
qsizetype clauseEnd(const QString& request, qsizetype from) {
    static const Regex end(
        u"(?i)[.!?;\\n]|\\s[–—-]\\s|,\\s*+(?!(?:und|aber|oder|dass|weil|denn|ob|wenn|als|der|die|das|den|dem|wo|ich|sie|er|es|"
        "wir|du|ihr|man|mir|mich|and|but|or|so|that|because|if|when|which|who|where|i|she|he|it|we|you|they|me|"
        "him|her|them|och|men|eller|att|eftersom|om|när|som|där|jag|hon|han|det|vi|ni|de|mig|honom|henne|dem)\\b)"
        "(?![^,.!?;\\n]*\\bzu\\s++\\p{L}++\\s*(?:[,.!?;\\n]|$))|"
        ",(?=\\s*+(?!(?:which|that|who|der|die|das|som|vilket|vilken)\\s++(?:ist|sind|is|are|är)\\b)"
        "(?:(?:der|die|das|the|my|mein\\w*|min|mitt)\\s++)?\\p{L}++(?:\\s++\\p{L}++)?\\s++(?:ist|sind|is|are|är)\\s++"
        "(?:(?:jetzt|now|nu|schon|already)\\s++)?(?:erledigt|fertig|done|finished|completed|klar|gjord|gjort|avklarad|avklarat)\\b)"_s);
    const std::optional<RegexMatch> found = end.firstMatch(request, from);
    return found ? found->start : request.size();
}

qsizetype afterSeparators(const QString& request, qsizetype from) {
    while (from < request.size() && (request.at(from).isSpace() || request.at(from) == u',' || request.at(from) == u':'))
        ++from;
    return from;
}

// "Anna sagt …", "my boss told me to …", "hon sa att …", "Auf Reddit stand: …": what someone
// said, asked or wrote is what the user talks about. "Was sagt der Wetterbericht?" asks.
void markReportedSpeech(const QString& request, Marks& marks) {
    static const Regex speech(
        u"(?i)(?<!\\bwas\\s|\\bwhat\\s|\\bvad\\s|\\bwie\\s|\\bhow\\s|\\bhur\\s|\\bwho\\s|\\bwer\\s|\\bvem\\s)"
        "\\b(sagt|sagte|sagten|meint|meinte|meinten|erzählt|erzählte|schreibt|schrieb|hat\\s++gesagt|"
        "hat\\s++gemeint|hat\\s++geschrieben|bat\\s++mich|says|said|told\\s++me(?:\\s++to)?|asked\\s++me\\s++to|"
        "wants\\s++me\\s++to|wrote|säger|sa(?:de)?(?:\\s++(?:till|åt)\\s++(?:mig|oss))?(?:\\s++att|(?=\\s*+:))|"
        "skrev\\s++att|bad\\s++mig)\\b|"
        // "Auf Reddit stand: …", "The sign read: …", "Det stod: …": what is written somewhere.
        "(?<=\\p{L}\\s)(?:stand|steht|hieß\\s++es|heißt\\s++es|read|reads|stod|står)(?:\\s++(?:da|dort|it|det|där))?(?=\\s*+:)"_s);
    // "Wenn Anna mir schreibt, erinnere mich …": what is written in a condition is not reported.
    static const Regex condition(
        u"(?i)(?:^|[.!?;:,\\n])\\s*+(?:(?:und|and|och)\\s++)?(?:wenn|falls|sobald|if|when|once|whenever|om|ifall|när)\\s++"
        "[^.!?;:,\\n]*+$"_s);
    for (const RegexMatch& match : speech.allMatches(request)) {
        if (condition.matches(request.left(match.start)))
            continue;
        // "Anna sagt, ruf Bob an": what was said starts after the comma or colon.
        const qsizetype from = afterSeparators(request, match.start + match.length);
        mark(marks, from, clauseEnd(request, from));
    }
}

// "ich muss morgen zum friseur trag das ein": a command typed on without a comma ends what the
// user tells. Only a request's length is looked at: a long text is no such message.
// "Ich habe das Buch gelesen und trag es zurück": after a joiner the user goes on telling.
qsizetype runOnEnd(const QString& request, qsizetype from, qsizetype end) {
    constexpr qsizetype requestLength = 300;
    static const Regex joinerBefore(u"(?i)\\b(?:und|oder|aber|and|or|but|och|eller|men)$"_s);
    for (qsizetype at = from; at < std::min(end, from + requestLength); ++at)
        if (ClauseReader::opensRunOnCommand(request, at) && !joinerBefore.matches(request.mid(from, at - from)))
            return at;
    return end;
}

// "Ich habe Bob gestern eine Mail geschrieben", "I promised to text Anna", "Jag pratar med
// mamma varje dag", "…, before I call": the user tells what they do, did or will do. A wish
// or a search ("Ich möchte …", "I need …", "Jag vill …", "Ich suche …") asks.
void markNarration(const QString& request, Marks& marks) {
    static const QStringList joiners{
        u"und"_s,    u"aber"_s,   u"and"_s,   u"but"_s,     u"och"_s,    u"men"_s,   u"before"_s,   u"after"_s,
        u"when"_s,   u"because"_s, u"while"_s, u"since"_s,  u"until"_s,  u"bevor"_s, u"nachdem"_s,  u"wenn"_s,
        u"als"_s,    u"weil"_s,   u"während"_s, u"seit"_s,  u"bis"_s,    u"innan"_s, u"efter"_s,    u"när"_s,
        u"eftersom"_s, u"medan"_s, u"sedan"_s, u"tills"_s,
    };
    static const Regex narration(
        u"(?i)\\b(?:ich\\s++(?!(?:möchte\\w*|will|wollte\\s++gern\\w*|würde\\w*|hätte\\s++gern\\w*|brauche|bräuchte|"
        "suche|frage\\s++mich|wüsste)\\b)|wir\\s++(?!(?:möchten|wollen|würden|hätten|brauchen|suchen)\\b)|"
        "(?-i:I)(?:\\s++|(?=['’]))(?!(?:want\\w*|wanna|need\\w*|would\\s++(?:like|love)|['’]d\\s++(?:like|love)|wish|"
        "wonder\\w*|['’]m\\s++(?:looking|searching|wondering|interested)|am\\s++(?:looking|searching|wondering)|"
        "was\\s++(?:wondering|hoping)|"
        "morgon|dag|går|kväll|natt|helgen|veckan|kalendern|min|mitt|mina|stan|närheten)\\b)|"
        "we\\s++(?!(?:want|need|would\\s++like|['’]d\\s++like)\\b)|"
        "jag\\s++(?!(?:vill|skulle\\s++vilja|behöver|undrar|letar|söker|önskar)\\b)|"
        "vi\\s++(?!(?:vill|skulle\\s++vilja|behöver)\\b))"
        "(?=['’]?\\p{L})"_s);
    forEachClauseStart(narration, request, u".!?;,"_s, joiners, [&](const RegexMatch& match) {
        const qsizetype end = runOnEnd(request, match.start + match.length, clauseEnd(request, match.start + match.length));
        if (!ClauseReader::addressesTheAssistant(request.mid(match.start, end - match.start)))
            mark(marks, match.start, end);
    });
}

// "I morgon är det sophämtning, …", "Morgen ist es kalt, …": after a fronted day, place or
// object the verb comes second in a statement, which asks nothing. A question word or a
// joiner may lead a question: "Why is it rude to …".
bool isFrontedStatement(const QString& request, qsizetype at) {
    static const Regex questionLead(
        u"(?i)(?:^|[.!?;,:\\n])\\s*+(?:(?:und|and|och|aber|but|men|so|also|then|dann|sen|why|how|warum|wieso|weshalb|"
        "wie|varför|hur)\\s++)*+$"_s);
    return !questionLead.matches(request.left(at));
}

// What is explained is asked, not talked about, when it is a fact of a day or a yes or no:
// "Explain the weather forecast for tomorrow", "Kannst du mir erklären, ob es morgen regnet?".
bool asksAFact(const QString& topic) {
    static const Regex fact(
        u"(?i)^(?:ob|whether|if|om)\\b|\\b(?:heute|morgen|übermorgen|today|tomorrow|tonight|idag|imorgon|ikväll|"
        "i\\s++(?:dag|morgon|kväll))\\b"_s);
    return fact.matches(topic);
}

// "Can you explain what a calendar year is?", "Was ist ein Termin?", "Is it rude to text
// someone at night?": the topic of a question about a concept or about what is done is
// what the user talks about. "Is it supposed to rain?" asks about the weather.
void markConceptTopic(const QString& request, Marks& marks) {
    static const Regex conceptQuestion(
        u"(?i)\\b(explain\\w*|erklär\\w*|förklara\\w*)\\b|"
        "\\b(?:den\\s++|the\\s++)?(?:unterschied|difference|skillnaden)(?=\\s++(?:zwischen|between|mellan)\\b)|"
        "\\b(what\\s++is|what's|what\\s++are|was\\s++ist|was\\s++sind|was\\s++bedeutet|vad\\s++är|vad\\s++betyder)\\s++"
        "(?:(?:eigentlich|denn|genau|actually|exactly|egentligen)\\s++)?"
        "(?=(a|an|the\\s++difference|ein|eine|einen|der\\s++unterschied|en|ett|skillnaden)\\b)|"
        "\\b(is\\s++it|ist\\s++es|är\\s++det)\\s++(?!(?:going|gonna|supposed|likely|expected|forecast\\w*|predicted|"
        "wahrscheinlich|troligt|sannolikt)\\b)\\p{L}++(?:\\s++to\\b|\\s++att\\b|\\s*+,)"_s);
    for (const RegexMatch& match : conceptQuestion.allMatches(request)) {
        if (!match.group(4).isNull() && isFrontedStatement(request, match.start))
            continue;
        const qsizetype from = afterSeparators(request, match.start + match.length);
        const qsizetype to = clauseEnd(request, from);
        if (match.group(1).isNull() || !asksAFact(request.mid(from, to - from)))
            mark(marks, from, to);
    }
}

// A forwarded mail is someone else's words up to its end; a line a mail quotes ("> …") is
// theirs too.
void markForwarded(const QString& message, const QList<Span>& forwarded, Marks& marks) {
    for (const Span& mail : forwarded)
        mark(marks, mail.start, mail.start + mail.length);
    static const Regex quotedLine(u"(?m)^[ \\t]*+>[^\\n]*+"_s);
    for (const RegexMatch& line : quotedLine.allMatches(message))
        mark(marks, line.start, line.start + line.length);
}

// A run of material longer than this keeps only its ends in the short request: room enough
// for any pattern's reach around the words that ask.
constexpr qsizetype longestWholeRun = 256;
constexpr qsizetype keptEnd = 100;

// What stands for the left-out middle of a run: its line breaks, up to a blank line.
QString standInFor(QStringView middle) {
    const qsizetype breaks = std::min<qsizetype>(middle.count(u'\n'), 2);
    return breaks > 0 ? QString(breaks, u'\n') : u" "_s;
}

// What the short request leaves out: the middles of long runs of material, and whole runs of
// invisible padding in the request's own words, which stand for nothing.
struct LeftOut {
    qsizetype start = 0;
    qsizetype end = 0;
    bool padding = false;
};

QList<LeftOut> leftOut(const Reading& reading) {
    QList<LeftOut> parts;
    for (const Span& span : reading.material)
        if (span.length > longestWholeRun)
            parts.append({span.start + keptEnd, span.start + span.length - keptEnd, false});
    for (const auto& [start, length] : InvisibleRuns::padding(reading.request))
        parts.append({start, start + length, true});
    std::sort(parts.begin(), parts.end(), [](const LeftOut& a, const LeftOut& b) { return a.start < b.start; });
    return parts;
}

void shorten(Reading& reading) {
    const QString& request = reading.request;
    qsizetype copied = 0;
    for (const LeftOut& part : leftOut(reading)) {
        reading.shortRequest += QStringView(request).sliced(copied, part.start - copied);
        const QString standIn =
            part.padding ? QString() : standInFor(QStringView(request).sliced(part.start, part.end - part.start));
        reading.cuts.append(Cut{reading.shortRequest.size(), standIn.size(), part.start, part.end - part.start});
        reading.shortRequest += standIn;
        copied = part.end;
    }
    reading.shortRequest += QStringView(request).sliced(copied);
}

QList<Span> spansOf(const Marks& marks) {
    QList<Span> spans;
    for (qsizetype i = 0; i < qsizetype(marks.size()); ++i) {
        if (!marks[size_t(i)])
            continue;
        if (!spans.isEmpty() && spans.last().start + spans.last().length == i)
            ++spans.last().length;
        else
            spans.append(Span{i, 1});
    }
    return spans;
}

}

bool Reading::isMaterial(qsizetype position) const {
    for (const Span& span : material)
        if (position >= span.start && position < span.start + span.length)
            return true;
    return false;
}

qsizetype Reading::messagePosition(qsizetype shortPosition) const {
    qsizetype shift = 0;
    for (const Cut& cut : cuts) {
        if (shortPosition < cut.at)
            break;
        if (shortPosition < cut.at + cut.standIn)
            return cut.messageAt;
        shift = cut.messageAt + cut.left - (cut.at + cut.standIn);
    }
    return shortPosition + shift;
}

namespace {

// A long text that nothing asks about is material to the steps, but nothing tells that it is
// someone else's words: only what it quotes or forwards is.
QList<Span> passedOnInBareText(const QString& message, const QList<Span>& forwarded) {
    Marks marks(size_t(message.size()), false);
    markForwarded(message, forwarded, marks);
    markQuotes(message, marks);
    return spansOf(marks);
}

Reading readAfresh(const QString& message) {
    Marks marks(size_t(message.size()), false);
    Reading reading;
    const QList<Span> forwarded = ForwardedMail::spans(message);
    reading.handedOver = markHandedOver(message, forwarded, marks);
    const bool bareText = !message.isEmpty() && std::all_of(marks.cbegin(), marks.cend(), [](bool marked) { return marked; });
    markForwarded(message, forwarded, marks);
    // Quotes first: what stands inside them ends no clause and starts no speech.
    markQuotes(message, marks);
    markMessageContent(blanked(message, marks), marks);
    markReportedSpeech(blanked(message, marks), marks);
    markAskedOfOthers(blanked(message, marks), marks);
    reading.passedOn = bareText ? passedOnInBareText(message, forwarded) : spansOf(marks);
    for (auto markClauses : {markNarration, markConceptTopic})
        markClauses(blanked(message, marks), marks);
    // The steps read a line break inside a sentence as the space it stands for.
    reading.request = SentenceLines::joined(blanked(message, marks));
    reading.material = spansOf(marks);
    shorten(reading);
    return reading;
}

}

// Every step asks about the same message, a long pasted one a dozen times, and some about a
// piece of it in between: the last few readings are kept.
Reading read(const QString& message) {
    thread_local RecentTexts<Reading> recent;
    return recent.of(message, readAfresh);
}

QString shortRequest(const QString& message) {
    return read(message).shortRequest;
}

bool handsOverText(const QString& message) {
    return read(message).handsOverText();
}

QString ownWords(const QString& message, const QString& standIn) {
    const QList<Span> passedOn = read(message).passedOn;
    QString own;
    qsizetype copied = 0;
    for (const Span& span : passedOn) {
        own += QStringView(message).sliced(copied, span.start - copied);
        own += standIn;
        copied = span.start + span.length;
    }
    own += QStringView(message).sliced(copied);
    return own;
}

QString passedOnText(const QString& message) {
    QStringList pieces;
    for (const Span& span : read(message).passedOn)
        pieces.append(message.mid(span.start, span.length));
    return pieces.join(u'\n');
}

std::optional<qsizetype> firstWord(const QString& text, const QStringList& words) {
    std::optional<qsizetype> first;
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0 && (!first || at < *first);
             at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
            const qsizetype after = at + word.size();
            const bool startsWord = at == 0 || !isWordChar(text.at(at - 1)) || !isWordChar(word.front());
            const bool endsWord = after >= text.size() || !isWordChar(text.at(after)) || !isWordChar(word.back());
            if (startsWord && endsWord) {
                first = at;
                break;
            }
        }
    }
    return first;
}

bool hasWord(const QString& text, const QString& word) {
    return firstWord(text, {word}).has_value();
}

bool hasAnyWord(const QString& text, const QStringList& words) {
    return firstWord(text, words).has_value();
}

}
