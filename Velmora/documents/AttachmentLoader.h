#pragma once

#include "documents/ChatAttachment.h"

#include <QUrl>
#include <qcoro/qcorotask.h>

// Turns one local file into a chat attachment by its type: images and scanned PDF pages
// through text recognition, PDF text layers, word-processor documents, CSV and TSV tables,
// anything else as plain text. Spreadsheets and presentations are refused.
namespace AttachmentLoader {
QCoro::Task<ChatAttachment> load(QUrl url);
}
