/*
 * Answers recognition with a fixed text or an empty one, depending on whether the image has a dark
 * pixel, so tests need no real recognizer.
 */
#include "FakeRecognizer.h"

namespace {
bool hasDarkPixel(const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < gray.height(); ++y) {
        // Rows can be padded in memory, so each is fetched by itself.
        const uchar* line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (line[x] < 128)
                return true;
        }
    }
    return false;
}
}

std::shared_ptr<FakeRecognizer> FakeRecognizer::install(QString text) {
    auto recognizer = std::make_shared<FakeRecognizer>(std::move(text));
    TextRecognizer::install(recognizer);
    return recognizer;
}

FakeRecognizer::FakeRecognizer(QString text) : m_text(std::move(text)) {}

QCoro::Task<QString> FakeRecognizer::recognize(QImage image) {
    // Noted before the pixels are looked at, so blank images count too.
    m_sizes.append(image.size());
    co_return hasDarkPixel(image) ? m_text : QString();
}
