#pragma once

#include "platform/location/ReverseGeocoder.h"

#include <QByteArray>
#include <QUrl>

// Reverse geocoding through a Nominatim instance ("/reverse" at town level).
class NominatimReverseGeocoder : public ReverseGeocoder {
public:
    // `endpoint` is the "/reverse" address; `language` the preferred language of the names.
    NominatimReverseGeocoder(QUrl endpoint, QString language);

    QCoro::Task<QList<MapItem>> mapItems(GeoCoordinate coordinate) override;

    static QUrl reverseUrl(const QUrl& endpoint, GeoCoordinate coordinate, const QString& language);
    // The one place of a reverse answer; empty for an error object or anything unreadable.
    static QList<MapItem> itemsOf(const QByteArray& answer);

private:
    QUrl m_endpoint;
    QString m_language;
};
