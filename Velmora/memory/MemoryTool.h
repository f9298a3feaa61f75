#pragma once

#include "platform/lm/Tool.h"

#include <memory>

class ContextStore;
class ResearchLog;

// "gedaechtnis": lets the model search the archive of past exchanges by time range and
// keywords. Each call writes an "Archiv: …" line into the chat's research log.
class MemoryTool : public Tool {
public:
    explicit MemoryTool(std::shared_ptr<ResearchLog> log);
    MemoryTool(std::shared_ptr<ResearchLog> log, ContextStore& store);

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Arguments outside the schema fail as a decoding failure, before anything is logged.
    QCoro::Task<QString> call(QJsonObject arguments) override;

private:
    std::shared_ptr<ResearchLog> m_log;
    ContextStore& m_store;
};
