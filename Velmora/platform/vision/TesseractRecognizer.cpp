#include "platform/vision/TesseractRecognizer.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QThreadPool>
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

// Tesseract's LSTM asks for fixed teams of four in each of its many short parallel steps, as
// the tesseract command runs them. Dynamic mode would let OpenMP shrink a team to the idle
// processors, but asks the system for the load in every step (two system calls each, an
// eighth of the work), and the load average it goes by lags by a minute: on a machine that
// had been busy recognition stayed on one thread while four were free. So the teams run
// whole, unless the process is held to one thread (OMP_THREAD_LIMIT or OMP_NUM_THREADS of 1)
// or to one processor: there the four only take turns, each spinning out its slice while it
// waits for the others, and a scanned page took minutes instead of seconds. Both settings
// belong to the calling thread alone.
void useIdleProcessors() {
    omp_set_dynamic(false);
    if (omp_get_thread_limit() == 1 || omp_get_num_procs() == 1)
        omp_set_num_threads(1);
}

// Held to one thread, Tesseract's regions run serially on this thread: none of them may be
// an active level. (A region of one thread around the call is no active level, so the teams
// of four inside it were still forked.) The setting belongs to this thread alone.
int recognizeOn(tesseract::TessBaseAPI& engine) {
    omp_set_max_active_levels(omp_get_max_threads() > 1 ? omp_get_supported_active_levels() : 0);
    return engine.Recognize(nullptr);
}

// Tesseract prints its remarks ("Detected 69 diacritics", "Empty page!!") to its debug file,
// the terminal unless set: the command line's output must stay clean.
void silenceRemarks(tesseract::TessBaseAPI& engine) {
    engine.SetVariable("debug_file", "/dev/null");
}

// False when the languages' data is missing.
bool started(tesseract::TessBaseAPI& engine, const QStringList& languages) {
    silenceRemarks(engine);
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
    const QString text = recognizeOn(engine) == 0 ? linesOf(engine).join(u'\n') : QString();
    engine.Clear();
    return text;
}

// With an engine of its own, released when it is read.
QString readOnce(const QStringList& languages, const QImage& image) {
    tesseract::TessBaseAPI engine;
    return started(engine, languages) ? read(engine, image) : QString();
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

// One job makes, uses and releases the engine: released in a job of its own, an engine would
// wait behind every picture queued meanwhile, and the engines of pictures sent side by side
// (each about 100 MB with its three languages) would pile up.
QCoro::Task<QString> TesseractRecognizer::recognize(QImage image) {
    if (image.isNull())
        co_return QString();
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<QString> recognition =
        QtConcurrent::run(recognitionThread(), [languages = m_languages, image = std::move(image)] {
            return readOnce(languages, image);
        });
    co_return co_await recognition;
}

std::shared_ptr<TextRecognizer> TesseractRecognizer::series() {
    return std::make_shared<Series>(m_languages);
}

bool TesseractRecognizer::finishedBy(QDeadlineTimer deadline) {
    return recognitionThread()->waitForDone(int(deadline.remainingTime()));
}

// The module's factory.
extern "C" Q_DECL_EXPORT TextRecognizer* velmoraTextRecognizer(const QStringList& languages) {
    return new TesseractRecognizer(languages);
}
