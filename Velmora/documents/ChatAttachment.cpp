/*
 * Maps attachment kinds to their names and symbols, builds text attachments with a bounded prompt
 * text, and passes loading on to AttachmentLoader. The name table is read in both directions, the
 * symbol table only from kind to symbol.
 */
#include "documents/ChatAttachment.h"

#include "documents/AttachmentLoader.h"
#include "platform/lm/EnumNames.h"
#include "platform/text/Graphemes.h"


namespace {
using Kind = ChatAttachment::Kind;

// A new kind needs an entry here and in kindIcons, with both array sizes raised.
constexpr std::array<EnumNames::Entry<Kind>, 5> kindNames{{
    {Kind::text, "text"},
    {Kind::table, "table"},
    {Kind::pdf, "pdf"},
    {Kind::image, "image"},
    {Kind::document, "document"},
}};

constexpr std::array<EnumNames::Entry<Kind>, 5> kindIcons{{
    {Kind::text, "doc.text"},
    {Kind::table, "tablecells"},
    {Kind::pdf, "doc.richtext"},
    {Kind::image, "photo"},
    {Kind::document, "doc.text.fill"},
}};

}

QString ChatAttachment::icon() const {
    return EnumNames::nameOf(kindIcons, kind);
}

QString ChatAttachment::toString(Kind kind) {
    return EnumNames::nameOf(kindNames, kind);
}

std::optional<ChatAttachment::Kind> ChatAttachment::kindFromString(const QString& raw) {
    return EnumNames::valueNamed(kindNames, raw);
}

ChatAttachment ChatAttachment::textual(const QString& name, Kind kind, const QString& content,
                                       const QString& header) {
    // One walk over the characters: the shown part is shorter exactly when there are more.
    const QString shown = Graphemes::prefix(content, maxChars);
    const bool longer = shown.size() < content.size();
    // The limit counts the content alone, so the prompt text may be longer by the header. The
    // whole content is kept, without the header, only when something was cut.
    ChatAttachment attachment{.name = name, .kind = kind, .text = header + shown};
    attachment.truncated = longer;
    if (longer)
        attachment.fullText = content;
    return attachment;
}

QCoro::Task<ChatAttachment> ChatAttachment::load(QUrl url, std::shared_ptr<LoadProgress> progress) {
    return AttachmentLoader::load(std::move(url), std::move(progress));
}
