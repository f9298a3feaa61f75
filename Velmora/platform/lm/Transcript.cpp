/*
 * Builds transcript entries and answers questions about a transcript's two ends. The factories
 * share entry(), which sets the kind, text and a new id; calls() and toolOutput() then fill in
 * their own fields.
 */
#include "platform/lm/Transcript.h"

#include "platform/lm/EnumNames.h"

#include <QUuid>

namespace {
using Kind = TranscriptEntry::Kind;

constexpr std::array<EnumNames::Entry<Kind>, 5> kindNames{{
    {Kind::instructions, "instructions"},
    {Kind::prompt, "prompt"},
    {Kind::response, "response"},
    {Kind::toolCalls, "toolCalls"},
    {Kind::toolOutput, "toolOutput"},
}};

TranscriptEntry entry(Kind kind, const QString& text) {
    TranscriptEntry result;
    result.kind = kind;
    // The id is upper-case without braces. Since operator== compares ids too, two entries made
    // separately from the same text are not equal.
    result.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    result.text = text;
    return result;
}
}

TranscriptEntry TranscriptEntry::instructions(const QString& text) {
    return entry(Kind::instructions, text);
}

TranscriptEntry TranscriptEntry::prompt(const QString& text) {
    return entry(Kind::prompt, text);
}

TranscriptEntry TranscriptEntry::response(const QString& text) {
    return entry(Kind::response, text);
}

TranscriptEntry TranscriptEntry::calls(const QList<TranscriptToolCall>& toolCalls) {
    TranscriptEntry result = entry(Kind::toolCalls, {});
    result.toolCalls = toolCalls;
    return result;
}

TranscriptEntry TranscriptEntry::toolOutput(const TranscriptToolCall& call, const QString& output) {
    TranscriptEntry result = entry(Kind::toolOutput, output);
    // Name and id are copied from the call, so an output can be matched to its request even when
    // one tool was called several times.
    result.toolName = call.toolName;
    result.toolCallId = call.id;
    return result;
}

QString TranscriptEntry::toString(Kind kind) {
    return EnumNames::nameOf(kindNames, kind);
}

std::optional<TranscriptEntry::Kind> TranscriptEntry::fromString(const QString& name) {
    return EnumNames::valueNamed(kindNames, name);
}

QString Transcript::instructions() const {
    // The emptiness test must come first, as first() needs a non-empty list. Instructions further
    // down are not looked for.
    if (entries.isEmpty() || entries.first().kind != Kind::instructions) {
        return {};
    }
    return entries.first().text;
}

bool Transcript::endsWithPrompt() const {
    return !entries.isEmpty() && entries.last().kind == Kind::prompt;
}
