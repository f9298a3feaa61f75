#pragma once

#include "platform/lm/GenerationOptions.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/lm/SystemLanguageModel.h"
#include "platform/lm/Tool.h"
#include "platform/lm/Transcript.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// A conversation with the model: instructions, tools and every exchange so far. Requests
// run one at a time; the model calls the tools while it answers. All methods belong to the
// main thread. Errors arrive as GenerationError.
class LanguageModelSession {
public:
    LanguageModelSession(const SystemLanguageModel& model, const ToolList& tools,
                         const QString& instructions);
    LanguageModelSession(const SystemLanguageModel& model, const ToolList& tools,
                         const Transcript& transcript);
    ~LanguageModelSession();
    LanguageModelSession(const LanguageModelSession&) = delete;
    LanguageModelSession& operator=(const LanguageModelSession&) = delete;

    QCoro::Task<QString> respond(QString prompt, GenerationOptions options = {});
    // A record valid for the JSON schema; decoding is constrained to it. Structured
    // requests offer the model no tools.
    QCoro::Task<QJsonObject> respond(QString prompt, QJsonObject schema,
                                     GenerationOptions options = {},
                                     bool includeSchemaInPrompt = true);
    // onSnapshot receives the growing answer (each time the whole text so far); the task
    // gives the final text, which the last snapshot equals.
    QCoro::Task<QString> streamResponse(QString prompt, GenerationOptions options,
                                        SnapshotHandler onSnapshot);

    Transcript transcript() const;
    SystemLanguageModel model() const;
    ToolList tools() const;
    bool isResponding() const;
    // A side job unless set: a conversation's session keeps its cache longest.
    CachePriority cachePriority() const;
    void setCachePriority(CachePriority priority);

private:
    struct State;
    static QCoro::Task<QString> run(std::shared_ptr<State> state, TranscriptEntry prompt,
                                    GenerationOptions options, SnapshotHandler onSnapshot);
    static QCoro::Task<> runTools(std::shared_ptr<State> state, QList<TranscriptToolCall> calls);

    std::shared_ptr<State> d;
};
