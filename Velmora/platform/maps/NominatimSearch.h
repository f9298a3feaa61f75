#pragma once

#include "platform/maps/GeoMath.h"
#include "platform/maps/MapPlace.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>

// Free-text search through a Nominatim instance ("/search").
namespace NominatimSearch {
// Places named by `text`; inside `box` only when one is given, and addresses only when asked.
QUrl url(const QUrl& endpoint, const QString& text, const std::optional<GeoMath::Box>& box, bool addressesOnly,
         int limit);
// The places of an answer in its order; none when it is unreadable.
std::optional<QList<MapPlace>> placesOf(const QByteArray& answer);
}
