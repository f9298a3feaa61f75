#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// What a JPEG file's markers say before any pixel is decoded: its size, and how much memory
// the decoder holds for it whatever size it is decoded to. A progressive JPEG (or one whose
// colours come in separate scans) is kept whole as coefficients, two bytes a sample, until
// its last scan: 22,500 × 33,300 pixels take gigabytes even when decoded to an eighth.
namespace JpegHeader {
struct Frame {
    QSize size;
    bool progressive = false;
    // Bytes the decoder holds for the whole image; 0 when it decodes row by row.
    qint64 wholeImageBytes = 0;
};

// Nothing when the bytes are no JPEG or its header is cut short.
std::optional<Frame> frame(const QByteArray& data);
}
