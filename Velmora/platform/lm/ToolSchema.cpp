/*
 * Builds the JSON schema of a tool whose arguments are all strings.
 */
#include "platform/lm/ToolSchema.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace ToolSchema {

QJsonObject strings(const QList<std::pair<QString, QString>>& properties) {
    QJsonObject described;
    // QJsonObject sorts its keys, so this array keeps the given order: "to", "body" stays so here,
    // but becomes "body", "to" under properties.
    QJsonArray order;
    for (const auto& [name, guide] : properties) {
        described.insert(name, QJsonObject{{u"type"_s, u"string"_s}, {u"description"_s, guide}});
        order.append(name);
    }
    return {{u"type"_s, u"object"_s},
            {u"properties"_s, described},
            {u"required"_s, order},
            {u"additionalProperties"_s, false}};
}

}
