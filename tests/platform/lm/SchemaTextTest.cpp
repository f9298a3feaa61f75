/*
 * Checks the text form of the JSON schemas handed to the model. QJsonObject keeps its keys sorted,
 * so the order in which fields were declared survives only in the schema's "required" array, and
 * SchemaText::write has to restore it from there. The tests search the written text for property
 * names in sequence, then parse it back to show that the content is unchanged. The last test
 * applies this to the schemas the application really uses.
 */
#include "platform/lm/SchemaText.h"

#include "documents/Belegdaten.h"
#include "documents/BriefEntwurf.h"
#include "documents/DokumentEntwurf.h"
#include "documents/TabellenEntwurf.h"
#include "documents/TableTool.h"
#include "engine/ResearchLog.h"
#include "engine/Routing.h"
#include "engine/SuchFilter.h"
#include "memory/MemoryTool.h"
#include "tools/web/RouteTool.h"
#include "tools/web/WebSearchTool.h"
#include "tools/web/WikiTool.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Whether each name's property schema comes after the previous one's in the text.
bool listsInOrder(const QByteArray& text, const QStringList& names) {
    qsizetype from = 0;
    for (const QString& name : names) {
        // The opening brace after the colon limits matches to keys whose value is an object. The
        // keyword "required" is followed by an array and so is not mistaken for a property of that
        // name.
        from = text.indexOf((u"\""_s + name + u"\":{"_s).toUtf8(), from);
        if (from < 0)
            return false;
        // Moves past the start of this match, so a name listed twice has to occur twice, as b and
        // a do in the nested case below.
        ++from;
    }
    return true;
}

QJsonObject stringSchema() {
    return {{u"type"_s, u"string"_s}};
}
}

TEST(SchemaText, PropertiesFollowTheRequiredOrderAtEveryDepthAndTheRestComeLast) {
    // Requires b before a, the reverse of the sorted order, so an object written with sorted keys
    // fails.
    const QJsonObject item{{u"type"_s, u"object"_s},
                           {u"properties"_s, QJsonObject{{u"b"_s, stringSchema()}, {u"a"_s, stringSchema()}}},
                           {u"required"_s, QJsonArray{u"b"_s, u"a"_s}}};
    // The same item sits once under "items" and once inside "anyOf", which covers both ways down
    // to a nested object. The property "frei" is missing from "required" and so has to come last.
    const QJsonObject schema{
        {u"type"_s, u"object"_s},
        {u"properties"_s,
         QJsonObject{{u"zeta"_s, stringSchema()},
                     {u"mitte"_s, QJsonObject{{u"type"_s, u"array"_s}, {u"items"_s, item}}},
                     {u"alpha"_s, QJsonObject{{u"anyOf"_s, QJsonArray{item, stringSchema()}}}},
                     {u"frei"_s, stringSchema()},
                     // Names that are keywords elsewhere are plain names here.
                     {u"required"_s, stringSchema()},
                     {u"properties"_s, stringSchema()}}},
        {u"required"_s, QJsonArray{u"zeta"_s, u"properties"_s, u"mitte"_s, u"alpha"_s, u"required"_s}},
        {u"additionalProperties"_s, false},
    };

    const QByteArray text = SchemaText::write(schema);

    // The search passes zeta before it looks for "properties", so the outer keyword of that name,
    // which stands earlier, cannot satisfy it.
    EXPECT_TRUE(listsInOrder(text, {u"zeta"_s, u"properties"_s, u"mitte"_s, u"b"_s, u"a"_s, u"alpha"_s,
                                         u"b"_s, u"a"_s, u"required"_s, u"frei"_s}))
        << text.toStdString();
    // Nothing but the order changes.
    EXPECT_EQ(QJsonDocument::fromJson(text).object(), schema);
}

TEST(SchemaText, PlainValuesAreWrittenAsJson) {
    // The quotes, line break and non-ASCII characters must survive escaping, and the enum mixes
    // strings, a number, a boolean and null.
    const QJsonObject schema{{u"description"_s, u"Sag \"hallo\"\n – ✓"_s},
                             {u"enum"_s, QJsonArray{u"b"_s, u"a"_s, 1, true, QJsonValue()}},
                             {u"minimum"_s, 1.5},
                             {u"default"_s, QJsonObject{{u"y"_s, 2}, {u"x"_s, 1}}}};
    const QByteArray text = SchemaText::write(schema);
    EXPECT_EQ(QJsonDocument::fromJson(text).object(), schema) << text.toStdString();
    // Array order carries meaning and stays as given: b before a. Comparing the text also pins the
    // compact form, without spaces.
    EXPECT_TRUE(text.contains(R"("enum":["b","a",1,true,null])")) << text.toStdString();
    // An empty schema is still a complete JSON object, not empty text.
    EXPECT_EQ(SchemaText::write({}), "{}");
}

// The order the model writes each record in is the order of its fields' meaning: a letter's
// subject and salutation before its paragraphs, the router's kind before its search words.
TEST(SchemaText, EverySchemaTheModelGetsKeepsItsDeclaredOrder) {
    // Shared by the four tools in the table, which need a log to be constructed although only
    // their parameter schemas are read.
    const auto log = std::make_shared<ResearchLog>();
    struct Case {
        const char* name;
        QJsonObject schema;
        QStringList order;
    };
    // The expected orders are spelled out by hand and not read from "required", so a change to a
    // declaration shows up here. For the letter, sorted keys would put absaetze first, where
    // betreff is expected. The search covers the whole text, so names from nested objects can be
    // listed too, at the place where they appear.
    const Case cases[] = {
        {"letter", BriefEntwurf::schema(), {u"betreff"_s, u"anrede"_s, u"absaetze"_s, u"gruss"_s, u"absender"_s}},
        {"document", DokumentEntwurf::schema(), {u"titel"_s, u"abschnitte"_s, u"ueberschrift"_s, u"text"_s}},
        {"table", TabellenEntwurf::schema(), {u"titel"_s, u"spalten"_s, u"zeilen"_s, u"werte"_s}},
        {"receipt", Belegdaten::schema(),
         {u"absender"_s, u"datum"_s, u"gesamtbetrag"_s, u"waehrung"_s, u"rechnungsnummer"_s, u"beschreibung"_s}},
        {"router", Routing::schema(), {u"art"_s, u"suchanfrage"_s, u"thema"_s, u"text"_s, u"zielsprache"_s}},
        {"search filter", SuchFilter::schema(), {u"kategorie"_s, u"maxEntfernungKm"_s, u"nurGeoeffnet"_s}},
        {"route places", RouteTool::Ziel::schema(), {u"ziel"_s, u"start"_s}},
        {"table tool", TableTool(log).parameters(),
         {u"spalte"_s, u"operation"_s, u"filterSpalte"_s, u"filterWert"_s}},
        {"memory tool", MemoryTool(log).parameters(), {u"stichwort"_s, u"zeitraum"_s}},
        {"wiki tool", WikiTool(log, u"de"_s).parameters(), {u"suchbegriff"_s, u"thema"_s}},
        {"web search tool", WebSearchTool(log).parameters(), {u"suchanfrage"_s, u"thema"_s}},
    };
    for (const Case& c : cases) {
        const QByteArray text = SchemaText::write(c.schema);
        // Not fatal, so one run reports each schema that is out of order, along with its text.
        EXPECT_TRUE(listsInOrder(text, c.order)) << c.name << ": " << text.toStdString();
    }
}
