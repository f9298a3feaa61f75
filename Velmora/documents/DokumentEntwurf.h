#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One section of a drafted document.
struct Abschnitt {
    QString ueberschrift;  // empty when the section needs none
    QString text;

    bool operator==(const Abschnitt&) const = default;
};

// A document as the model drafts it.
struct DokumentEntwurf {
    QString titel;
    QList<Abschnitt> abschnitte;

    static QJsonObject schema();
    // Throws a decoding failure when a field is missing or of another type.
    static DokumentEntwurf fromJson(const QJsonObject& record);

    bool operator==(const DokumentEntwurf&) const = default;
};
