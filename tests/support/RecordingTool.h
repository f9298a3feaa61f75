#pragma once

#include "platform/lm/Tool.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// A model tool for tests: answers with a fixed text and keeps the arguments of every call.
class RecordingTool : public Tool {
public:
    RecordingTool(QString name, QString output, QJsonObject parameters = {});

    QString name() const override { return m_name; }
    QString description() const override;
    QJsonObject parameters() const override { return m_parameters; }
    QCoro::Task<QString> call(QJsonObject arguments) override;

    QList<QJsonObject> calls() const { return m_calls; }

private:
    QString m_name;
    QString m_output;
    QJsonObject m_parameters;
    QList<QJsonObject> m_calls;
};
