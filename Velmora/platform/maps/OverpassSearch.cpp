/*
 * Searches OpenStreetMap by tag through Overpass. The query function turns each tag filter into a
 * statement limited to the box, url wraps the text as a request parameter, and placesOf reads the
 * JSON answer. The output mode set in the query and the position look-up belong together: changing
 * one means checking the other.
 */
#include "platform/maps/OverpassSearch.h"

#include "platform/maps/PostalLine.h"
#include "platform/net/UrlQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sent inside the query, so it limits the server's work and not the HTTP request.
constexpr int timeoutSeconds = 10;

QString number(double value) {
    return QString::number(value, 'f', 7);
}

// Overpass expects south, west, north, east, which differs from the order of Nominatim's viewbox.
QString boxText(const GeoMath::Box& box) {
    return u"("_s + number(box.south) + u","_s + number(box.west) + u","_s + number(box.north) + u","_s +
           number(box.east) + u")"_s;
}

// The tags of one filter must all match. A filter with amenity and cafe gives
// nwr["amenity"="cafe"] followed by the box; "nwr" covers nodes, ways and relations.
QString statement(const PoiTags::Filter& filter, const QString& box) {
    QString text = u"nwr"_s;
    for (const auto& [key, value] : filter)
        text += u"[\""_s + key + u"\"=\""_s + value + u"\"]"_s;
    return text + box + u";"_s;
}

// Nodes carry their own position, ways and relations their centre ("out center").
std::optional<GeoCoordinate> positionOf(const QJsonObject& element) {
    // An element without its own latitude falls back to its centre; when that is missing too, the
    // object is empty and there is no position.
    const QJsonObject source = element.contains(u"lat"_s) ? element : element.value(u"center"_s).toObject();
    const QJsonValue lat = source.value(u"lat"_s);
    const QJsonValue lon = source.value(u"lon"_s);
    if (!lat.isDouble() || !lon.isDouble())
        return std::nullopt;
    return GeoCoordinate{lat.toDouble(), lon.toDouble()};
}

std::optional<QString> nonEmpty(const QJsonObject& tags, const QString& key) {
    const QString value = tags.value(key).toString().trimmed();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

}

namespace OverpassSearch {

QString query(const QList<PoiTags::Filter>& filters, const GeoMath::Box& box) {
    const QString area = boxText(box);
    QString statements;
    for (const PoiTags::Filter& filter : filters)
        statements += statement(filter, area);
    // The parentheses form a union, so an element needs to match just one filter and is listed
    // once even if it matches several. The final number caps how many elements come back. Each arg
    // call fills only its own literal, leaving the statements untouched.
    return u"[out:json][timeout:%1];("_s.arg(timeoutSeconds) + statements + u");out center tags %1;"_s.arg(kMaxPlaces);
}

QUrl url(const QUrl& endpoint, const QList<PoiTags::Filter>& filters, const GeoMath::Box& box) {
    return UrlQuery::withItems(endpoint, {{u"data"_s, query(filters, box)}});
}

std::optional<QList<MapPlace>> placesOf(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    const QJsonObject root = document.object();
    // A query that timed out or ran out of memory still answers 200, with a remark.
    if (!document.isObject() || !root.value(u"elements"_s).isArray() ||
        root.value(u"remark"_s).toString().contains(u"error"_s))
        return std::nullopt;
    // An empty elements array is a valid answer and gives an empty list, unlike the failures
    // above.
    QList<MapPlace> places;
    for (const QJsonValue& value : root.value(u"elements"_s).toArray()) {
        const QJsonObject element = value.toObject();
        const std::optional<GeoCoordinate> position = positionOf(element);
        if (!position)
            continue;
        const QJsonObject tags = element.value(u"tags"_s).toObject();
        // A place without a name is kept, with the name unset; missing address tags reach the join
        // as empty strings.
        places.append(MapPlace{
            .name = nonEmpty(tags, u"name"_s),
            .coordinate = *position,
            .address = PostalLine::join(tags.value(u"addr:street"_s).toString(),
                                        tags.value(u"addr:housenumber"_s).toString(),
                                        tags.value(u"addr:postcode"_s).toString(),
                                        tags.value(u"addr:city"_s).toString()),
        });
    }
    return places;
}

}
