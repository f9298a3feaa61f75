#pragma once

#include "documents/ChatAttachment.h"
#include "documents/LoadProgress.h"

#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

// Turns one local file into a chat attachment by its type: images and scanned PDF pages
// through text recognition, PDF text layers, word-processor documents, CSV and TSV tables,
// anything else as plain text. Spreadsheets and presentations are refused.
// A PDF's text is read page by page into `progress`; cancelling it ends the load with
// LoadCancelled.
namespace AttachmentLoader {
QCoro::Task<ChatAttachment> load(QUrl url, std::shared_ptr<LoadProgress> progress = nullptr);
}
