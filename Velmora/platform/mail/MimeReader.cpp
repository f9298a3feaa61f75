// GLib's headers use "signals" as a name, which Qt defines as a macro: include them first.
#include <gmime/gmime.h>

#include "platform/mail/MimeReader.h"

#include "platform/text/Graphemes.h"
#include "platform/text/MarkupText.h"
#include "platform/text/Regex.h"

#include <QStringList>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

QString fromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

QString ownedUtf8(char* text) {
    const QString result = fromUtf8(text);
    g_free(text);
    return result;
}

bool isType(GMimeObject* object, const char* type, const char* subtype) {
    return g_mime_content_type_is_type(g_mime_object_get_content_type(object), type, subtype);
}

// The first text part of the given subtype that is not an attachment, depth first.
GMimeTextPart* findText(GMimeObject* object, const char* subtype) {
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            if (GMimeTextPart* found = findText(g_mime_multipart_get_part(multipart, i), subtype))
                return found;
        return nullptr;
    }
    if (GMIME_IS_TEXT_PART(object) && isType(object, "text", subtype) &&
        !g_mime_part_is_attachment(GMIME_PART(object)))
        return GMIME_TEXT_PART(object);
    return nullptr;
}

QString bodyText(GMimeMessage* message) {
    GMimeObject* root = g_mime_message_get_mime_part(message);
    if (!root)
        return {};
    if (GMimeTextPart* plain = findText(root, "plain"))
        return ownedUtf8(g_mime_text_part_get_text(plain));
    if (GMimeTextPart* html = findText(root, "html"))
        return MimeReader::htmlText(ownedUtf8(g_mime_text_part_get_text(html)));
    return {};
}

QString senderText(GMimeMessage* message) {
    InternetAddressList* from = g_mime_message_get_from(message);
    if (!from || internet_address_list_length(from) == 0)
        return {};
    return ownedUtf8(internet_address_list_to_string(from, nullptr, FALSE));
}

QDateTime dateOf(GMimeMessage* message) {
    GDateTime* date = g_mime_message_get_date(message);
    return date ? QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)) : QDateTime();
}

QString decodeEntities(QString text) {
    static const Regex numeric(u"&#([xX]?)([0-9A-Fa-f]{1,6});"_s);
    QString decoded;
    qsizetype from = 0;
    for (const RegexMatch& match : numeric.allMatches(text)) {
        decoded += text.mid(from, match.start - from);
        bool ok = false;
        const uint code = match.group(2).toUInt(&ok, match.group(1).isEmpty() ? 10 : 16);
        decoded += ok && QChar::isPrint(char32_t(code)) ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                                                        : u" "_s;
        from = match.start + match.length;
    }
    decoded += text.mid(from);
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

std::optional<MailMessage> read(const QByteArray& raw, bool withContent, qsizetype contentLimit) {
    initialiseOnce();
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return std::nullopt;
    MailMessage mail{.sender = senderText(message.get()),
                     .subject = fromUtf8(g_mime_message_get_subject(message.get())),
                     .date = dateOf(message.get())};
    if (withContent)
        mail.content = Graphemes::prefix(bodyText(message.get()).replace(u"\r\n"_s, u"\n"_s).trimmed(), contentLimit);
    return mail;
}

QString htmlText(const QString& html) {
    static const Regex lineEnd(u"(?i)<br\\s*/?>|</(p|div|tr|li|h[1-6]|table|blockquote)\\s*>"_s);
    QString text = MarkupText::withoutComments(html);
    for (const QStringView hidden : {u"script", u"style", u"head"})
        text = MarkupText::withoutElement(text, hidden, {});
    text = lineEnd.replaceAll(text, u"\n"_s);
    text = MarkupText::withoutTags(text);
    return tidyLines(decodeEntities(text));
}

}
