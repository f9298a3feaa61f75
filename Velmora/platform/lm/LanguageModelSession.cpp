/*
 * Keeps a conversation's transcript and drives the loop that turns a prompt into an answer. Each
 * request goes through run(), which appends the prompt, asks the backend for a step, lets
 * runTools() carry out any tool calls and asks again until a text comes back. The state sits
 * behind a shared pointer that the handle and the running coroutines both hold, so an answer can
 * finish after the session object is gone. The responding flag admits one request at a time.
 */
#include "platform/lm/LanguageModelSession.h"

#include "platform/lm/GenerationError.h"
#include "platform/lm/JsonSchemaCheck.h"

#include <QJsonDocument>

namespace {
// After this many tool rounds the model must answer with what it has.
constexpr int maximumToolRounds = 8;
}

struct LanguageModelSession::State {
    SystemLanguageModel model;
    ToolList tools;
    Transcript transcript;
    std::shared_ptr<LanguageModelBackend> backend;
    int backendSession = 0;
    bool responding = false;
    CachePriority cachePriority = CachePriority::sideJob;

    // Both the session's destructor and this state's own may call close(); the flag lets the
    // backend hear of it once.
    bool closed = false;

    ~State() { close(); }

    void close() {
        if (!closed) {
            closed = true;
            backend->closeSession(backendSession);
        }
    }

    // The first tool with the name wins if two share it; null when there is none, which runTools()
    // turns into a failure.
    std::shared_ptr<Tool> tool(const QString& name) const {
        for (const auto& candidate : tools) {
            if (candidate->name() == name) {
                return candidate;
            }
        }
        return nullptr;
    }
};

LanguageModelSession::LanguageModelSession(const SystemLanguageModel& model, const ToolList& tools,
                                           const QString& instructions)
    : LanguageModelSession(model, tools, Transcript{{TranscriptEntry::instructions(instructions)}}) {}

LanguageModelSession::LanguageModelSession(const SystemLanguageModel& model, const ToolList& tools,
                                           const Transcript& transcript)
    : d(std::make_shared<State>()) {
    d->model = model;
    d->tools = tools;
    d->transcript = transcript;
    // Kept for the session's whole life: a later reload() does not move it to another backend,
    // where its session number would mean nothing.
    d->backend = LanguageModelBackend::shared();
    d->backendSession = d->backend->openSession();
}

// An answer's coroutines hold the state until they are destroyed, which may be only after the
// caller's continuation has started its next request: a session done answering is closed with
// its handle, so that request may take its cache slot. One still answering closes when it ends.
LanguageModelSession::~LanguageModelSession() {
    if (!d->responding) {
        d->close();
    }
}

QCoro::Task<QString> LanguageModelSession::respond(QString prompt, GenerationOptions options) {
    return run(d, TranscriptEntry::prompt(prompt), options, {});
}

QCoro::Task<QJsonObject> LanguageModelSession::respond(QString prompt, QJsonObject schema,
                                                       GenerationOptions options,
                                                       bool includeSchemaInPrompt) {
    TranscriptEntry entry = TranscriptEntry::prompt(prompt);
    entry.responseSchema = schema;
    entry.includeSchemaInPrompt = includeSchemaInPrompt;
    // The members are used only up to here, so the session may be destroyed during the wait;
    // schema is a by-value parameter and lives on in the coroutine.
    auto running = run(d, entry, options, {});
    const QString text = co_await std::move(running);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    // A constrained answer can still be cut off by the token limit and fail to parse. Valid JSON
    // such as [1] fails here too, as does the empty text that run() lets through for structured
    // requests. run() has already recorded the prompt and answer, and throwing does not remove
    // them.
    if (!document.isObject()) {
        throw GenerationError(GenerationError::Kind::decodingFailure,
                              QString::fromUtf8("the answer is not a JSON object"));
    }
    const QJsonObject record = document.object();
    if (const auto violation = JsonSchemaCheck::firstViolation(record, schema)) {
        throw GenerationError(GenerationError::Kind::decodingFailure, *violation);
    }
    co_return record;
}

QCoro::Task<QString> LanguageModelSession::streamResponse(QString prompt, GenerationOptions options,
                                                          SnapshotHandler onSnapshot) {
    return run(d, TranscriptEntry::prompt(prompt), options, std::move(onSnapshot));
}

QCoro::Task<QString> LanguageModelSession::run(std::shared_ptr<State> state, TranscriptEntry prompt,
                                               GenerationOptions options,
                                               SnapshotHandler onSnapshot) {
    // Nothing suspends between this test and setting the flag, so on the main thread two requests
    // cannot both pass. The guard comes after the test, so a refused request does not clear the
    // flag of the running one.
    if (state->responding) {
        throw GenerationError(GenerationError::Kind::concurrentRequests,
                              QString::fromUtf8("the session is still answering"));
    }
    state->responding = true;
    // Runs on return and on a throw alike, before the awaiting caller resumes, so that caller can
    // start its next request straight away.
    const auto done = qScopeGuard([state] { state->responding = false; });

    state->transcript.entries.append(prompt);
    // Whatever a backend streamed, the last snapshot a caller sees is the final answer.
    const auto lastShown = std::make_shared<QString>();
    // Stays empty without a handler, which lets a backend skip the work for snapshots. Copies of
    // the lambda share lastShown, so the comparison at the end sees what any of them showed.
    SnapshotHandler show;
    if (onSnapshot) {
        show = [onSnapshot, lastShown](const QString& snapshot) {
            *lastShown = snapshot;
            onSnapshot(snapshot);
        };
    }
    for (int step = 0;; ++step) {
        // Built anew for each step, so it carries the calls and outputs that the previous round
        // added to the transcript.
        ModelRequest request{state->model, state->transcript, state->tools, options, step, state->cachePriority};
        // A required tool call holds for the first step only; otherwise the model would have to
        // call tools until the round limit.
        if (step > 0) {
            request.options.toolChoiceRequired = false;
        }
        // Steps 0 to 7 may offer tools and step 8 offers none, so the model has to answer in text
        // after eight rounds.
        if (step >= maximumToolRounds || prompt.responseSchema) {
            request.tools.clear();
        }
        auto generating = state->backend->generate(state->backendSession, request, show);
        const ModelReply reply = co_await std::move(generating);
        if (reply.toolCalls.isEmpty()) {
            // An answer that parsed to nothing (a malformed tool call, a model that stopped at
            // once) is a failure, never an empty text that wipes what was streamed.
            if (!prompt.responseSchema && reply.text.trimmed().isEmpty()) {
                throw GenerationError(GenerationError::Kind::decodingFailure,
                                      QString::fromUtf8("the answer is empty"));
            }
            state->transcript.entries.append(TranscriptEntry::response(reply.text));
            // Backends may thin out snapshots: if the last one was "Hel" and the answer is
            // "Hello", the full text is shown now; an equal one is not repeated.
            if (show && *lastShown != reply.text) {
                show(reply.text);
            }
            co_return reply.text;
        }
        auto calling = runTools(state, reply.toolCalls);
        co_await std::move(calling);
    }
}

QCoro::Task<> LanguageModelSession::runTools(std::shared_ptr<State> state,
                                             QList<TranscriptToolCall> calls) {
    // The calls are recorded before their outputs, which follow in the same order because the
    // tools run one after another. With calls A, X, B and no tool X, A runs and its output is
    // kept, X fails the request and B does not run.
    state->transcript.entries.append(TranscriptEntry::calls(calls));
    for (const TranscriptToolCall& call : calls) {
        const auto tool = state->tool(call.toolName);
        if (!tool) {
            throw GenerationError(GenerationError::Kind::decodingFailure,
                                  QString::fromUtf8("no tool named ") + call.toolName);
        }
        auto answering = tool->call(call.arguments);
        const QString output = co_await std::move(answering);
        state->transcript.entries.append(TranscriptEntry::toolOutput(call, output));
    }
}

Transcript LanguageModelSession::transcript() const {
    return d->transcript;
}

SystemLanguageModel LanguageModelSession::model() const {
    return d->model;
}

ToolList LanguageModelSession::tools() const {
    return d->tools;
}

bool LanguageModelSession::isResponding() const {
    return d->responding;
}

CachePriority LanguageModelSession::cachePriority() const {
    return d->cachePriority;
}

void LanguageModelSession::setCachePriority(CachePriority priority) {
    // Read again for each step, so a change made during an answer counts from its next step.
    d->cachePriority = priority;
}
