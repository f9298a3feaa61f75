/*
 * Pins down the argument schema that ToolSchema::strings builds from name and description pairs,
 * by its literal JSON and by what JsonSchemaCheck makes of sample arguments.
 */
#include "platform/lm/ToolSchema.h"
#include "platform/lm/JsonSchemaCheck.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ToolSchema, StringPropertiesAreRequiredInOrderAndNothingElseIsAllowed) {
    const QJsonObject schema = ToolSchema::strings({{u"thema"_s, u"Worum es geht"_s}, {u"anfrage"_s, u"Was gesucht wird"_s}});
    EXPECT_EQ(schema.value(u"required"_s).toArray(), (QJsonArray{u"thema"_s, u"anfrage"_s}));
    EXPECT_EQ(schema.value(u"properties"_s).toObject().value(u"anfrage"_s).toObject(),
              (QJsonObject{{u"type"_s, u"string"_s}, {u"description"_s, u"Was gesucht wird"_s}}));

    // An empty string passes: required asks for the key, not for text in it.
    const QJsonObject valid{{u"thema"_s, u"Preis"_s}, {u"anfrage"_s, u""_s}};
    EXPECT_FALSE(JsonSchemaCheck::firstViolation(valid, schema));
    // Each sample breaks one rule: anfrage missing, thema a number, an extra key mehr.
    for (const QJsonObject& invalid : {QJsonObject{{u"thema"_s, u"Preis"_s}},
                                       QJsonObject{{u"thema"_s, 1}, {u"anfrage"_s, u"x"_s}},
                                       QJsonObject{{u"thema"_s, u""_s}, {u"anfrage"_s, u""_s}, {u"mehr"_s, u""_s}}})
        EXPECT_TRUE(JsonSchemaCheck::firstViolation(invalid, schema));
}
