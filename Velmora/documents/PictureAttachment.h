#pragma once

#include "documents/AttachmentLimits.h"
#include "documents/ChatAttachment.h"
#include "platform/pdf/PageRenderProcess.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class LoadProgress;

// Pictures and scanned pages as an attachment shows and reads them.
namespace PictureAttachment {
using RecognizedPages = ChatAttachment::RecognizedPages;

// The image at most 2000 pixels on its longer side (never enlarged), drawn on white.
QImage flattened(const QImage& image);
// Empty when nothing is recognised.
QCoro::Task<QString> recognizeText(QImage image);

// What the model is shown of a picture file, and what is read in it.
struct Picture {
    QImage grey;         // for recognition, dropped once it is read
    QByteArray encoded;  // kept while the attachment waits: a 2000 × 1500 photo is 12 MB decoded
    PageRenderProcess::Outcome outcome = PageRenderProcess::Outcome::failed;
};
// Decoded where it can be ended, as a page is drawn: an SVG of nested uses draws for minutes.
// Blocks; stopped once `progress` is cancelled or `budget` is spent.
Picture pictureOf(const QByteArray& data, const std::shared_ptr<const LoadProgress>& progress,
                  std::chrono::milliseconds budget);

// The recognised text of the first pages, one block per page with text, each headed
// "[Seite n]"; empty when the bytes are no PDF or no page gives text. A page that takes
// longer than `budget` to draw gives up the file. Once `progress` is cancelled, no
// further page is drawn or recognised.
QCoro::Task<RecognizedPages> ocrPDF(QByteArray data, int maxPages, std::shared_ptr<const LoadProgress> progress = nullptr,
                                    std::chrono::milliseconds budget = AttachmentLimits::pdfTextBudget);
}
