#pragma once

#include "documents/CSVTable.h"

#include <QImage>
#include <QString>
#include <QUuid>
#include <optional>

// A file attached to a chat message, turned into text for the model's prompt.
struct ChatAttachment {
    enum class Kind { text, table, pdf, image, document };

    // Characters of one attachment's content that go into a prompt.
    static constexpr qsizetype maxChars = 5500;

    QUuid id = QUuid::createUuid();
    QString name;  // the file name with its extension
    Kind kind = Kind::text;
    QString text;  // the prompt text: an optional header, then at most maxChars of content
    std::optional<CSVTable> table;
    std::optional<QImage> image;  // what the model is shown of an image or a page preview
    bool truncated = false;
    std::optional<QString> fullText;  // the whole content when it was cut

    // Symbol name of the kind, shown on chips and message labels.
    QString icon() const;

    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString& raw);

    bool operator==(const ChatAttachment&) const = default;
};
