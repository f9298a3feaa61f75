/*
 * Checks JSON records against a schema through JsonSchemaCheck::firstViolation, which gives
 * nullopt for a record that conforms and otherwise a text that opens with the path of the broken
 * rule. The first two tests share one strict schema, with records that pass and records that fail;
 * the last uses a small schema of its own that leaves other members open.
 */
#include "platform/lm/JsonSchemaCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
// Text that does not parse turns into an empty object without any error, so a typo in a literal
// shows up only as members that are missing.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// "ziel" and "wert" are not required and may also be null, one through anyOf and the other through
// a list of types.
const QJsonObject routing = parse(R"({
    "type": "object",
    "additionalProperties": false,
    "required": ["art", "stufe", "orte"],
    "properties": {
        "art": {"type": "string", "enum": ["antwort", "aktuell"]},
        "stufe": {"type": "integer", "minimum": 1, "maximum": 3},
        "orte": {"type": "array", "maxItems": 2, "items": {"type": "string", "minLength": 1}},
        "ziel": {"anyOf": [{"type": "string"}, {"type": "null"}]},
        "wert": {"type": ["number", "null"]}
    }
})");
}

TEST(JsonSchemaCheck, AcceptsRecordsThatKeepEveryRule) {
    // These records sit on the limits: 1 and 3 for "stufe", none and two for "orte". 2.0 counts as
    // an integer because it has no fraction.
    for (const char* json : {
             R"({"art": "antwort", "stufe": 1, "orte": []})",
             R"({"art": "aktuell", "stufe": 3, "orte": ["Malmö", "Lund"], "ziel": null, "wert": 2.5})",
             R"({"art": "aktuell", "stufe": 2.0, "orte": ["x"], "ziel": "Ystad", "wert": null})",
         }) {
        EXPECT_EQ(JsonSchemaCheck::firstViolation(parse(json), routing), std::nullopt) << json;
    }
}

TEST(JsonSchemaCheck, NamesThePathOfTheFirstBrokenRule) {
    // Each record breaks a single rule, so the first violation is never in doubt. "$" is the
    // record itself and items count from zero: the empty string in ["a", ""] is $.orte[1]. A
    // missing member is reported at its parent, a surplus one at its own path.
    const struct {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"stufe": 1, "orte": []})", "$: missing art"},
        {R"({"art": "wetter", "stufe": 1, "orte": []})", "$.art: "},
        {R"({"art": "antwort", "stufe": 0, "orte": []})", "$.stufe: below minimum"},
        {R"({"art": "antwort", "stufe": 4, "orte": []})", "$.stufe: above maximum"},
        {R"({"art": "antwort", "stufe": 1.5, "orte": []})", "$.stufe: not of type integer"},
        {R"({"art": "antwort", "stufe": "1", "orte": []})", "$.stufe: not of type integer"},
        {R"({"art": "antwort", "stufe": 1, "orte": ["a", "b", "c"]})", "$.orte: above maxItems"},
        {R"({"art": "antwort", "stufe": 1, "orte": ["a", ""]})", "$.orte[1]: below minLength"},
        {R"({"art": "antwort", "stufe": 1, "orte": [], "ziel": 3})", "$.ziel: matches no alternative"},
        {R"({"art": "antwort", "stufe": 1, "orte": [], "wert": "viel"})", "$.wert: of none"},
        {R"({"art": "antwort", "stufe": 1, "orte": [], "extra": true})", "$.extra: not allowed"},
    };
    for (const auto& testCase : cases) {
        const auto violation = JsonSchemaCheck::firstViolation(parse(testCase.json), routing);
        // Must be an ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(violation) << testCase.json;
        EXPECT_TRUE(violation->startsWith(testCase.path)) << violation->toStdString();
    }
}

TEST(JsonSchemaCheck, ConstAndOpenObjects) {
    const QJsonObject schema = parse(R"({"type": "object", "properties": {"v": {"const": 1}}})");
    EXPECT_FALSE(JsonSchemaCheck::firstViolation(parse(R"({"v": 1, "anything": "else"})"), schema));
    EXPECT_TRUE(JsonSchemaCheck::firstViolation(parse(R"({"v": 2})"), schema));
    // Wrapped by hand because parse() can only return objects, and an array is needed to break the
    // root type.
    EXPECT_TRUE(JsonSchemaCheck::firstViolation(QJsonValue(QJsonArray{}), schema));
}
