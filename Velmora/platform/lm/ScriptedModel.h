#pragma once

#include "platform/lm/GenerationError.h"
#include "platform/lm/LanguageModelBackend.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

// One request a session made of the scripted model (the first step of it; tool rounds
// within the same request are not recorded again).
struct ScriptedCall {
    int session = 0;  // sessions are numbered from 1 in the order they were opened
    SystemLanguageModel model;
    QString instructions;
    QString prompt;
    QStringList toolNames;
    GenerationOptions options;
    std::optional<QJsonObject> schema;
    bool includeSchemaInPrompt = false;
    bool streamed = false;
    CachePriority cachePriority = CachePriority::sideJob;
    Transcript transcript;  // as the model saw it, ending with the prompt

    QJsonObject toJson() const;
    bool operator==(const ScriptedCall&) const = default;
};

// A stand-in model for tests: answers from a queue, in order, across all sessions, and
// records what it was asked. Tool calls run the session's real tools, then the next queued
// item answers. An empty queue fails the request as a decoding failure.
class ScriptedModel final : public LanguageModelBackend,
                            public std::enable_shared_from_this<ScriptedModel> {
public:
    // A fresh scripted model that serves this process while the returned handle lives.
    static std::shared_ptr<ScriptedModel> install();
    // Reads a script file: {"availability": "no model file", "items": [{"reply": "…"},
    // {"toolCall": {"name": "…", "arguments": {…}}}, {"structured": {…}},
    // {"error": "guardrailViolation", "partial": "…"}]}. Throws std::runtime_error.
    static std::shared_ptr<ScriptedModel> fromScriptFile(const QString& path);

    void queueReply(const QString& text);  // streamed as a few growing snapshots
    void queueToolCall(const QString& toolName, const QJsonObject& arguments);
    void queueStructured(const QJsonObject& record);
    // Streams partialText first (when given), then fails with the kind.
    void queueError(GenerationError::Kind kind, const QString& partialText = {});
    void setAvailability(const ModelAvailability& availability);
    void setSupportsImages(bool supports) { m_supportsImages = supports; }
    // Appends every recorded call as one JSON line to this file.
    void setCallLog(const QString& path);

    QList<ScriptedCall> calls() const { return m_calls; }
    int pendingCount() const { return int(m_queue.size()); }
    // Forgets the queued items no request took.
    void dropPending() { m_queue.clear(); }

    ModelAvailability availability() override;
    QCoro::Task<ModelAvailability> prepare() override;
    // About one token per four characters.
    QCoro::Task<int> tokenCount(QString text) override;
    bool supportsImages() override { return m_supportsImages; }
    int openSession() override;
    void closeSession(int session) override;
    QCoro::Task<ModelReply> generate(int session, ModelRequest request,
                                     SnapshotHandler onSnapshot) override;

private:
    struct Item {
        enum class Kind { reply, toolCall, structured, error };
        Kind kind;
        QString text;                     // reply, structured JSON, partial text of an error
        QString toolName;
        QJsonObject arguments;
        GenerationError::Kind error = GenerationError::Kind::decodingFailure;
    };

    void record(int session, const ModelRequest& request, bool streamed);
    static Item itemFromJson(const QJsonObject& object);
    static QCoro::Task<> stream(QStringList snapshots, SnapshotHandler onSnapshot);

    std::deque<Item> m_queue;
    QList<ScriptedCall> m_calls;
    ModelAvailability m_availability;
    QString m_callLog;
    int m_sessions = 0;
    bool m_supportsImages = false;
};
