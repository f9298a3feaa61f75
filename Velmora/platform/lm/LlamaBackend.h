#pragma once

#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/lm/LlamaEngine.h"

#include <QFuture>
#include <QThreadPool>
#include <memory>

// Runs the llama.cpp engine on the model's own thread and lets coroutines on the main
// thread await it. Loading starts with the first prepare() or request and runs in the
// background, so a process that never asks the model never loads it.
class LlamaBackend final : public LanguageModelBackend {
public:
    explicit LlamaBackend(const QString& path, const LlamaEngine::Settings& settings = {});
    ~LlamaBackend() override;

    ModelAvailability availability() override;
    QCoro::Task<ModelAvailability> prepare() override;
    QCoro::Task<int> tokenCount(QString text) override;
    // Once loaded with a working projector; false while loading.
    bool supportsImages() override;
    int openSession() override;
    void closeSession(int session) override;
    QCoro::Task<ModelReply> generate(int session, ModelRequest request,
                                     SnapshotHandler onSnapshot) override;
    bool stop(QDeadlineTimer deadline = QDeadlineTimer::Forever) override;

    // Of the last finished step; for measuring the cache.
    LlamaStepStats lastStats() const { return m_lastStats; }
    // Tokens one session can hold; zero until loaded.
    int slotContext() const;
    int threads() const;
    // Why the projector did not load, leaving a text-only model; empty otherwise.
    QString imageError() const;

private:
    struct Outcome {
        ModelReply reply;
        std::optional<GenerationError> error;
        LlamaStepStats stats;
    };

    void startLoading();
    std::shared_ptr<LlamaEngine> engine() const;
    QCoro::Task<std::shared_ptr<LlamaEngine>> readyEngine();

    QString m_path;
    LlamaEngine::Settings m_settings;
    const LlamaEngine::StopFlag m_stop = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_modelThread;
    bool m_loadingStarted = false;
    QFuture<void> m_loading;
    std::shared_ptr<LlamaEngine> m_engine;
    QString m_loadError;
    LlamaStepStats m_lastStats;
    int m_sessions = 0;
};
