#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One call of a tool that the model asked for.
struct TranscriptToolCall {
    QString id;
    QString toolName;
    QJsonObject arguments;

    bool operator==(const TranscriptToolCall&) const = default;
};

// One step of a conversation with the model.
struct TranscriptEntry {
    enum class Kind { instructions, prompt, response, toolCalls, toolOutput };

    Kind kind = Kind::prompt;
    QString id;                              // a fresh UUID per entry
    QString text;                            // instructions, prompt, response or tool output
    QList<TranscriptToolCall> toolCalls;     // toolCalls entries
    QString toolName;                        // toolOutput: the tool that answered
    QString toolCallId;                      // toolOutput: the call it answers
    std::optional<QJsonObject> responseSchema;  // prompt: the schema the answer must follow
    bool includeSchemaInPrompt = false;      // prompt: the schema is shown to the model
    QList<QByteArray> images;                // prompt: pictures (PNG or JPEG) shown after its text

    static TranscriptEntry instructions(const QString& text);
    static TranscriptEntry prompt(const QString& text);
    static TranscriptEntry response(const QString& text);
    static TranscriptEntry calls(const QList<TranscriptToolCall>& toolCalls);
    static TranscriptEntry toolOutput(const TranscriptToolCall& call, const QString& output);

    static QString toString(Kind kind);
    static std::optional<Kind> fromString(const QString& name);

    bool operator==(const TranscriptEntry&) const = default;
};

// What a session has said and heard, in order; the first entry holds its instructions.
struct Transcript {
    QList<TranscriptEntry> entries;

    QString instructions() const;  // empty when the first entry is not instructions
    bool endsWithPrompt() const;

    bool operator==(const Transcript&) const = default;
};
