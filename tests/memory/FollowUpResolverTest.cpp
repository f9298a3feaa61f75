/*
 * Checks how a short chat message that leans on the previous exchange is recognised and turned
 * into a question that stands alone. The first tests call the steps of ContextResolver one by one:
 * judging the message, cleaning the previous answer, splitting text into words and checking a
 * proposed rewrite. The Resolving tests then run resolve() as a whole against a scripted model,
 * whose replies are queued before the call and whose received prompt is read back afterwards. A
 * rewrite that fails a check, like an error of the model, gives an empty optional.
 */
#include "memory/ContextResolver.h"
#include "platform/lm/ScriptedModel.h"
#include "support/JudgedCases.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QJsonObject>

// A connector counts only as a whole word at the start: "Und in Italien?" needs the context, while
// "Undine" and "Anderson" do not. Length limits it too, since "und" with seven more words still
// counts and with eight it no longer does.
TEST(FollowUps, ShortMessagesWithAConnectorPronounOrBareQuestionNeedTheContext) {
    // Punctuation and line breaks matter: "Öffnungszeiten" needs the context only with its
    // question mark, and "und" followed by a line break does not count. "Was kostet?" lacks its
    // object and needs the context, while "Was kostet das?" does not.
    const JudgedCase cases[] = {
        {"Und in Italien?", true},
        {"und", true},
        {"And tomorrow", true},
        {"och i Malmö", true},
        {"What about Paris", true},
        {"hur är det med Oslo", true},
        {"Wie sieht es mit Montag aus", true},
        {"Wann ist er gestorben", true},
        {"Where was he born", true},
        {"Hur gammal är hon", true},
        {"Warum dort", true},
        {"Öffnungszeiten?", true},
        {"Was kostet?", true},
        {"Öffnungszeiten", false},
        {"Was kostet das?", false},
        {"Undine ist ein Name", false},
        {"Anderson shelter", false},
        {"", false},
        {"  ?  ", false},
        {"und eins zwei drei vier fünf sechs sieben acht", false},
        {"und eins zwei drei vier fünf sechs sieben", true},
        {"und\nin Italien?", false},
        {"Wie spät ist es in Tokio gerade", false},
    };
    expectJudged(ContextResolver::needsContext, cases);
}

TEST(FollowUps, LinkTargetsAndBoldMarkersLeaveThePreviousAnswer) {
    // A link target ends at its first closing parenthesis. The first target has a pair of its own,
    // so its last parenthesis stays and happens to close the outer one; the final parenthesis of
    // the text is then left over after "[mehr]".
    EXPECT_EQ(ContextResolver::cleanedAnswer("**Brot** kostet 3 € ([Quelle](https://example.org/a(b)) und [mehr](x))."),
              "Brot kostet 3 € ([Quelle]) und [mehr]).");
}

TEST(FollowUps, WordsAreFoldedLetterRunsOfMoreThanThreeLetters) {
    // "Wie", "ist" and "in" are too short and 2025 has no letters. Folding lowers the case and
    // turns ö into o and ß into ss, so spellings with and without accents compare as equal.
    EXPECT_EQ(ContextResolver::words("Wie teuer ist Brot in Malmö 2025? Straße"),
              QStringList({"teuer", "brot", "malmo", "strasse"}));
}

namespace {
// Holds plain pointers, so text that is not a literal must outlive the table.
struct RewriteCase {
    const char* why;
    const char* rewrite;
    const char* message;
    const char* previousQuestion;
    const char* previousAnswer;
    Lang lang;
    bool accepted;
};

std::string describe(const RewriteCase& c) {
    return std::string(c.why) + ": " + c.rewrite;
}

// The padding repeats words that the message or the previous question already has, so only the
// length can decide these cases.
QString exactly250() {
    // 29 + 40 × 5 + 7 × 3 characters; " in" is too short to count as a word.
    return "Wie teuer ist Brot in Italien" + QString(" Brot").repeated(40) + QString(" in").repeated(7);
}
}

TEST(FollowUps, ARewriteIsAcceptedOnlyWhenItPassesEveryCheck) {
    // Named variables because the table keeps their constData() pointers; a temporary would be
    // gone before the loop reads it.
    const QByteArray longest = exactly250().toUtf8();
    const QByteArray tooLong = (exactly250() + "?").toUtf8();
    // New words in a rewrite need support from the conversation, and the share without it decides.
    // One of two (Ingenieur, but not Edison) is rejected, one of three (berühmte) is accepted, and
    // two of five (berühmte, amerikanische) are rejected, so the limit lies between a third and
    // two fifths. Words of the message must also survive: losing "Butter" rejects the rewrite,
    // while losing "Also" does not, and "Nebel" counts as kept inside "Nebelwarnungen".
    const RewriteCase cases[] = {
        {"the bread example", "  Wie teuer ist Brot in Italien?\n", "Und in Italien?", "Wie teuer ist Brot in Polen?",
         "Etwa 3 Euro.", Lang::de, true},
        {"250 characters", longest.constData(), "Und in Italien?", "Wie teuer ist Brot in Polen?", "", Lang::de, true},
        {"251 characters", tooLong.constData(), "Und in Italien?", "Wie teuer ist Brot in Polen?", "", Lang::de, false},
        {"empty", " \n", "Und in Italien?", "Wie teuer ist Brot in Polen?", "", Lang::de, false},
        {"unchanged but for case", "und in italien?", "Und in Italien?", "Wie teuer ist Brot in Polen?", "",
         Lang::de, false},
        {"unchanged but for accents", "Und in Malmo?", "Und in Malmö?", "Wie teuer ist Brot in Polen?", "", Lang::de,
         false},
        {"an explanation in parentheses", "Wie teuer ist Brot in Italien (Preis)?", "Und in Italien?",
         "Wie teuer ist Brot in Polen?", "", Lang::de, false},
        {"an arrow from the examples", "→ Wie teuer ist Brot in Italien?", "Und in Italien?",
         "Wie teuer ist Brot in Polen?", "", Lang::de, false},
        {"another language", "Wie teuer ist Brot in Italy?", "And Italy?", "Wie teuer ist Brot in Polen?", "",
         Lang::en, false},
        {"the message's language", "How expensive is bread in Italy?", "And Italy?",
         "How expensive is bread in Poland?", "", Lang::en, true},
        {"too short to tell the language", "Tom?", "Und er?", "Wer ist Tom?", "", Lang::sv, true},
        {"a dropped word", "Wie teuer ist Brot in Italien?", "Und was kostet Butter?", "Wie teuer ist Brot in Polen?",
         "", Lang::de, false},
        {"a dropped filler word", "Wie teuer ist Brot in Italien?", "Also in Italien?",
         "Wie teuer ist Brot in Polen?", "", Lang::de, true},
        {"a word kept inside a compound", "Gibt es am Montag Nebelwarnungen?", "Und Nebel?",
         "Regnet es am Montag?", "", Lang::de, true},
        {"one of two new words unsupported", "Wann ist der Ingenieur Edison gestorben?", "Wann ist er gestorben?",
         "Wer hat die Glühbirne erfunden?", "Thomas Edison erfand sie 1879.", Lang::de, false},
        {"both new words found in the answer", "Wann ist der Ingenieur Edison gestorben?", "Wann ist er gestorben?",
         "Wer hat die Glühbirne erfunden?", "Der Ingenieur Thomas Edison erfand sie.", Lang::de, true},
        {"one of three new words unsupported", "Wann ist der berühmte Erfinder Edison gestorben?",
         "Wann ist er gestorben?", "Wer hat die Glühbirne erfunden?", "Thomas Edison war ein Erfinder.", Lang::de,
         true},
        {"two of five new words unsupported", "Wann ist der berühmte amerikanische Erfinder Thomas Edison gestorben?",
         "Wann ist er gestorben?", "Wer hat die Glühbirne erfunden?", "Thomas Edison war ein Erfinder.", Lang::de,
         false},
        {"common words need no support", "Wird es morgen auch windig in Lund?", "Und in Lund?",
         "Regnet es heute in Malmö?", "", Lang::de, true},
    };
    for (const RewriteCase& c : cases) {
        const auto result = ContextResolver::checkedRewrite(QString::fromUtf8(c.rewrite), QString::fromUtf8(c.message),
                                                            QString::fromUtf8(c.previousQuestion),
                                                            QString::fromUtf8(c.previousAnswer), c.lang);
        // Not fatal, so one wrong case does not hide the ones after it.
        EXPECT_EQ(result.has_value(), c.accepted) << describe(c);
        if (result) {
            // An accepted rewrite is trimmed and otherwise left alone: the first case loses its
            // leading spaces and its line break, nothing else.
            EXPECT_EQ(*result, QString::fromUtf8(c.rewrite).trimmed()) << describe(c);
        }
    }
}

namespace {
class Resolving : public ::testing::Test {
protected:
    // Previous question and language are fixed, so a test varies only the message and the previous
    // answer. The call is asynchronous, and the wait turns it into a plain return value.
    std::optional<QString> resolve(const QString& message, const QString& previousAnswer = "Etwa 3 Euro.") {
        return TestTasks::wait(
            ContextResolver::resolve(message, "Wie teuer ist Brot in Polen?", previousAnswer, Lang::de));
    }

    // The fixture is built anew for each test, so the scripted model is installed before the test
    // body runs.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};
}

TEST_F(Resolving, TheModelGetsTheExchangeCutAndCleanedAndItsRewriteIsChecked) {
    // Queued before the call, under the key that the schema asks for.
    model->queueStructured({{"frage", "Wie teuer ist Brot in Italien?"}});
    // Long enough to be cut: cleaned, it has 24 characters before the 700 x, so the prompt takes
    // those 24 and 576 of the x.
    const QString answer = "**Etwa** 3 Euro ([Quelle](https://example.org)). " + QString("x").repeated(700);

    EXPECT_EQ(resolve("Und in Italien?", answer), "Wie teuer ist Brot in Italien?");

    // Exactly one call, so an accepted rewrite costs no second request. The check is fatal because
    // the next line reads the first element.
    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls()[0];
    const QString cleaned = ContextResolver::cleanedAnswer(answer);
    // Cleaning comes before the cut to 600 characters. The other way round, the link target would
    // use up part of that room.
    EXPECT_EQ(call.prompt, "Sprache: Deutsch\nVorige Frage: Wie teuer ist Brot in Polen?\nVorige Antwort: "
                               + cleaned.left(600) + "\nNeue Nachricht: Und in Italien?");
    EXPECT_TRUE(cleaned.startsWith("Etwa 3 Euro ([Quelle]). "));
    EXPECT_TRUE(call.instructions.startsWith("Du schreibst Nachfragen aus einem Chat so um,"));
    EXPECT_TRUE(call.instructions.contains("wie \"Und …?\" übernimmst"));
    EXPECT_TRUE(call.instructions.contains(
        "\n\nBeispiele:\nVorige Frage: Wer hat die Glühbirne erfunden? Neue Nachricht: Wann ist er gestorben? → "));
    // The language of the rewrite is named at the very end, after the examples, which are not all
    // in German.
    EXPECT_TRUE(call.instructions.endsWith("born?\n\nDie umgeschriebene Nachricht ist auf Deutsch."));
    EXPECT_EQ(call.schema, ContextResolver::resolvedSchema());
    EXPECT_TRUE(call.includeSchemaInPrompt);
    EXPECT_FALSE(call.options.greedy);
    EXPECT_EQ(call.options.maximumResponseTokens, ContextResolver::maxRecordTokens);
    EXPECT_EQ(call.model, SystemLanguageModel::defaultModel());
    // The schema goes into the prompt, so this description is text the model reads and a change of
    // wording changes the request.
    EXPECT_EQ(ContextResolver::resolvedSchema()["properties"].toObject()["frage"].toObject()["description"].toString(),
              "Die neue Nachricht als vollständige, eigenständige Frage oder Bitte");
}

TEST_F(Resolving, AnyFailureOrRejectedRewriteGivesNothing) {
    // An error of the model must come back as an empty result and not reach the caller as an
    // exception.
    model->queueError(GenerationError::Kind::guardrailViolation);
    EXPECT_EQ(resolve("Und in Italien?"), std::nullopt);

    model->queueStructured({{"frage", "Und in Italien?"}});
    EXPECT_EQ(resolve("Und in Italien?"), std::nullopt) << "returned unchanged";

    // The parentheses alone cause the rejection, as the same question without them is accepted in
    // the test above.
    model->queueStructured({{"frage", "Wie teuer ist Brot in Italien (ungefähr)?"}});
    EXPECT_EQ(resolve("Und in Italien?"), std::nullopt);

    // Comes last because the model stays unavailable from here on. No reply is queued for this
    // call.
    model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
    EXPECT_EQ(resolve("Und in Italien?"), std::nullopt);
}
