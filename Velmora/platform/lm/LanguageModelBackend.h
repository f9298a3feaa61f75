#pragma once

#include "platform/lm/GenerationOptions.h"
#include "platform/lm/ModelAvailability.h"
#include "platform/lm/SystemLanguageModel.h"
#include "platform/lm/Tool.h"
#include "platform/lm/Transcript.h"

#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Whose cache goes last when more sessions are alive than the backend keeps caches for:
// the conversation's own session outlives side jobs such as the router.
enum class CachePriority { sideJob, conversation };

// One step of generation: the model answers the transcript's last prompt or tool output.
struct ModelRequest {
    SystemLanguageModel model;
    Transcript transcript;
    ToolList tools;              // offered in this step
    GenerationOptions options;
    int step = 0;                // 0 for the first step of a request, then one per tool round
    CachePriority cachePriority = CachePriority::sideJob;
};

// Either a text (the answer, or the JSON of a structured record) or tool calls to run.
struct ModelReply {
    QString text;
    QList<TranscriptToolCall> toolCalls;

    bool operator==(const ModelReply&) const = default;
};

// Receives the whole text of the current step so far, on the main thread.
using SnapshotHandler = std::function<void(const QString&)>;

// What does the decoding for sessions: llama.cpp, a scripted stand-in for tests, or nothing.
class LanguageModelBackend {
public:
    virtual ~LanguageModelBackend() = default;

    virtual ModelAvailability availability() = 0;
    virtual QCoro::Task<ModelAvailability> prepare() = 0;
    virtual QCoro::Task<int> tokenCount(QString text) = 0;
    // Whether prompts may carry pictures that the model sees as pictures.
    virtual bool supportsImages() { return false; }

    // A session keeps backend state (its cache) between its requests until it is closed.
    virtual int openSession() = 0;
    virtual void closeSession(int session) = 0;
    virtual QCoro::Task<ModelReply> generate(int session, ModelRequest request,
                                             SnapshotHandler onSnapshot) = 0;
    // Ends the backend's work for good and waits for it until the deadline: a load in progress
    // fails, an answer in progress fails within its current step, requests queued behind it and
    // later ones fail without being worked on. False when its work was still running at the
    // deadline.
    virtual bool stop(QDeadlineTimer = QDeadlineTimer::Forever) { return true; }

    // The backend of this process: an installed one (tests) while it lives, else the one
    // the environment and settings choose on first use.
    static std::shared_ptr<LanguageModelBackend> shared();
    static void install(const std::weak_ptr<LanguageModelBackend>& backend);
    // Chooses the backend afresh from the environment and settings (a new model file);
    // sessions opened before keep the backend they were opened on.
    static void reload();
    // Stops every backend this process made or installed that is still alive, waiting for them
    // until the deadline; false when one was still working then. A thread still inside the
    // model's library when the process ends crashes in the exit handlers, so every way out
    // calls this first, and ends the process without them when it returns false.
    static bool stopAll(QDeadlineTimer deadline = QDeadlineTimer::Forever);
    // The model runtime over the file (with its image projector, when one is found), or an
    // unavailable backend saying why not.
    static std::shared_ptr<LanguageModelBackend> forModelFile(const std::optional<QString>& path);
    // For a process that answers one request and ends: no cache is worth keeping for a later
    // one, so its sessions take turns in one window. Called before the backend is chosen.
    static void answerOneRequest();
};
