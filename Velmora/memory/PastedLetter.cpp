#include "memory/PastedLetter.h"

#include "engine/RequestReading.h"
#include "platform/text/Regex.h"

#include <QSet>
#include <QStringList>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Stands for passed-on text while the letters are looked for: a character nobody types.
constexpr QChar passedOnMark(0xFFFC);

// Where a letter may open: the start of the text, of a line or of a sentence, or after a colon.
const QString letterStart = u"(?:^|[:\\n\\x{FFFC}]|[.!?]\\s)\\s*"_s;
const QString greetingWords = u"Hallo|Moin|Servus|Guten\\s+(?:Tag|Morgen|Abend)|Hello|Hi|Hey|Good\\s+(?:morning|afternoon|evening)|"
                              u"Hej|Hejsan|Hallå|God\\s+(?:morgon|dag|kväll)|Tjena"_s;
const QString theAssistant = u"(?i:Velmora|KI|AI|Assistent|assistant)\\b"_s;

// A greeting of someone, ended by a comma or an exclamation mark: a letter's own form of
// address ("Liebe Nachbarn,", "Dear Sir,", "Kära grannar!"), or a greeting with a name or a
// noun after it ("Hallo Anna,", "Hi Tom!", "Hej Eva,"). A greeting of no one in particular
// ("Hallo nochmal!", "Hi again!", "Hallo zusammen,", "Hej igen!") opens the user's own words,
// and so does the assistant greeted.
const Regex& salutation() {
    static const Regex pattern(
        letterStart + u"((?:(?:Liebe|Lieber|Liebes|Sehr\\s+geehrte[rs]?|Dear|Kära|Käre|Bästa)\\s+|(?:"_s + greetingWords
        + u")\\s+(?=\\p{Lu}))(?!"_s + theAssistant + u"|(?i:du|you|there|Grüße|Grüßen)\\b)[^,!\\n:.?]{1,60}[,!])"_s);
    return pattern;
}

// A greeting of anyone, a group or no one in particular ("Hallo zusammen,", "Good morning
// everyone,", "Hej alla!"): it opens a letter only when a closing signed with a name follows.
const Regex& greeting() {
    static const Regex pattern(letterStart + u"((?:"_s + greetingWords + u")\\b(?!\\s+"_s + theAssistant
                               + u")[^,!\\n:.?]{0,60}[,!])"_s);
    return pattern;
}

// A sender's name alone on a line: "Tom", "Anna Weber", "Frau Weber".
const Regex& nameLine() {
    static const Regex pattern(u"^[ \\t]*+\\p{Lu}[\\p{L}.'’-]*+(?:[ \\t]++\\p{Lu}[\\p{L}.'’-]*+){0,2}[ \\t]*+$"_s);
    return pattern;
}

const QString closingWords =
    u"(?:Viele|Liebe|Beste|Herzliche|Freundliche|Schöne)\\s+Grüße|Mit\\s+freundlichen\\s+Grüßen|LG\\b|VG\\b|"
    u"Best\\s+regards|Kind\\s+regards|Warm\\s+regards|Regards|Best\\s+wishes|Cheers|Sincerely|Yours|"
    u"Med\\s+vänliga\\s+hälsningar|Vänliga\\s+hälsningar|Hälsningar|Mvh\\b|Kram\\b"_s;

// A closing inside a letter that a salutation opened; the signature follows on its line or the next.
const Regex& closing() {
    static const Regex pattern(u"(?:^|[\\n,.!]\\s*)("_s + closingWords + u")"_s);
    return pattern;
}

// A closing on a line of its own, with the sender's name on it or not.
const Regex& closingLine() {
    static const Regex pattern(u"(?m)^[ \\t]*+("_s + closingWords + u")[ \\t]*+[,!.]?[ \\t]*+(\\p{Lu}[\\p{L}.'’ -]{0,40})?[ \\t]*+$"_s);
    return pattern;
}

// "PS:", "P.S.", "PPS", "Ps." at the start of a paragraph.
const Regex& postscript() {
    static const Regex pattern(u"^(?i:p\\.?[ \\t]?(?:p\\.?[ \\t]?)?s)(?:[:.]|[ \\t\\n])"_s);
    return pattern;
}

// The words a line of the user's own begins with; a signature or address line never does.
const QSet<QString> firstPersonOpenings{u"ich"_s, u"wir"_s, u"mein"_s, u"meine"_s, u"i"_s,   u"i'm"_s, u"we"_s,
                                        u"my"_s,  u"jag"_s, u"vi"_s,   u"min"_s,   u"mitt"_s};

constexpr qsizetype longestSignatureLine = 8;    // words: "Praxis für Physiotherapie", "Hafenstraße 3, 20095 Hamburg"
constexpr qsizetype longestSignatureBlock = 6;   // lines: name, role, firm, street, town, phone
constexpr qsizetype longestClosingLine = 40;

qsizetype lineEnd(const QString& text, qsizetype from) {
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

// A name, a role, a firm, an address or a phone number: a few words that end no sentence.
bool isSignatureLine(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(passedOnMark))
        return false;
    const QStringList words = trimmed.split(u' ', Qt::SkipEmptyParts);
    const QChar last = trimmed.back();
    return words.size() <= longestSignatureLine && last != u'.' && last != u'?' && last != u'!' && last != u':'
           && !firstPersonOpenings.contains(words.front().toLower()) && !postscript().matches(trimmed + u' ');
}

qsizetype skipWhitespace(const QString& text, qsizetype from) {
    while (from < text.size() && text.at(from).isSpace())
        ++from;
    return from;
}

// Where the paragraph that starts at `from` ends: at a blank line or the end of the text.
qsizetype paragraphEnd(const QString& text, qsizetype from) {
    for (qsizetype end = lineEnd(text, from); end < text.size(); end = lineEnd(text, end + 1)) {
        const qsizetype next = lineEnd(text, end + 1);
        if (text.mid(end + 1, next - end - 1).trimmed().isEmpty())
            return end;
    }
    return text.size();
}

// The P.S. paragraphs right under a letter or mail belong to its sender.
qsizetype postscriptsEnd(const QString& text, qsizetype letterEnd) {
    for (;;) {
        const qsizetype at = skipWhitespace(text, letterEnd);
        if (at >= text.size() || !postscript().matches(text.mid(at, 8) + u' '))
            return letterEnd;
        letterEnd = paragraphEnd(text, at);
    }
}

// After the closing's line: the signature and address lines up to the next blank line or
// sentence, then the postscripts.
qsizetype letterEnd(const QString& text, qsizetype closingAt) {
    qsizetype end = lineEnd(text, closingAt);
    const bool closingLineAlone = text.mid(closingAt, end - closingAt).trimmed().size() <= longestClosingLine;
    for (qsizetype lines = 0; closingLineAlone && end < text.size() && lines < longestSignatureBlock; ++lines) {
        const qsizetype next = lineEnd(text, end + 1);
        if (!isSignatureLine(text.mid(end + 1, next - end - 1)))
            break;
        end = next;
    }
    return postscriptsEnd(text, end);
}

struct Cut {
    qsizetype start = 0;
    qsizetype end = 0;
};

// A closing line that is signed, on its line ("LG Jonas") or the next.
bool isSigned(const QString& text, const RegexMatch& line) {
    if (!line.group(2).trimmed().isEmpty())
        return true;
    const qsizetype end = line.start + line.length;
    return end < text.size() && isSignatureLine(text.mid(end + 1, lineEnd(text, end + 1) - end - 1));
}

// The first closing on a line of its own at or after `from` that is signed.
std::optional<RegexMatch> signedClosingLine(const QString& text, qsizetype from) {
    std::optional<RegexMatch> line = closingLine().firstMatch(text, from);
    while (line && !isSigned(text, *line))
        line = closingLine().firstMatch(text, line->start + line->length);
    return line;
}

// A letter without a salutation signed right after another one, before `limit`: it starts
// where the other ended, or after a line that introduces it ("Und die von Jonas:").
std::optional<Cut> signedLetterAfter(const QString& text, qsizetype from, qsizetype limit) {
    const std::optional<RegexMatch> line = signedClosingLine(text, from);
    if (!line || line->start >= limit)
        return std::nullopt;
    qsizetype start = from;
    for (qsizetype colon = text.indexOf(u":\n"_s, from); colon >= 0 && colon < line->start;
         colon = text.indexOf(u":\n"_s, colon + 1))
        start = colon + 1;
    start = skipWhitespace(text, start);
    return Cut{start, letterEnd(text, line->start)};
}

// A P.S. after a sentence: it ends a letter as a closing does.
const Regex& postscriptAfterSentence() {
    static const Regex pattern(u"(?:\\n|[.!?]\\s)\\s*((?i:p\\.?[ \\t]?(?:p\\.?[ \\t]?)?s)(?:[:.]|[ \\t]))"_s);
    return pattern;
}

// Where the sender's name alone on a line ends a letter: a line after the salutation's, before
// a blank line or the end of the text.
std::optional<qsizetype> signatureEnd(const QString& text, qsizetype after) {
    for (qsizetype end = lineEnd(text, after); end < text.size();) {
        const qsizetype from = end + 1;
        end = lineEnd(text, from);
        const QString line = text.mid(from, end - from);
        if (line.trimmed().isEmpty())
            return std::nullopt;
        const bool lastOfParagraph = end >= text.size() || text.mid(end + 1, lineEnd(text, end + 1) - end - 1).trimmed().isEmpty();
        if (lastOfParagraph && nameLine().matchesWhole(line))
            return end;
    }
    return std::nullopt;
}

// A letter has a sender: without a closing, a signature or a P.S. after its salutation, the
// words are the user's.
std::optional<Cut> letterFrom(const QString& text, const RegexMatch& greeting) {
    const qsizetype start = greeting.start + greeting.text().indexOf(greeting.group(1));
    const qsizetype after = start + greeting.group(1).size();
    if (const std::optional<RegexMatch> close = closing().firstMatch(text, after))
        return Cut{start, letterEnd(text, close->start + close->text().indexOf(close->group(1)))};
    if (const std::optional<qsizetype> signature = signatureEnd(text, after))
        return Cut{start, postscriptsEnd(text, *signature)};
    const std::optional<RegexMatch> postscriptMark = postscriptAfterSentence().firstMatch(text, after);
    if (!postscriptMark)
        return std::nullopt;
    return Cut{start, postscriptsEnd(text, paragraphEnd(text, postscriptMark->start + postscriptMark->text().indexOf(postscriptMark->group(1))))};
}

// A greeting of no one in particular opens a letter that a signed closing on its own line ends.
std::optional<Cut> signedLetterFrom(const QString& text, const RegexMatch& greeting) {
    const qsizetype start = greeting.start + greeting.text().indexOf(greeting.group(1));
    const std::optional<RegexMatch> line = signedClosingLine(text, start + greeting.group(1).size());
    if (!line)
        return std::nullopt;
    return Cut{start, letterEnd(text, line->start)};
}

// The next passed-on text or letter at or after `from`, whichever starts first.
std::optional<Cut> nextCut(const QString& text, qsizetype from, bool afterLetter) {
    std::optional<Cut> next;
    const auto consider = [&](const std::optional<Cut>& cut) {
        if (cut && (!next || cut->start < next->start))
            next = cut;
    };
    if (const qsizetype mark = text.indexOf(passedOnMark, from); mark >= 0)
        consider(Cut{mark, postscriptsEnd(text, mark + 1)});
    if (const std::optional<RegexMatch> salutationAt = salutation().firstMatch(text, from))
        consider(letterFrom(text, *salutationAt));
    if (const std::optional<RegexMatch> greetingAt = greeting().firstMatch(text, from))
        consider(signedLetterFrom(text, *greetingAt));
    if (afterLetter)
        consider(signedLetterAfter(text, from, next ? next->start : text.size()));
    return next;
}

}

namespace PastedLetter {

Parts separate(const QString& message, const QString& standIn) {
    const QString marked = RequestReading::ownWords(message, QString(passedOnMark));
    Parts parts;
    QStringList letters;
    qsizetype copied = 0;
    for (std::optional<Cut> cut = nextCut(marked, 0, false); cut; cut = nextCut(marked, copied, true)) {
        parts.own += marked.mid(copied, cut->start - copied) + standIn;
        QString letter = marked.mid(cut->start, cut->end - cut->start);
        letter.remove(passedOnMark);
        if (!letter.trimmed().isEmpty())
            letters.append(letter);
        copied = cut->end;
    }
    parts.own += marked.mid(copied);
    parts.own.replace(passedOnMark, standIn);
    parts.letter = letters.join(u'\n');
    return parts;
}

}
