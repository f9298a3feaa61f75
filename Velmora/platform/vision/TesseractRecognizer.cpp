#include "platform/vision/TesseractRecognizer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {
QThreadPool* recognitionThread();

// Engines are released on the recognition thread after their last image. Tesseract's cache of
// dictionaries goes with the process's static objects, and an engine still being released
// then works on a destroyed cache: the application waits for what is queued before it goes.
void finishRecognitions() {
    recognitionThread()->waitForDone();
}

// Every recognition runs on this one long-lived thread. Tesseract's OpenMP keeps a team of
// threads per calling thread; teams left behind by other pool threads slowed later
// recognitions down tenfold here. (OMP_THREAD_LIMIT only counts when the process starts.)
QThreadPool* recognitionThread() {
    static QThreadPool* pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        qAddPostRoutine(finishRecognitions);
        return threads;
    }();
    return pool;
}

// Tesseract's OpenMP threads spin between its many short parallel steps. On a busy machine a
// step waits for a thread that lost its processor: a page then took three to eight times as
// long as on one thread, which on an idle machine is only about a tenth slower than four.
// So recognition takes extra threads only where the load leaves processors idle (one kept
// for rendering the next page). Tesseract asks for fixed teams of four: with fewer idle
// processors dynamic mode holds them to the idle count, with four or more they run whole,
// which on an idle machine is about a tenth faster. Both settings belong to the calling
// thread alone.
constexpr int tesseractTeam = 4;

void useIdleProcessors() {
    double load = 0;
    const int idle = getloadavg(&load, 1) == 1 ? QThread::idealThreadCount() - int(std::ceil(load)) - 1 : 1;
    omp_set_num_threads(std::max(idle, 1));
    omp_set_dynamic(idle < tesseractTeam);
}

// False when the languages' data is missing.
bool started(tesseract::TessBaseAPI& engine, const QStringList& languages) {
    if (engine.Init(nullptr, languages.join(u'+').toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return false;
    // Automatic page layout, as the tesseract command uses: a page with columns or a picture
    // read as one block comes out as word salad.
    engine.SetPageSegMode(tesseract::PSM_AUTO);
    return true;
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

// Reads one image with a started engine and leaves the engine ready for the next.
QString read(tesseract::TessBaseAPI& engine, const QImage& image) {
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    engine.SetImage(gray.constBits(), gray.width(), gray.height(), 1, int(gray.bytesPerLine()));
    engine.SetSourceResolution(300);
    useIdleProcessors();
    const QString text = engine.Recognize(nullptr) == 0 ? linesOf(engine).join(u'\n') : QString();
    engine.Clear();
    return text;
}

// An engine of a series, touched only on the recognition thread.
struct Engine {
    tesseract::TessBaseAPI api;
    bool ready = false;
};

// Loading the languages costs about half a second: once per series, queued on the
// recognition thread before any of its images, so it runs while the first one is prepared.
class Series final : public TextRecognizer {
public:
    explicit Series(const QStringList& languages) : m_engine(std::make_shared<Engine>()) {
        recognitionThread()->start([engine = m_engine, languages] { engine->ready = started(engine->api, languages); });
    }

    ~Series() override {
        // After the recognitions still queued, on the thread that used the engine.
        recognitionThread()->start([engine = std::move(m_engine)] { engine->api.End(); });
    }

    QCoro::Task<QString> recognize(QImage image) override {
        if (image.isNull())
            co_return QString();
        // A named future: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<QString> recognition = QtConcurrent::run(recognitionThread(), [engine = m_engine, image] {
            return engine->ready ? read(engine->api, image) : QString();
        });
        co_return co_await recognition;
    }

private:
    std::shared_ptr<Engine> m_engine;
};
}

TesseractRecognizer::TesseractRecognizer(QStringList languages) : m_languages(std::move(languages)) {}

QCoro::Task<QString> TesseractRecognizer::recognize(QImage image) {
    if (image.isNull())
        co_return QString();
    const std::shared_ptr<TextRecognizer> once = series();
    QCoro::Task<QString> recognition = once->recognize(std::move(image));
    co_return co_await recognition;
}

std::shared_ptr<TextRecognizer> TesseractRecognizer::series() {
    return std::make_shared<Series>(m_languages);
}

QString TesseractRecognizer::recognizeNow(const QImage& image) const {
    if (image.isNull())
        return {};
    tesseract::TessBaseAPI engine;
    return started(engine, m_languages) ? read(engine, image) : QString();
}
