#include "platform/vision/TesseractRecognizer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <QThreadPool>
#include <memory>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

// Every recognition runs on this one long-lived thread. Tesseract's OpenMP keeps a team of
// threads per calling thread; teams left behind by other pool threads slowed later
// recognitions down tenfold here. (OMP_THREAD_LIMIT only counts when the process starts.)
QThreadPool* recognitionThread() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        return threads;
    }();
    return pool;
}

QStringList linesOf(tesseract::TessBaseAPI& engine) {
    QStringList lines;
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line)
        return lines;
    do {
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        const QString trimmed = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return lines;
}
}

TesseractRecognizer::TesseractRecognizer(QStringList languages) : m_languages(std::move(languages)) {}

QCoro::Task<QString> TesseractRecognizer::recognize(QImage image) {
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<QString> recognition = QtConcurrent::run(recognitionThread(), recognizeWith, image, m_languages);
    co_return co_await recognition;
}

QString TesseractRecognizer::recognizeNow(const QImage& image) const {
    return recognizeWith(image, m_languages);
}

QString TesseractRecognizer::recognizeWith(const QImage& image, const QStringList& languages) {
    if (image.isNull())
        return {};
    tesseract::TessBaseAPI engine;
    if (engine.Init(nullptr, languages.join(u'+').toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return {};
    // Automatic page layout, as the tesseract command uses: a page with columns or a picture
    // read as one block comes out as word salad.
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    engine.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    engine.SetSourceResolution(300);
    if (engine.Recognize(nullptr) != 0)
        return {};
    return linesOf(engine).join(u'\n');
}
