/*
 * Describes a place search to the model as a JSON schema and turns records into filters and back.
 * The same three keys serve the schema, the reading and the writing, so a record from toJson
 * passes fromJson. The bounds on the distance stand in the schema alone; fromJson tests types, so
 * 250 is read as 250.
 */
#include "engine/SuchFilter.h"

#include <QJsonArray>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kategorieKey = u"kategorie"_s;
const QString distanceKey = u"maxEntfernungKm"_s;
const QString openKey = u"nurGeoeffnet"_s;

// JSON numbers are doubles: 5.0 passes, 5.5 does not. The size limit keeps toInt from falling back
// to 0 on a number beyond int.
bool isInteger(const QJsonValue& value) {
    return value.isDouble() && std::trunc(value.toDouble()) == value.toDouble() &&
           std::abs(value.toDouble()) <= std::numeric_limits<int>::max();
}

}

QJsonObject SuchFilter::schema() {
    const QJsonObject properties{
        {kategorieKey, QJsonObject{{u"type"_s, u"string"_s},
                                   {u"description"_s, u"Kategorie des gesuchten Ortes, z. B. Café, Restaurant, Tankstelle"_s}}},
        {distanceKey, QJsonObject{{u"type"_s, u"integer"_s},
                                  {u"description"_s, u"Maximale Entfernung in Kilometern"_s},
                                  {u"minimum"_s, kMinKm},
                                  {u"maximum"_s, kMaxKm}}},
        {openKey, QJsonObject{{u"type"_s, u"boolean"_s}, {u"description"_s, u"Nur aktuell geöffnete Orte"_s}}},
    };
    return QJsonObject{{u"title"_s, u"SuchFilter"_s},
                       {u"type"_s, u"object"_s},
                       {u"properties"_s, properties},
                       {u"required"_s, QJsonArray{kategorieKey, distanceKey, openKey}},
                       {u"additionalProperties"_s, false}};
}

std::optional<SuchFilter> SuchFilter::fromJson(const QJsonObject& record) {
    const QJsonValue kategorie = record.value(kategorieKey);
    const QJsonValue distance = record.value(distanceKey);
    const QJsonValue open = record.value(openKey);
    // A missing key reads as undefined and fails its type test just as null does; extra keys are
    // ignored.
    if (!kategorie.isString() || !isInteger(distance) || !open.isBool())
        return std::nullopt;
    return SuchFilter{kategorie.toString(), distance.toInt(), open.toBool()};
}

QJsonObject SuchFilter::toJson() const {
    return QJsonObject{{kategorieKey, kategorie}, {distanceKey, maxEntfernungKm}, {openKey, nurGeoeffnet}};
}
