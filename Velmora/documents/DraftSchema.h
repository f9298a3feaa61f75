#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Building and reading the records the model drafts documents in. A record's schema lists
// its fields in "required" in the order the model writes them; reading a record whose
// field is missing or of another type throws a decoding failure.
namespace DraftSchema {
using Field = std::pair<QString, QJsonObject>;

QJsonObject text(const QString& guide);
QJsonObject textList(const QString& guide);
QJsonObject list(const QJsonObject& items, const QString& guide);
QJsonObject record(const QList<Field>& fields);

QString readText(const QJsonObject& record, const QString& name);
QStringList readTextList(const QJsonObject& record, const QString& name);
QList<QJsonObject> readRecords(const QJsonObject& record, const QString& name);
}
