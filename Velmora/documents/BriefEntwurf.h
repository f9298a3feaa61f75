#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A letter as the model drafts it.
struct BriefEntwurf {
    QString betreff;
    QString anrede;
    QStringList absaetze;
    QString gruss;
    QString absender;

    static QJsonObject schema();
    // Throws a decoding failure when a field is missing or of another type.
    static BriefEntwurf fromJson(const QJsonObject& record);

    bool operator==(const BriefEntwurf&) const = default;
};
