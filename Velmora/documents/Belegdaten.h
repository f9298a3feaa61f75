#pragma once

#include <QJsonObject>
#include <QString>

// The fields of a receipt or invoice as the model copies them from its text.
struct Belegdaten {
    QString absender;
    QString datum;
    QString gesamtbetrag;
    QString waehrung;
    QString rechnungsnummer;
    QString beschreibung;

    // The schema the model answers with, its fields in this order.
    static QJsonObject schema();
    // Six short fields copied from a receipt, and their keys.
    static constexpr int maxRecordTokens = 256;
    // Throws a decoding failure when a field is missing or not a text.
    static Belegdaten fromJson(const QJsonObject& record);
    QJsonObject toJson() const;

    bool operator==(const Belegdaten&) const = default;
};
