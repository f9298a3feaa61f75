#include "memory/PastedLetter.h"

#include "platform/text/Regex.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A greeting of someone by name or as a group, ended by a comma or an exclamation mark. The
// assistant greeted is no letter.
const Regex& salutation() {
    static const Regex pattern(
        u"(?:^|[:\\n]|[.!?]\\s)\\s*((?:Liebe|Lieber|Liebes|Sehr\\s+geehrte[rs]?|Hallo|Moin|Servus|Guten\\s+Tag|Dear|Hello|Hi|"
        u"Hey|Kära|Käre|Bästa|Hej|Hejsan|Hallå)\\s+(?!(?i:Velmora|KI|AI|Assistent|assistant|du|you|there|Grüße|Grüßen)\\b)[^,!\\n:.?]{1,60}"
        u"[,!])"_s);
    return pattern;
}

// A closing line; the signature follows on its line or the next.
const Regex& closing() {
    static const Regex pattern(
        u"(?:^|[\\n,.!]\\s*)((?:Viele|Liebe|Beste|Herzliche|Freundliche|Schöne)\\s+Grüße|Mit\\s+freundlichen\\s+Grüßen|"
        u"LG\\b|VG\\b|Best\\s+regards|Kind\\s+regards|Warm\\s+regards|Regards|Best\\s+wishes|Cheers|Sincerely|"
        u"Yours|Med\\s+vänliga\\s+hälsningar|Vänliga\\s+hälsningar|Hälsningar|Mvh\\b|Kram\\b)"_s);
    return pattern;
}

constexpr qsizetype longestSignatureWords = 4;

qsizetype lineEnd(const QString& text, qsizetype from) {
    const qsizetype end = text.indexOf(u'\n', from);
    return end < 0 ? text.size() : end;
}

// After the closing's line, a line of a few words is the signature.
qsizetype letterEnd(const QString& text, qsizetype closingAt) {
    const qsizetype end = lineEnd(text, closingAt);
    if (end >= text.size())
        return end;
    const qsizetype next = lineEnd(text, end + 1);
    const QString line = text.mid(end + 1, next - end - 1).trimmed();
    const bool signature = !line.isEmpty() && line.split(u' ', Qt::SkipEmptyParts).size() <= longestSignatureWords
                           && !line.endsWith(u'?') && !line.endsWith(u'.') && !line.endsWith(u':');
    const bool closingStandsAlone = text.mid(closingAt, end - closingAt).trimmed().size() <= 30
                                    && !text.mid(closingAt, end - closingAt).contains(u',');
    return signature && closingStandsAlone ? next : end;
}

}

namespace PastedLetter {

Parts separate(const QString& text, const QString& standIn) {
    const std::optional<RegexMatch> greeting = salutation().firstMatch(text);
    if (!greeting)
        return {text, QString()};
    const qsizetype start = greeting->start + greeting->text().indexOf(greeting->group(1));
    qsizetype end = text.size();
    if (const std::optional<RegexMatch> close = closing().firstMatch(text, start + greeting->group(1).size()))
        end = letterEnd(text, close->start + close->text().indexOf(close->group(1)));
    return {text.left(start) + standIn + text.mid(end), text.mid(start, end - start)};
}

}
