#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

// A function the model may call while it answers. The session runs call() on the main
// thread and hands its text back to the model.
class Tool {
public:
    virtual ~Tool() = default;

    virtual QString name() const = 0;
    virtual QString description() const = 0;
    // JSON schema of the arguments object; the model's arguments are constrained to it.
    virtual QJsonObject parameters() const = 0;
    virtual QCoro::Task<QString> call(QJsonObject arguments) = 0;
};

using ToolList = QList<std::shared_ptr<Tool>>;
