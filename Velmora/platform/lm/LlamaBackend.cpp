/*
 * Bridges coroutines on the main thread to an engine that loads and generates on a single pool
 * thread. The first request or prepare() queues the load, and everything that needs the engine
 * awaits that future through readyEngine(). Answers and session releases then queue on the same
 * thread, so they do not overlap in the engine's slots. Results and errors come back as values in
 * an Outcome, while snapshots are posted to the main thread as they appear. A shared stop flag
 * ends loading and decoding early, and stop() then waits for the thread.
 */
#include "platform/lm/LlamaBackend.h"

#include "platform/lm/GenerationError.h"
#include "platform/process/QuitSignals.h"
#include "platform/process/Workers.h"

#include <QDebug>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Copied out on the main thread, so the model thread does not touch the Tool objects.
QList<LlamaToolSpec> toolSpecs(const ToolList& tools) {
    QList<LlamaToolSpec> specs;
    for (const auto& tool : tools) {
        specs.append({tool->name(), tool->description(), tool->parameters()});
    }
    return specs;
}

// QThreadPool waits in milliseconds, -1 for ever.
int waitMs(const QDeadlineTimer& deadline) {
    // An endless deadline has -1 remaining and passes through unchanged. A finite one is capped at
    // 2147483647: 3000000000 ms would otherwise wrap to a negative int.
    return int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

GenerationError unavailable(const ModelAvailability& availability) {
    return GenerationError(GenerationError::Kind::assetsUnavailable,
                           availability.reason() + QStringLiteral(": ") + availability.detail);
}
}

LlamaBackend::LlamaBackend(const QString& path, const LlamaEngine::Settings& settings)
    : m_path(path), m_settings(settings) {
    // One thread makes jobs run in the order they were queued, which is what keeps the engine's
    // slot table free of locks.
    m_modelThread.setMaxThreadCount(1);
    // A negative timeout keeps the thread alive between jobs.
    m_modelThread.setExpiryTimeout(-1);
}

void LlamaBackend::startLoading() {
    // The flag is not reset, so a failed load stays failed for this backend; trying again takes a
    // new one, as reload() makes.
    if (std::exchange(m_loadingStarted, true)) {
        return;
    }
    // The members are written on the model thread; the finished future publishes them.
    m_loading = QtConcurrent::run(&m_modelThread, [this, path = m_path, settings = m_settings] {
        try {
            m_engine = std::make_shared<LlamaEngine>(path, settings, m_stop);
            if (!m_engine->imageError().isEmpty()) {
                qWarning().noquote() << m_engine->imageError();
            }
        } catch (const std::exception& error) {
            // m_engine stays null, which availability() reports as a failed load with this text.
            m_loadError = QString::fromStdString(error.what());
        }
    });
}

LlamaBackend::~LlamaBackend() {
    // Waits without limit, because the loading job writes to this object's members.
    stop();
}

bool LlamaBackend::stop(QDeadlineTimer deadline) {
    // Set before the wait: queued requests still get their turn on the thread, but see the flag
    // and fail at once, so the queue drains quickly.
    m_stop->store(true);
    if (!m_modelThread.waitForDone(waitMs(deadline))) {
        return false;
    }
    // Freed now, while the process is whole, unless an answer still being awaited holds it.
    m_engine.reset();
    return true;
}

std::shared_ptr<LlamaEngine> LlamaBackend::engine() const {
    // The future is checked before m_engine is read, since the model thread may be writing it
    // until then.
    return m_loadingStarted && m_loading.isFinished() ? m_engine : nullptr;
}

ModelAvailability LlamaBackend::availability() {
    // Tested first, because stop() drops the engine and the last case would then report a load
    // failure with no text.
    if (m_stop->load()) {
        return ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad,
                                              QStringLiteral("the model was stopped"));
    }
    if (!m_loadingStarted || !m_loading.isFinished()) {
        return ModelAvailability::unavailable(ModelAvailability::Reason::modelNotReady);
    }
    return m_engine ? ModelAvailability::available()
                    : ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad, m_loadError);
}

QCoro::Task<ModelAvailability> LlamaBackend::prepare() {
    startLoading();
    // Several callers may await the same load; once it has finished they go on without waiting.
    co_await m_loading;
    co_return availability();
}

QCoro::Task<std::shared_ptr<LlamaEngine>> LlamaBackend::readyEngine() {
    const ModelAvailability ready = co_await prepare();
    if (!ready.isAvailable()) {
        throw unavailable(ready);
    }
    // The caller's shared pointer keeps the engine alive even if stop() drops the backend's own.
    co_return engine();
}

int LlamaBackend::slotContext() const {
    const auto loaded = engine();
    return loaded ? loaded->slotContext() : 0;
}

bool LlamaBackend::supportsImages() {
    const auto loaded = engine();
    return loaded && loaded->seesImages();
}

QString LlamaBackend::imageError() const {
    const auto loaded = engine();
    return loaded ? loaded->imageError() : QString();
}

int LlamaBackend::threads() const {
    const auto loaded = engine();
    return loaded ? loaded->threads() : 0;
}

QCoro::Task<int> LlamaBackend::tokenCount(QString text) {
    const auto loaded = co_await readyEngine();
    // Awaited objects live in locals: GCC 12 destroys temporaries inside co_await twice.
    auto counting = Workers::run([loaded, text] { return loaded->tokenCount(text); });
    const int count = co_await counting;
    co_return count;
}

int LlamaBackend::openSession() {
    // Numbers start at 1, as the engine marks a free slot with owner 0.
    return ++m_sessions;
}

void LlamaBackend::closeSession(int session) {
    // Without a loaded engine no session holds a slot, so there is nothing to release. Otherwise
    // the release waits its turn behind a running answer.
    if (const auto loaded = engine()) {
        m_modelThread.start([loaded, session] { loaded->releaseSession(session); });
    }
}

QCoro::Task<ModelReply> LlamaBackend::generate(int session, ModelRequest request, SnapshotHandler onSnapshot) {
    const auto loaded = co_await readyEngine();
    const QList<LlamaToolSpec> tools = toolSpecs(request.tools);

    // Snapshots hop to the main thread through this object. The worker posts them before its
    // result, so all arrive before the await below resumes; the object dies after that.
    const auto relay = std::make_unique<QObject>();
    // Left empty without a handler, so the engine does not parse the unfinished answer for
    // snapshots.
    std::function<void(const QString&)> forward;
    if (onSnapshot) {
        forward = [target = relay.get(), onSnapshot](const QString& text) {
            QMetaObject::invokeMethod(
                target,
                [onSnapshot, text] {
                    // Snapshots come faster than a long answer is laid out; a signal's quit
                    // waits behind those queued and must not wait for them to be shown.
                    if (!QuitSignals::requested())
                        onSnapshot(text);
                },
                Qt::QueuedConnection);
        };
    }
    // The job captures copies and the engine but not this object, so it relies on nothing the main
    // thread may change meanwhile.
    auto running = QtConcurrent::run(
        &m_modelThread, [loaded, session, transcript = request.transcript, tools, options = request.options,
                         priority = request.cachePriority, forward] {
            Outcome result;
            try {
                result.reply = loaded->generate(session, priority, transcript, tools, options, forward);
            } catch (const GenerationError& error) {
                // Passed on whole, so the caller still sees a kind such as
                // exceededContextWindowSize; other exceptions become decodingFailure.
                result.error = error;
            } catch (const std::exception& error) {
                result.error = GenerationError(GenerationError::Kind::decodingFailure,
                                               QString::fromStdString(error.what()));
            }
            // Read on the model thread before the next request resets them, and after a failure as
            // well.
            result.stats = loaded->lastStats();
            return result;
        });
    const Outcome outcome = co_await running;
    m_lastStats = outcome.stats;
    if (outcome.error) {
        throw *outcome.error;
    }
    co_return outcome.reply;
}
