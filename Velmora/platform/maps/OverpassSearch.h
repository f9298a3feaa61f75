#pragma once

#include "platform/maps/GeoMath.h"
#include "platform/maps/MapPlace.h"
#include "platform/maps/PoiTags.h"

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <optional>

// Points of interest by their tags inside a box, through an Overpass API instance.
namespace OverpassSearch {
constexpr int kMaxPlaces = 50;

// The query language text; only values of the tag table go into it.
QString query(const QList<PoiTags::Filter>& filters, const GeoMath::Box& box);
// `endpoint` is the "/api/interpreter" address.
QUrl url(const QUrl& endpoint, const QList<PoiTags::Filter>& filters, const GeoMath::Box& box);
// The places of an answer in its order; none when it is unreadable or reports an error.
std::optional<QList<MapPlace>> placesOf(const QByteArray& answer);
}
