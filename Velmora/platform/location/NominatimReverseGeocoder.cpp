/*
 * Turns a coordinate into a place by asking a Nominatim server. mapItems() builds the address with
 * reverseUrl(), awaits the HTTP answer and hands a successful body to itemsOf(). An unsuccessful
 * response gives an empty list, just as an answer without a place does.
 */
#include "platform/location/NominatimReverseGeocoder.h"

#include "platform/net/HttpClient.h"
#include "platform/net/UrlQuery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Zoom 10 stops at the town; a finer zoom would name a street or a building.
const QString townZoom = u"10"_s;

// A missing key or a value that isn't a string reads as an empty string, so these also give
// nullopt.
std::optional<QString> nonEmptyString(const QJsonObject& object, const QString& key) {
    const QString text = object.value(key).toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// The settlement the coordinate lies in, whatever its size.
std::optional<QString> cityOf(const QJsonObject& address) {
    // The order decides when several keys are present: an address with both "town" and
    // "municipality" gives the town.
    for (const QString& key : {u"city"_s, u"town"_s, u"village"_s, u"municipality"_s}) {
        if (auto name = nonEmptyString(address, key))
            return name;
    }
    return std::nullopt;
}

}

NominatimReverseGeocoder::NominatimReverseGeocoder(QUrl endpoint, QString language)
    : m_endpoint(std::move(endpoint)), m_language(std::move(language)) {}

QCoro::Task<QList<MapItem>> NominatimReverseGeocoder::mapItems(GeoCoordinate coordinate) {
    const HttpRequest request{.url = reverseUrl(m_endpoint, coordinate, m_language),
                              .policy = AddressPolicy::trustedHosts()};
    const HttpResponse response = co_await HttpClient::shared().get(request);
    co_return response.ok() ? itemsOf(response.body) : QList<MapItem>();
}

QUrl NominatimReverseGeocoder::reverseUrl(const QUrl& endpoint, GeoCoordinate coordinate, const QString& language) {
    // Fixed notation with six decimals avoids exponents: 0.00001 is sent as "0.000010", not
    // "1e-05".
    return UrlQuery::withItems(endpoint, {{u"format"_s, u"jsonv2"_s},
                                          {u"lat"_s, QString::number(coordinate.latitude, 'f', 6)},
                                          {u"lon"_s, QString::number(coordinate.longitude, 'f', 6)},
                                          {u"zoom"_s, townZoom},
                                          {u"addressdetails"_s, u"1"_s},
                                          {u"accept-language"_s, language}});
}

QList<MapItem> NominatimReverseGeocoder::itemsOf(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    const QJsonObject place = document.object();
    // Unreadable JSON gives a document that is no object, so it ends here too. A place that passes
    // yields one item, even if its city and name are both nullopt.
    if (!document.isObject() || place.contains(u"error"_s))
        return {};
    return {MapItem{cityOf(place.value(u"address"_s).toObject()), nonEmptyString(place, u"name"_s)}};
}
