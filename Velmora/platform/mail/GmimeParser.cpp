// GLib's headers use "signals" as a name, which Qt defines as a macro: include them first.
#include <gmime/gmime.h>

#include "platform/mail/GmimeParser.h"

#include <memory>
#include <mutex>

namespace {

// The parser, stream and message are GObjects: their references are dropped with g_object_unref,
// never with delete.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref>;

QString fromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// Takes ownership of the string, so pass it only text the caller must free. A null pointer is
// fine: it gives a null QString, and g_free ignores it.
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
    // A multipart is only a container, so the answer comes from its children or not at all.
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

void readBody(GMimeMessage* message, MimeParser::Message& parsed) {
    GMimeObject* root = g_mime_message_get_mime_part(message);
    if (!root)
        return;
    // The whole tree is searched for plain text before HTML is considered, so a plain part wins
    // even when an HTML part precedes it.
    if (GMimeTextPart* plain = findText(root, "plain")) {
        parsed.body = ownedUtf8(g_mime_text_part_get_text(plain));
    } else if (GMimeTextPart* html = findText(root, "html")) {
        parsed.body = ownedUtf8(g_mime_text_part_get_text(html));
        parsed.bodyIsHtml = true;
    }
}

QString senderText(GMimeMessage* message) {
    InternetAddressList* from = g_mime_message_get_from(message);
    if (!from || internet_address_list_length(from) == 0)
        return {};
    // The list belongs to the message, but the string built from it is ours to free. FALSE asks
    // for readable names instead of header encoding.
    return ownedUtf8(internet_address_list_to_string(from, nullptr, FALSE));
}

QDateTime dateOf(GMimeMessage* message) {
    GDateTime* date = g_mime_message_get_date(message);
    // Seconds since the epoch keep the instant and drop the sender's UTC offset; the result is in
    // local time.
    return date ? QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date)) : QDateTime();
}

}

GmimeParser::GmimeParser() {
    // GMime needs its global set-up before other calls. The flag is shared by all instances, so
    // constructing several parsers, even from different threads, runs it once.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

std::optional<MimeParser::Message> GmimeParser::parse(const QByteArray& raw, bool withBody) const {
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    Owned<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return std::nullopt;
    // Everything is copied into Qt types here, so the result outlives the GMime objects released
    // on return.
    Message parsed{.sender = senderText(message.get()),
                   .subject = fromUtf8(g_mime_message_get_subject(message.get())),
                   .date = dateOf(message.get())};
    if (withBody)
        readBody(message.get(), parsed);
    return parsed;
}

// The module's factory.
extern "C" Q_DECL_EXPORT MimeParser* velmoraMimeParser() {
    return new GmimeParser;
}
