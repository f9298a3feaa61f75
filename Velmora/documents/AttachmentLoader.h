#pragma once

#include "documents/ChatAttachment.h"
#include "documents/LoadProgress.h"

#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Turns one local file into a chat attachment by its type: images and scanned PDF pages
// through text recognition, PDF text layers, word-processor documents, CSV and TSV tables,
// anything else as plain text (UTF-8, UTF-16 with its byte-order mark, else Windows-1252). Spreadsheets and presentations are refused, and so are
// folders that are no document package, anything but a regular file, and bytes that are no
// text.
// A PDF's text is read page by page into `progress`; cancelling it ends the load with
// LoadCancelled.
namespace AttachmentLoader {
QCoro::Task<ChatAttachment> load(QUrl url, std::shared_ptr<LoadProgress> progress = nullptr);
// Why the file at `path` would be refused, judged without reading it whole (its first bytes
// for a text); none when loading may be tried.
std::optional<AttachmentLoadError> refusal(const QString& path);
// Whether the file at `path` is read as a text that holds nothing but blanks, judged by its
// first bytes as refusal() judges it: the loader attaches such a file as an empty text.
bool isBlankText(const QString& path);
// NUL bytes, or control bytes other than line breaks and tabs: nothing a person wrote.
// UTF-16 text after its byte-order mark is judged by its characters.
bool looksBinary(const QByteArray& bytes);
// A shorter time than AttachmentLimits::pdfTextBudget for reading a PDF's text and for
// drawing each of its pages for text recognition; none restores it.
void setPdfBudgetForTesting(std::optional<std::chrono::milliseconds> budget);
}
