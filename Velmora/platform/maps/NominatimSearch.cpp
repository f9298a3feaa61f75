/*
 * Builds Nominatim search URLs and reads the JSON answers into places. The two halves depend on
 * each other: url asks for the format and the address details that placesOf expects.
 */
#include "platform/maps/NominatimSearch.h"

#include "platform/maps/PostalLine.h"
#include "platform/net/UrlQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed notation with seven decimals, roughly a centimetre. The default format would keep six
// significant digits, making 52.520008 into 52.52, and could write small values with an exponent.
QString number(double value) {
    return QString::number(value, 'f', 7);
}

// Nominatim writes coordinates as strings.
std::optional<double> coordinatePart(const QJsonObject& place, const QString& key) {
    // A missing key or a value that isn't a string reads as empty text, which fails to convert and
    // so gives nothing.
    bool ok = false;
    const double value = place.value(key).toString().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Settlements appear under different keys depending on their kind; the first non-empty one in this
// order is used, or an empty string.
QString townOf(const QJsonObject& address) {
    for (const QString& key : {u"city"_s, u"town"_s, u"village"_s, u"municipality"_s}) {
        if (!address.value(key).toString().isEmpty())
            return address.value(key).toString();
    }
    return {};
}

std::optional<QString> nameOf(const QJsonObject& place) {
    const QString name = place.value(u"name"_s).toString().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

}

namespace NominatimSearch {

QUrl url(const QUrl& endpoint, const QString& text, const std::optional<GeoMath::Box>& box, bool addressesOnly,
         int limit) {
    // Without addressdetails the answer has no address object, and placesOf would find no street
    // or town.
    UrlQuery::Items items{{u"q"_s, text},
                          {u"format"_s, u"jsonv2"_s},
                          {u"addressdetails"_s, u"1"_s},
                          {u"limit"_s, QString::number(limit)}};
    if (box) {
        items.append({u"viewbox"_s, number(box->west) + u","_s + number(box->north) + u","_s + number(box->east) +
                                        u","_s + number(box->south)});
        // The viewbox alone is just a preference; bounded makes it a strict limit.
        items.append({u"bounded"_s, u"1"_s});
    }
    if (addressesOnly)
        items.append({u"layer"_s, u"address"_s});
    return UrlQuery::withItems(endpoint, items);
}

std::optional<QList<MapPlace>> placesOf(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // Tells an unreadable answer from an empty array, which gives an empty list.
    if (!document.isArray())
        return std::nullopt;
    QList<MapPlace> places;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject place = value.toObject();
        const std::optional<double> lat = coordinatePart(place, u"lat"_s);
        const std::optional<double> lon = coordinatePart(place, u"lon"_s);
        // A place without a usable position is dropped, and the rest of the answer is kept.
        if (!lat || !lon)
            continue;
        const QJsonObject address = place.value(u"address"_s).toObject();
        places.append(MapPlace{
            .name = nameOf(place),
            .coordinate = {*lat, *lon},
            .address = PostalLine::join(address.value(u"road"_s).toString(),
                                        address.value(u"house_number"_s).toString(),
                                        address.value(u"postcode"_s).toString(), townOf(address)),
        });
    }
    return places;
}

}
