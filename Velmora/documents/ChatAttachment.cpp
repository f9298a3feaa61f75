#include "documents/ChatAttachment.h"

#include "platform/lm/EnumNames.h"

namespace {
using Kind = ChatAttachment::Kind;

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
