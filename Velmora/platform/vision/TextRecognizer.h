#pragma once

#include <QDeadlineTimer>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

// Reads the printed text of an image. Recognition never fails: what cannot be read gives
// empty text. Lines come in reading order, joined with "\n".
// Inline throughout: the recognition module implements it without linking the app's code.
class TextRecognizer : public std::enable_shared_from_this<TextRecognizer> {
public:
    virtual ~TextRecognizer() = default;

    virtual QCoro::Task<QString> recognize(QImage image) = 0;

    // A recognizer for a series of images, such as the pages of one document, read one after
    // another: it may set itself up once, starting now, while the caller prepares the first
    // image. By default this recognizer itself.
    virtual std::shared_ptr<TextRecognizer> series() { return shared_from_this(); }

    // Whether what this recognizer's thread was given is done by the deadline.
    virtual bool finishedBy(QDeadlineTimer) { return true; }

    // The recognizer of this process: an installed one (tests) while it lives, else
    // Tesseract in German, English and Swedish.
    static std::shared_ptr<TextRecognizer> shared();
    static void install(const std::weak_ptr<TextRecognizer>& recognizer);

    // Tesseract in the given language codes, tried together (the first one leads), from the
    // text recognition module, loaded now; without the module every image reads as empty.
    static std::shared_ptr<TextRecognizer> tesseract(const QStringList& languages = {
                                                         QStringLiteral("deu"), QStringLiteral("eng"),
                                                         QStringLiteral("swe")});

    // Whether the recognition this process started is done by the deadline: a process that
    // must end soon leaves without it when this is false. True when it never recognised.
    static bool allFinishedBy(QDeadlineTimer deadline);
};
