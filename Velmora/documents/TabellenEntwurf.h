#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// One row of a drafted table.
struct Zeile {
    QStringList werte;

    bool operator==(const Zeile&) const = default;
};

// A table as the model drafts it. Rows may hold more or fewer values than columns.
struct TabellenEntwurf {
    QString titel;
    QStringList spalten;
    QList<Zeile> zeilen;

    static QJsonObject schema();
    // Throws a decoding failure when a field is missing or of another type.
    static TabellenEntwurf fromJson(const QJsonObject& record);

    bool operator==(const TabellenEntwurf&) const = default;
};
