#pragma once

#include "platform/lm/LanguageModelBackend.h"

#include <QElapsedTimer>
#include <optional>
#include <qcoro/qcorotask.h>

// Stands in for the model: answers every request at once with `answer` (which a bench may
// change between turns), and the router's with a plain answer, so a bench measures only the
// app's own work. Notes when the first request of a turn arrived.
class InstantModel final : public LanguageModelBackend {
public:
    explicit InstantModel(QString answer) : m_answer(std::move(answer)) {}

    void setAnswer(QString answer) { m_answer = std::move(answer); }

    QElapsedTimer clock;
    std::optional<qint64> firstRequestNs;

    ModelAvailability availability() override { return ModelAvailability::available(); }
    QCoro::Task<ModelAvailability> prepare() override { co_return ModelAvailability::available(); }
    QCoro::Task<int> tokenCount(QString text) override { co_return int(text.size() / 4); }
    int openSession() override { return ++m_sessions; }
    void closeSession(int) override {}
    QCoro::Task<ModelReply> generate(int, ModelRequest request, SnapshotHandler onSnapshot) override {
        if (!firstRequestNs && clock.isValid())
            firstRequestNs = clock.nsecsElapsed();
        if (request.transcript.entries.last().responseSchema)
            co_return ModelReply{QStringLiteral(R"({"art":"antwort","suchanfrage":"","thema":"","text":"","zielsprache":""})")};
        if (onSnapshot)
            onSnapshot(m_answer);
        co_return ModelReply{m_answer};
    }

private:
    QString m_answer;
    int m_sessions = 0;
};
