#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// Reads the printed text of an image. Recognition never fails: what cannot be read gives
// empty text. Lines come in reading order, joined with "\n".
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    virtual QCoro::Task<QString> recognize(QImage image) = 0;

    // The recognizer of this process: an installed one (tests) while it lives, else
    // Tesseract in German, English and Swedish.
    static std::shared_ptr<TextRecognizer> shared();
    static void install(const std::weak_ptr<TextRecognizer>& recognizer);
};
