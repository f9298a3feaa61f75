#pragma once

#include "platform/lm/GenerationOptions.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/lm/Transcript.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

// A tool as the model sees it, read from the Tool object on the main thread.
struct LlamaToolSpec {
    QString name;
    QString description;
    QJsonObject parameters;

    bool operator==(const LlamaToolSpec&) const = default;
};

// What one generation step cost: how much of the prompt was already in the cache.
struct LlamaStepStats {
    int promptTokens = 0;
    int reusedTokens = 0;      // prompt tokens found in the session's cache
    int decodedTokens = 0;     // prompt tokens decoded for this step
    int generatedTokens = 0;
    double renderSeconds = 0;  // chat template and tokenizer
    double promptSeconds = 0;  // decoding the prompt
    double generationSeconds = 0;
    double stepSeconds = 0;        // of generationSeconds, in llama.cpp's decoding of the answer
    int threads = 0;               // that decoded this step

    bool operator==(const LlamaStepStats&) const = default;
};

// llama.cpp behind plain Qt types: one loaded model, and a context (a window with its cache)
// per slot of an active session, made when the slot is first used. Not thread-safe: every call but tokenCount() belongs to the one thread
// that owns the engine.
class LlamaEngine {
public:
    struct Settings {
        int slotCount = 4;        // sessions that keep their cache at the same time
        int slotContext = 4096;   // tokens per session
        int threads = 0;          // 0: the processors idle at each reply, at most one per physical core;
                                  // never more than the usable processors
        QString projectorPath;    // image projector beside the model; empty: text only
    };

    // Raised from any thread to end the engine's work early: a load in progress fails, and
    // an answer ends with a decoding failure within the step being computed.
    using StopFlag = std::shared_ptr<std::atomic<bool>>;

    // Loads the model; throws std::runtime_error saying why it failed. A projector that
    // fails to load leaves a text-only model (see imageError()).
    LlamaEngine(const QString& path, const Settings& settings, StopFlag stop = nullptr);
    ~LlamaEngine();
    LlamaEngine(const LlamaEngine&) = delete;
    LlamaEngine& operator=(const LlamaEngine&) = delete;

    int slotContext() const;
    // The most threads a reply may use.
    int threads() const;
    // Whether prompts' pictures are shown to the model through the projector.
    bool seesImages() const;
    // Why the configured projector could not be loaded; empty otherwise.
    QString imageError() const;
    // Safe from any thread.
    int tokenCount(const QString& text) const;

    // Answers the transcript's end for the session; throws GenerationError. onSnapshot
    // (may be empty) gets the visible answer so far, without tool-call text. A session
    // without a slot takes a free one; only when none is free does it take the least
    // recently used slot of a side job, and a conversation's slot only when all are such.
    ModelReply generate(int session, CachePriority priority, const Transcript& transcript,
                        const QList<LlamaToolSpec>& tools, const GenerationOptions& options,
                        const std::function<void(const QString&)>& onSnapshot);
    void releaseSession(int session);
    LlamaStepStats lastStats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
