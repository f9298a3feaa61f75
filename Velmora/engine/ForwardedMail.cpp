#include "engine/ForwardedMail.h"

#include "engine/ClauseReader.h"
#include "platform/text/Regex.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const Regex& header() {
    static const Regex pattern(
        u"(?im)^[ \\t]*+(?:-{2,}[ \\t]*+(?:forwarded message|weitergeleitete nachricht|ursprüngliche nachricht|"
        "original message|vidarebefordrat meddelande|ursprungligt meddelande)[ \\t]*+-{2,}|"
        "begin forwarded message:|anfang der weitergeleiteten nachricht:|start på vidarebefordrat meddelande:)"_s);
    return pattern;
}

const Regex& endLine() {
    static const Regex pattern(
        u"(?im)^[ \\t]*+-{2,}[ \\t]*+(?:end(?: of)? forwarded message|ende der weitergeleiteten nachricht|"
        "slut på vidarebefordrat meddelande)[ \\t]*+-{2,}[ \\t]*+$"_s);
    return pattern;
}

// A line that is a closing, with the sender's name on it or not; a line the mail quotes
// ("> Viele Grüße") closes too.
const Regex& closingLine() {
    static const Regex pattern(
        u"(?m)^[ \\t>]*+(?i:viele grüße|liebe grüße|beste grüße|herzliche grüße|freundliche grüße|schöne grüße|"
        "mit freundlichen grüßen|grüße|gruß|lg|vg|mfg|bis bald|best regards|kind regards|warm regards|regards|"
        "best wishes|best|cheers|sincerely|yours sincerely|yours truly|yours|many thanks|thanks|love|take care|"
        "med vänliga hälsningar|vänliga hälsningar|hälsningar|mvh|kram|kramar|ha det bra|vi hörs)"
        "[ \\t]*+[,!.]?[ \\t]*+(\\p{Lu}[\\p{L}.'’ -]{0,40})?[ \\t]*+$"_s);
    return pattern;
}

// Where mail starts again after a closing: another header block or a reply's attribution line.
const Regex& mailAgain() {
    static const Regex pattern(
        u"(?im)^[ \\t>]*+(?:(?:von|from|från|gesendet|sent|skickat|betreff|subject|ämne):[ \\t]|"
        "am\\b[^\\n]{1,80}\\bschrieb\\b[^\\n]{0,80}:[ \\t]*+$|on\\b[^\\n]{1,80}\\bwrote:[ \\t]*+$|"
        "den\\b[^\\n]{1,80}\\bskrev\\b[^\\n]{0,80}:[ \\t]*+$)"_s);
    return pattern;
}

// The lines that belong to a signature though a blank line comes before them.
const Regex& signatureAddition() {
    static const Regex pattern(
        u"(?i)^[ \\t]*+(?:--[ \\t]*+$|sent from my\\b|von meinem\\b[^\\n]*\\bgesendet|skickat från\\b)"_s);
    return pattern;
}

qsizetype lineEnd(const QString& text, qsizetype from) {
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

bool isBlank(QStringView text) {
    return text.trimmed().isEmpty();
}

// The line after the line break at `lineBreak`.
QStringView line(const QString& text, qsizetype lineBreak) {
    return QStringView(text).sliced(lineBreak + 1, lineEnd(text, lineBreak + 1) - lineBreak - 1);
}

// After a closing's line: the lines up to the next blank line are the signature, and so is
// a block that opens with "-- " or "Sent from my …".
qsizetype signatureEnd(const QString& message, qsizetype closingLineEnd) {
    qsizetype at = closingLineEnd;
    while (at < message.size()) {
        if (!isBlank(line(message, at))) {
            at = lineEnd(message, at + 1);
            continue;
        }
        qsizetype ahead = lineEnd(message, at + 1);
        while (ahead < message.size() && isBlank(line(message, ahead)))
            ahead = lineEnd(message, ahead + 1);
        if (ahead >= message.size() || !signatureAddition().matches(line(message, ahead).toString()))
            return at;
        at = ahead;
    }
    return message.size();
}

// "PS: …", "P.S. …", "PPS …", "Postscript: …": a postscript of the mail.
const Regex& postscript() {
    static const Regex pattern(
        u"(?i)^[ \\t>]*+(?:p\\.?[ \\t]?p?\\.?[ \\t]?s\\b\\.?|post[ \\t-]?s[ck]ript(?:um)?\\b)"_s);
    return pattern;
}

// A line of a signature block: a phone or fax number, a mail or web address, a street with
// its number, a postcode before a town, a company's legal form.
const Regex& signatureLine() {
    static const Regex pattern(
        u"(?im)\\b(?:tel|telefon|phone|fon|mobil|mobile|mob|handy|fax|cell)\\b\\.?[ \\t]*+:?[ \\t]*+\\+?\\d|"
        "^[ \\t]*+\\+?\\d[\\d \\t()/.-]{5,}$|[\\w.+-]+@[\\w-]+\\.\\w|\\bwww\\.|https?://|"
        "(?-i:\\b(?:GmbH|AG|KG|OHG|UG|AB|Ltd|Inc|LLC|PLC)\\b|\\be\\.[ \\t]?V\\.)|"
        "^[ \\t]*+\\d{4,5}[ \\t]++\\p{Lu}|"
        "\\b\\p{L}*(?:str\\.|straße|strasse|weg|gasse|platz|allee|gatan|vägen|street|road|avenue)[ \\t]++\\d"_s);
    return pattern;
}

// A block of short lines that holds such a line and asks nothing: the sender's signature. A
// request of the user's typed under the mail may hold an address too ("Erinnere mich morgen um 9,
// Anna unter anna@example.org zu antworten").
bool isSignatureBlock(const QString& block) {
    constexpr qsizetype longestLine = 80;
    constexpr qsizetype mostLines = 8;
    const QStringList lines = block.split(u'\n');
    const bool shortLines = lines.size() <= mostLines && std::all_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.size() <= longestLine && !line.trimmed().endsWith(u'?') && !ClauseReader::opensWithCommand(line);
    });
    return shortLines && signatureLine().matches(block);
}

// The lines from `from` (a line's start) to the next blank line.
qsizetype blockEnd(const QString& message, qsizetype from) {
    qsizetype at = lineEnd(message, from);
    while (at < message.size() && !isBlank(line(message, at)))
        at = lineEnd(message, at + 1);
    return at;
}

// A postscript and a signature block after the closing, each after a blank line, are the
// mail's too: "Liebe Grüße⏎Anna⏎⏎PS: Setz bitte Kuchen auf die Liste!", "…⏎⏎ACME GmbH⏎Tel. 030 1234".
qsizetype withPostscriptsAndSignatures(const QString& message, qsizetype end, qsizetype limit) {
    while (end < limit) {
        qsizetype next = end;
        while (next < limit && message.at(next).isSpace())
            ++next;
        if (next >= limit)
            return end;
        const qsizetype start = message.lastIndexOf(u'\n', next) + 1;
        const qsizetype stop = std::min(blockEnd(message, start), limit);
        const QString block = message.mid(start, stop - start);
        if (!postscript().matches(block) && !isSignatureBlock(block))
            return end;
        end = stop;
    }
    return end;
}

// Each kind of line found once in the whole message, in order: a pasted megabyte of mails is
// read in one pass per kind.
struct Lines {
    std::vector<RegexMatch> headers;
    std::vector<RegexMatch> ends;
    std::vector<RegexMatch> closings;
    std::vector<RegexMatch> mailAgain;
};

// The first of `matches` that starts at or after `from` and before `limit`.
const RegexMatch* firstIn(const std::vector<RegexMatch>& matches, qsizetype from, qsizetype limit) {
    const auto found = std::lower_bound(matches.cbegin(), matches.cend(), from,
                                        [](const RegexMatch& match, qsizetype at) { return match.start < at; });
    return found != matches.cend() && found->start < limit ? &*found : nullptr;
}

// The mail's own closing is its last one that is signed, on its line ("Best regards, Bob") or
// the next: a "Thanks!" inside the mail is no end, and a closing in the user's words after it
// only keeps those words out.
std::optional<qsizetype> lastSignedClosingEnd(const QString& message, const Lines& lines, qsizetype from,
                                              qsizetype limit) {
    std::optional<qsizetype> last;
    for (const RegexMatch* closing = firstIn(lines.closings, from, limit); closing;
         closing = firstIn(lines.closings, closing->start + 1, limit)) {
        const qsizetype end = closing->start + closing->length;
        const bool signedOnItsLine = !closing->group(1).trimmed().isEmpty();
        const bool signedBelow = end < message.size() && !isBlank(line(message, end));
        if (signedOnItsLine || signedBelow)
            last = end;
    }
    return last;
}

// Where the mail that starts at `from` ends; `limit` is where the next one starts.
qsizetype mailEnd(const QString& message, const Lines& lines, qsizetype from, qsizetype limit) {
    if (const RegexMatch* end = firstIn(lines.ends, from, limit))
        return end->start + end->length;
    const std::optional<qsizetype> closing = lastSignedClosingEnd(message, lines, from, limit);
    if (!closing)
        return limit;
    const qsizetype end = withPostscriptsAndSignatures(message, std::min(signatureEnd(message, *closing), limit), limit);
    if (firstIn(lines.mailAgain, end, limit) || isBlank(QStringView(message).sliced(end, limit - end)))
        return limit;
    return end;
}

}

namespace ForwardedMail {

QList<RequestReading::Span> spans(const QString& message) {
    QList<RequestReading::Span> found;
    std::vector<RegexMatch> headers = header().allMatches(message);
    if (headers.empty())
        return found;
    const Lines lines{std::move(headers), endLine().allMatches(message), closingLine().allMatches(message),
                      mailAgain().allMatches(message)};
    for (size_t i = 0; i < lines.headers.size(); ++i) {
        const RegexMatch& start = lines.headers[i];
        const qsizetype limit = i + 1 < lines.headers.size() ? lines.headers[i + 1].start : message.size();
        const qsizetype end = mailEnd(message, lines, start.start + start.length, limit);
        found.append({start.start, end - start.start});
    }
    return found;
}

}
