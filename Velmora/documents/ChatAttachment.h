#pragma once

#include "documents/AttachmentLimits.h"
#include "documents/AttachmentLoadError.h"
#include "documents/CSVTable.h"
#include "documents/LoadProgress.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// A file attached to a chat message, turned into text for the model's prompt.
struct ChatAttachment {
    enum class Kind { text, table, pdf, image, document };
    using LoadError = AttachmentLoadError;

    // Characters of one attachment's content that go into a prompt.
    static constexpr qsizetype maxChars = 5500;

    QUuid id = QUuid::createUuid();
    QString name;  // the file name with its extension
    Kind kind = Kind::text;
    QString text;  // the prompt text: an optional header, then at most maxChars of content
    std::optional<CSVTable> table;
    // What the model is shown of an image or a page preview: a JPEG or PNG file at most
    // AttachmentLimits::recognitionSide on its longer side, kept compressed while it waits.
    std::optional<QByteArray> image;
    bool truncated = false;
    std::optional<QString> fullText;  // the whole content when it was cut

    // Symbol name of the kind, shown on chips and message labels.
    QString icon() const;

    static QString toString(Kind kind);
    static std::optional<Kind> kindFromString(const QString& raw);

    // The header, then the first maxChars characters of the content; the whole content
    // goes to fullText when it is longer.
    static ChatAttachment textual(const QString& name, Kind kind, const QString& content, const QString& header);

    // Reads a local file into an attachment. Throws a LoadError, also when the file cannot
    // be read, or LoadCancelled when `progress` was cancelled. Suspends
    // while the file is read and recognised off the main thread.
    static QCoro::Task<ChatAttachment> load(QUrl url, std::shared_ptr<LoadProgress> progress = nullptr);

    // The recognised pages of a PDF, or why the file is given up.
    struct RecognizedPages {
        QString text;
        // tooLong when drawing a page took longer than its budget, recognitionUnavailable
        // when pages cannot be drawn on this computer at all
        std::optional<LoadError::Case> refusal;
        bool operator==(const RecognizedPages&) const = default;
    };
    bool operator==(const ChatAttachment&) const = default;
};
