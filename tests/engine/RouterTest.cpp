/*
 * Checks how a message becomes a Routing, with a scripted model in place of a real one. A test
 * queues a reply or an error, calls decide(), and then looks at the result or at the recorded call
 * with its prompt, options, schema and session. Replies have to be queued before decide() runs. A
 * valid record comes through as it is, and anything else ends in nullopt rather than in an
 * exception or a half-filled routing.
 */
#include "engine/Router.h"
#include "platform/lm/ScriptedModel.h"
#include "support/TestTasks.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {
// Builds a complete reply: the fields not given are still present as empty strings. That matters
// because a missing field makes decide() give nothing, so a test that wants an incomplete record
// has to remove the field itself.
QJsonObject record(const QString& art, const QString& query = {}, const QString& topic = {},
                   const QString& text = {}, const QString& target = {}) {
    return {{"art", art}, {"suchanfrage", query}, {"thema", topic}, {"text", text}, {"zielsprache", target}};
}

class RouterTest : public ::testing::Test {
protected:
    // Waits for the asynchronous decision, so the test can read the result and the recorded calls
    // straight afterwards.
    std::optional<Routing> decide(const QString& message) { return TestTasks::wait(Router::decide(message)); }

    // GoogleTest builds a new fixture for each test, so this installs a fresh model before the
    // test body runs, and no queued reply or recorded call carries over.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};
}

TEST_F(RouterTest, AsksTheDefaultModelGreedilyWithTheExamplesAndTheFirst400Characters) {
    model->queueStructured(record("antwort"));
    // 1000 characters, with the "ü" exactly at position 400. It takes two bytes in UTF-8, so a
    // limit counted in bytes would cut it off or split it, and a limit one off would lose it or
    // let a "b" in.
    const QString message = QString(399, QLatin1Char('a')) + QStringLiteral("ü") + QString(600, QLatin1Char('b'));

    decide(message);

    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.prompt, QStringLiteral("Anfrage: ") + QString(399, QLatin1Char('a')) + QStringLiteral("ü"));
    EXPECT_EQ(call.model, SystemLanguageModel::defaultModel());
    EXPECT_TRUE(call.options.greedy);
    EXPECT_EQ(call.options.maximumResponseTokens, Routing::maxRecordTokens);
    EXPECT_EQ(call.cachePriority, CachePriority::sideJob);
    EXPECT_TRUE(call.includeSchemaInPrompt);
    EXPECT_TRUE(call.toolNames.isEmpty());
    EXPECT_EQ(call.schema, Routing::schema());

    const QStringList lines = call.instructions.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines.first(), QStringLiteral("Du sortierst Anfragen eines Nutzers. Beispiele:"));
    EXPECT_EQ(lines.at(3), QStringLiteral("\"Wie viele Einwohner hat Deutschland?\" -> nachschlagen, "
                                          "Suchanfrage \"Deutschland\", Thema \"Einwohnerzahl\""));
    EXPECT_EQ(lines.last(), QStringLiteral("\"Zeig mir ein Café in der Nähe, das offen hat\" -> suchfilter"));
}

TEST_F(RouterTest, EveryCallHasASessionOfItsOwn) {
    model->queueStructured(record("antwort"));
    model->queueStructured(record("antwort"));

    decide(QStringLiteral("Hallo"));
    decide(QStringLiteral("Hallo"));

    const QList<ScriptedCall> calls = model->calls();
    ASSERT_EQ(calls.size(), 2);
    // The message is the same both times, so only the session can differ. A shared session would
    // also show in the second transcript, which would then hold the first exchange.
    EXPECT_NE(calls.at(0).session, calls.at(1).session);
    EXPECT_EQ(calls.at(1).transcript.entries.size(), 2);  // instructions and the prompt, nothing earlier
}

TEST_F(RouterTest, SchemaOffersTheEightKindsAndListsTheFieldsInTheirOrder) {
    const QJsonObject schema = Routing::schema();
    const QJsonObject art = schema.value("properties").toObject().value("art").toObject();

    // QJsonObject sorts its keys, so the order of the fields can be read only from this array;
    // comparing arrays checks the order too.
    EXPECT_EQ(schema.value("required").toArray(),
              (QJsonArray{"art", "suchanfrage", "thema", "text", "zielsprache"}));
    EXPECT_EQ(art.value("enum").toArray(), (QJsonArray{"antwort", "aktuell", "nachschlagen", "zusammenfassen",
                                                       "stichwoerter", "umformulieren", "uebersetzen", "suchfilter"}));
    EXPECT_TRUE(art.value("description").toString().startsWith(QStringLiteral("Art der Anfrage. aktuell = ")));
    EXPECT_FALSE(schema.contains("description"));
}

TEST_F(RouterTest, GivesTheModelsRecordUnchanged) {
    struct Case {
        QJsonObject generated;
        Routing expected;
    };
    // The spaces around " Deutschland " have to survive: decide() does not tidy the model's text,
    // so whoever uses the query has to.
    const Case cases[] = {
        {record("aktuell", "aktueller Bundeskanzler"), {Art::aktuell, "aktueller Bundeskanzler", "", "", ""}},
        {record("nachschlagen", " Deutschland ", "Einwohnerzahl"), {Art::nachschlagen, " Deutschland ", "Einwohnerzahl", "", ""}},
        {record("uebersetzen", "", "", "Guten Morgen", "Schwedisch"), {Art::uebersetzen, "", "", "Guten Morgen", "Schwedisch"}},
        {record("suchfilter"), {Art::suchfilter, "", "", "", ""}},
    };
    for (const Case& c : cases) {
        model->queueStructured(c.generated);
        EXPECT_EQ(decide(QStringLiteral("Frage")), c.expected) << c.generated.value("art").toString().toStdString();
    }
}

TEST_F(RouterTest, AnyFailureGivesNoRouting) {
    struct Case {
        const char* what;
        std::function<void(ScriptedModel&)> script;
    };
    QJsonObject withoutTopic = record("antwort");
    withoutTopic.remove("thema");
    QJsonObject numberedQuery = record("aktuell");
    // A number where a string is expected. It must fail the record and not turn into "17" or an
    // empty query.
    numberedQuery.insert("suchanfrage", 17);
    const Case cases[] = {
        {"a kind outside the eight", [](ScriptedModel& m) { m.queueStructured(record("suche")); }},
        {"a kind in another spelling", [](ScriptedModel& m) { m.queueStructured(record("Übersetzen")); }},
        {"a missing field", [&](ScriptedModel& m) { m.queueStructured(withoutTopic); }},
        {"a field of another type", [&](ScriptedModel& m) { m.queueStructured(numberedQuery); }},
        {"a guardrail refusal", [](ScriptedModel& m) { m.queueError(GenerationError::Kind::guardrailViolation); }},
        {"an overflow", [](ScriptedModel& m) { m.queueError(GenerationError::Kind::exceededContextWindowSize); }},
        {"no model", [](ScriptedModel& m) {
             m.setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
         }},
    };
    for (const Case& c : cases) {
        // A new model for each case, so that a reply left in the queue or a changed availability
        // cannot decide the next one.
        model = ScriptedModel::install();
        c.script(*model);
        EXPECT_EQ(decide(QStringLiteral("Was kostet Brot?")), std::nullopt) << c.what;
    }
}
