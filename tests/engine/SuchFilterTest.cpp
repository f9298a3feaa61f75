/*
 * Checks the record that describes a search for a place: its JSON schema, and the way from a
 * SuchFilter to JSON and back. The two sides differ in strictness: the schema limits the distance,
 * while fromJson() only demands that the fields are there with the right types.
 */
#include "engine/SuchFilter.h"
#include "platform/lm/JsonSchemaCheck.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(SuchFilter, TheSchemaListsTheFieldsInOrderWithTheirGuidesAndTheDistanceRange) {
    const QJsonObject schema = SuchFilter::schema();
    const QJsonObject properties = schema.value(u"properties"_s).toObject();

    EXPECT_EQ(schema.value(u"title"_s), u"SuchFilter"_s);
    EXPECT_EQ(schema.value(u"required"_s).toArray(),
              (QJsonArray{u"kategorie"_s, u"maxEntfernungKm"_s, u"nurGeoeffnet"_s}));
    EXPECT_EQ(properties.value(u"kategorie"_s)[u"description"_s],
              u"Kategorie des gesuchten Ortes, z. B. Café, Restaurant, Tankstelle"_s);
    EXPECT_EQ(properties.value(u"maxEntfernungKm"_s)[u"description"_s], u"Maximale Entfernung in Kilometern"_s);
    EXPECT_EQ(properties.value(u"nurGeoeffnet"_s)[u"description"_s], u"Nur aktuell geöffnete Orte"_s);
    EXPECT_EQ(properties.value(u"maxEntfernungKm"_s)[u"minimum"_s], 1);
    // firstViolation() gives an optional, so true means a violation was found. 0 and 250 fall
    // outside the range, while 1 and 100 are still inside.
    for (const int km : {0, 250})
        EXPECT_TRUE(JsonSchemaCheck::firstViolation(SuchFilter{u"Café"_s, km, false}.toJson(), schema)) << km;
    for (const int km : {1, 100})
        EXPECT_EQ(JsonSchemaCheck::firstViolation(SuchFilter{u"Café"_s, km, false}.toJson(), schema), std::nullopt);
}

TEST(SuchFilter, ReadsACompleteRecordOnly) {
    const SuchFilter cafe{u"Café"_s, 5, true};
    EXPECT_EQ(SuchFilter::fromJson(cafe.toJson()), cafe);
    // Direct construction does not clamp.
    EXPECT_EQ(SuchFilter::fromJson(SuchFilter{u"Bar"_s, 250, false}.toJson())->maxEntfernungKm, 250);

    // In turn: a missing field, a distance that is no whole number, a number as category, and a
    // string for the flag. None of them is filled in, rounded or converted.
    const QJsonObject broken[] = {
        {{"kategorie", "Café"}, {"maxEntfernungKm", 5}},
        {{"kategorie", "Café"}, {"maxEntfernungKm", 2.5}, {"nurGeoeffnet", true}},
        {{"kategorie", 7}, {"maxEntfernungKm", 5}, {"nurGeoeffnet", true}},
        {{"kategorie", "Café"}, {"maxEntfernungKm", 5}, {"nurGeoeffnet", "ja"}},
    };
    for (const QJsonObject& record : broken)
        EXPECT_EQ(SuchFilter::fromJson(record), std::nullopt);
}
