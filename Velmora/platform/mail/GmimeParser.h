#pragma once

#include "platform/mail/MimeParser.h"

// GMime's message parser, built into the mail module (MimeReader loads it).
class GmimeParser final : public MimeParser {
public:
    GmimeParser();

    std::optional<Message> parse(const QByteArray& raw, bool withBody) const override;
};
