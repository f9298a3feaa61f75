#pragma once

#include <QtGlobal>
#include <chrono>

// Bounds of what loading one attachment may cost.
namespace AttachmentLimits {
// A larger file is refused before it is read into memory.
inline constexpr qint64 maxFileBytes = qint64(256) * 1024 * 1024;
// A table file becomes cells of text, several dozen bytes of memory per byte of the file:
// a larger CSV or TSV file is refused before it is read.
inline constexpr qint64 maxTableBytes = qint64(16) * 1024 * 1024;
// Reading the text of a PDF's pages stops after this long: a file of countless empty pages
// would keep the chat loading for minutes. Drawing a page of a scanned PDF for text
// recognition, and decoding a picture, has as long; one that takes longer gives up the file.
inline constexpr std::chrono::seconds pdfTextBudget{30};
// Pages of a scanned PDF that are recognised.
inline constexpr int maxRecognizedPages = 20;
// Memory decoding one picture may take, in MB, for its pixels and for what the decoder holds
// besides: a picture of 16000 × 16000 pixels. A larger one is refused with this figure.
inline constexpr int maxImageMegabytes = 1024;
// Longer side of an image or page handed to recognition, in pixels.
inline constexpr int recognitionSide = 2000;
}
