/*
 * Turns raw message bytes into a MailMessage with plain text. The read function has the module's
 * parser split the message, then passes an HTML body through htmlText and cuts the content to its
 * limit. In htmlText, markup goes first, entities are decoded next and whitespace is tidied last;
 * the order decides what survives. The parser pointer is the one piece of state shared between
 * calls.
 */
#include "platform/mail/MimeReader.h"

#include "platform/mail/MimeParser.h"
#include "platform/process/ModuleLoader.h"
#include "platform/text/Graphemes.h"
#include "platform/text/MarkupText.h"
#include "platform/text/Regex.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// GMime's parser from the mail module, loaded on first use; null without the module. Never
// deleted: a mailbox may still be read on its queue while the process exits.
const MimeParser* parser() {
    // The static keeps the outcome of the first call, so a module that failed to load is not tried
    // again in this process.
    static const MimeParser* const gmime = ModuleLoader::make<MimeParser>(u"velmora-mail"_s, "velmoraMimeParser");
    return gmime;
}

QString decodeEntities(QString text) {
    static const Regex numeric(u"&#([xX]?)([0-9A-Fa-f]{1,6});"_s);
    QString decoded;
    qsizetype from = 0;
    for (const RegexMatch& match : numeric.allMatches(text)) {
        decoded += text.mid(from, match.start - from);
        bool ok = false;
        // An "x" before the digits selects base 16: "&#x41;" and "&#65;" both give 65, the letter
        // A. Hex digits without the "x", as in "&#4F;", fail to convert.
        const uint code = match.group(2).toUInt(&ok, match.group(1).isEmpty() ? 10 : 16);
        // Failed conversions and unprintable codes, such as control characters, become a space, so
        // the words around them stay apart.
        decoded += ok && QChar::isPrint(char32_t(code)) ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                                                        : u" "_s;
        from = match.start + match.length;
    }
    decoded += text.mid(from);
    // The ampersand must stay last: "&amp;lt;" has to end as the literal text "&lt;", and decoding
    // it earlier would turn it into an angle bracket.
    static const std::pair<QString, QString> named[] = {
        {u"&nbsp;"_s, u" "_s},   {u"&lt;"_s, u"<"_s},      {u"&gt;"_s, u">"_s},      {u"&quot;"_s, u"\""_s},
        {u"&apos;"_s, u"'"_s},   {u"&auml;"_s, u"ä"_s},    {u"&ouml;"_s, u"ö"_s},    {u"&uuml;"_s, u"ü"_s},
        {u"&Auml;"_s, u"Ä"_s},   {u"&Ouml;"_s, u"Ö"_s},    {u"&Uuml;"_s, u"Ü"_s},    {u"&szlig;"_s, u"ß"_s},
        {u"&aring;"_s, u"å"_s},  {u"&Aring;"_s, u"Å"_s},   {u"&eacute;"_s, u"é"_s},  {u"&euro;"_s, u"€"_s},
        {u"&ndash;"_s, u"–"_s},  {u"&mdash;"_s, u"—"_s},   {u"&hellip;"_s, u"…"_s},  {u"&bdquo;"_s, u"„"_s},
        {u"&ldquo;"_s, u"“"_s},  {u"&rdquo;"_s, u"”"_s},   {u"&amp;"_s, u"&"_s}};
    // Case matters: &Auml; and &auml; are different letters.
    for (const auto& [entity, character] : named)
        decoded.replace(entity, character);
    return decoded;
}

// Collapses whitespace within lines and runs of blank lines to a single one. A blank line is kept
// only after a line with text, so none can lead; the final trim removes one at the end.
QString tidyLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty() || (!lines.isEmpty() && !lines.last().isEmpty()))
            lines.append(simple);
    }
    return lines.join(u'\n').trimmed();
}

}

namespace MimeReader {

bool available() {
    return parser() != nullptr;
}

std::optional<MailMessage> read(const QByteArray& raw, bool withContent, qsizetype contentLimit) {
    const std::optional<MimeParser::Message> message = available() ? parser()->parse(raw, withContent) : std::nullopt;
    if (!message)
        return std::nullopt;
    MailMessage mail{.sender = message->sender, .subject = message->subject, .date = message->date};
    if (withContent) {
        const QString body = message->bodyIsHtml ? htmlText(message->body) : message->body;
        // Line endings and outer whitespace are dealt with before the cut, so they don't use up
        // the limit.
        mail.content = Graphemes::prefix(QString(body).replace(u"\r\n"_s, u"\n"_s).trimmed(), contentLimit);
    }
    return mail;
}

QString htmlText(const QString& html) {
    static const Regex lineEnd(u"(?i)<br\\s*/?>|</(p|div|tr|li|h[1-6]|table|blockquote)\\s*>"_s);
    QString text = MarkupText::withoutComments(html);
    // These elements go with their contents; removing just their tags would leave code and style
    // rules in the text.
    for (const QStringView hidden : {u"script", u"style", u"head"})
        text = MarkupText::withoutElement(text, hidden, {});
    // Line breaks and closing block tags become newlines while the tags still exist; otherwise
    // paragraphs would run together.
    text = lineEnd.replaceAll(text, u"\n"_s);
    text = MarkupText::withoutTags(text);
    // Decoding waits until the tags are gone, so escaped angle brackets in the text are not
    // mistaken for markup.
    return tidyLines(decodeEntities(text));
}

}
