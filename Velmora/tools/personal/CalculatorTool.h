#pragma once

#include "platform/lm/Tool.h"

#include <memory>

class ResearchLog;

// "rechner": the model hands over every calculation and takes over the result. Each use is
// written to the chat's log ("Rechner: …" or "Rechner-Fehler: …").
class CalculatorTool : public Tool {
public:
    explicit CalculatorTool(std::shared_ptr<ResearchLog> log);

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Never fails: a bad expression is answered with a text the model can act on.
    QCoro::Task<QString> call(QJsonObject arguments) override;

private:
    std::shared_ptr<ResearchLog> m_log;
};
