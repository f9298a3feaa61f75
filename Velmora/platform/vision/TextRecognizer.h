#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// Reads the printed text of an image. Recognition never fails: what cannot be read gives
// empty text. Lines come in reading order, joined with "\n".
class TextRecognizer : public std::enable_shared_from_this<TextRecognizer> {
public:
    virtual ~TextRecognizer() = default;

    virtual QCoro::Task<QString> recognize(QImage image) = 0;

    // A recognizer for a series of images, such as the pages of one document, read one after
    // another: it may set itself up once, starting now, while the caller prepares the first
    // image. By default this recognizer itself.
    virtual std::shared_ptr<TextRecognizer> series();

    // The recognizer of this process: an installed one (tests) while it lives, else
    // Tesseract in German, English and Swedish.
    static std::shared_ptr<TextRecognizer> shared();
    static void install(const std::weak_ptr<TextRecognizer>& recognizer);
};
