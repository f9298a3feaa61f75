#pragma once

#include "platform/vision/TextRecognizer.h"

#include <QDeadlineTimer>
#include <QStringList>

// Tesseract's LSTM recogniser with its dictionaries, built into the text recognition module
// (TextRecognizer::tesseract makes it). Every recognition, or every series of
// them, gets an engine of its own; recognitions run one after another on a worker thread of
// their own.
class TesseractRecognizer final : public TextRecognizer {
public:
    // Tesseract language codes, tried together (the first one leads).
    explicit TesseractRecognizer(QStringList languages = {QStringLiteral("deu"), QStringLiteral("eng"),
                                                           QStringLiteral("swe")});

    QCoro::Task<QString> recognize(QImage image) override;
    // Loads one engine at once on the recognition thread and reads every image with it.
    std::shared_ptr<TextRecognizer> series() override;

    // Whether what the recognition thread was given (an engine loading its languages, an
    // image) is done by the deadline. Once the application object goes, it waits for all of
    // it, however long.
    bool finishedBy(QDeadlineTimer deadline) override;

private:
    QStringList m_languages;
};
