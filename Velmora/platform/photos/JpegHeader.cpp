#include "platform/photos/JpegHeader.h"

#include <QList>
#include <algorithm>

namespace {
struct Component {
    int horizontal = 1;
    int vertical = 1;
};

int byteAt(const QByteArray& data, qsizetype at) {
    return static_cast<unsigned char>(data.at(at));
}

int wordAt(const QByteArray& data, qsizetype at) {
    return byteAt(data, at) << 8 | byteAt(data, at + 1);
}

bool isFrameMarker(int marker) {
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressiveMarker(int marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

qint64 blocksAlong(qint64 samples, int factor, int most) {
    // Samples of the component along this side, in blocks of 8, filled up to whole MCUs.
    const qint64 componentSamples = (samples * factor + most - 1) / most;
    const qint64 blocks = (componentSamples + 7) / 8;
    return (blocks + factor - 1) / factor * factor;
}

// The coefficients of every component: 64 of two bytes in each block.
qint64 coefficientBytes(QSize size, const QList<Component>& components) {
    int mostHorizontal = 1;
    int mostVertical = 1;
    for (const Component& component : components) {
        mostHorizontal = std::max(mostHorizontal, component.horizontal);
        mostVertical = std::max(mostVertical, component.vertical);
    }
    qint64 bytes = 0;
    for (const Component& component : components)
        bytes += blocksAlong(size.width(), component.horizontal, mostHorizontal) *
                 blocksAlong(size.height(), component.vertical, mostVertical) * 64 * 2;
    return bytes;
}
}

namespace JpegHeader {

std::optional<Frame> frame(const QByteArray& data) {
    if (data.size() < 4 || byteAt(data, 0) != 0xFF || byteAt(data, 1) != 0xD8)
        return std::nullopt;
    std::optional<Frame> found;
    QList<Component> components;
    qsizetype at = 2;
    while (at + 4 <= data.size()) {
        if (byteAt(data, at) != 0xFF)
            return std::nullopt;
        const int marker = byteAt(data, at + 1);
        // Fill bytes, and markers that stand alone.
        if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        const int length = wordAt(data, at + 2);
        const qsizetype body = at + 4;
        if (length < 2 || at + 2 + length > data.size())
            return std::nullopt;
        if (isFrameMarker(marker) && length >= 8) {
            const int count = byteAt(data, body + 5);
            if (length < 8 + 3 * count)
                return std::nullopt;
            found = Frame{QSize(wordAt(data, body + 3), wordAt(data, body + 1)), isProgressiveMarker(marker)};
            for (int index = 0; index < count; ++index) {
                const int factors = byteAt(data, body + 6 + 3 * index + 1);
                components.append({std::max(1, factors >> 4), std::max(1, factors & 0x0F)});
            }
        } else if (marker == 0xDA && found) {
            // A first scan without every component means the others follow in scans of
            // their own: the decoder keeps the image whole as it does for a progressive one.
            const bool separateScans = byteAt(data, body) < int(components.size());
            if (found->progressive || separateScans)
                found->wholeImageBytes = coefficientBytes(found->size, components);
            return found;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}
