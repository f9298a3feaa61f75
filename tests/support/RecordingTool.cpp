#include "support/RecordingTool.h"

#include <utility>

RecordingTool::RecordingTool(QString name, QString output, QJsonObject parameters)
    : m_name(std::move(name)), m_output(std::move(output)), m_parameters(std::move(parameters)) {
    if (m_parameters.isEmpty()) {
        m_parameters = QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                                   {QStringLiteral("properties"), QJsonObject{}}};
    }
}

QString RecordingTool::description() const {
    return QStringLiteral("Test tool ") + m_name;
}

QCoro::Task<QString> RecordingTool::call(QJsonObject arguments) {
    m_calls.append(arguments);
    // A copy: QCoro moves an lvalue given to co_return, and the next call needs the output too.
    const QString output = m_output;
    co_return output;
}
