#pragma once

#include "engine/ResearchLog.h"
#include "platform/location/LocationManager.h"
#include "platform/maps/MapServices.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Where the user is, for the answers that need a place: the device's position when location
// use is allowed, else the home town the chat's memory names.
namespace CurrentPlace {

struct Place {
    QString name;
    std::optional<GeoCoordinate> coordinate;  // none for a home town taken from memory

    bool operator==(const Place&) const = default;
};

// Never fails: none when no place is known. A device place is written to `log` as
// "Standort: …" and added to the grounding text; the memory fallback changes neither.
QCoro::Task<std::optional<Place>> here(QString memoryText, std::shared_ptr<ResearchLog> log);

// Like here(), but a home town from memory is looked up on the map; it keeps no coordinate
// when the map does not know it.
QCoro::Task<std::optional<Place>> hereOnMap(QString memoryText, std::shared_ptr<ResearchLog> log, MapServices maps);

// The home town a note about the user names ("wohnt in Bad Homburg", "My home town is Uppsala",
// "nach Graz gezogen"), one or two capitalised words; of several, the one written last.
std::optional<QString> homePlace(const QString& text);

}
