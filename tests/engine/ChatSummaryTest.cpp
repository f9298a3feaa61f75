/*
 * Checks the short summary ChatModel makes of earlier messages. Each test sets up a conversation,
 * queues a reply or an error in the scripted model and compares the returned text or the prompt
 * the model received. The length limits for a line, the history and the result are tested at their
 * edges, as is the fallback built from the conversation itself when the model fails.
 */
#include "support/ChatFixture.h"

#include "support/TestTasks.h"

namespace {
// Ends with a line break because the history follows it directly.
const QString request = QStringLiteral("Fasse den bisherigen Gesprächsverlauf in höchstens 5 kurzen Sätzen zusammen:\n");

class ChatSummaryTest : public ChatFixture {
protected:
    // The number is the index of the working answer; the question just before it is left out as
    // well. With six messages, 5 keeps messages 0 to 3.
    QString summarize(qsizetype excluding) { return TestTasks::wait(chat.summarizeConversation(excluding)); }

    // Three exchanges, the third answer still working.
    void threeExchanges() {
        chat.setMessages({question("Wie heißt die Hauptstadt von Schweden?"), answer("Stockholm."),
                          question("Und von Norwegen?"), answer("Oslo."),
                          question("Und von Finnland?"), answer("", true)});
    }
};
}

TEST_F(ChatSummaryTest, SummarisesTheExchangesBeforeTheCurrentQuestionInAFreshPermissiveSession) {
    threeExchanges();
    model->queueReply(QStringLiteral("Es ging um nordische Hauptstädte."));

    EXPECT_EQ(summarize(5), QStringLiteral("Es ging um nordische Hauptstädte."));

    const ScriptedCall call = model->calls().first();
    EXPECT_EQ(call.prompt, request + "Nutzer: Wie heißt die Hauptstadt von Schweden?\nKI: Stockholm.\n"
                                     "Nutzer: Und von Norwegen?\nKI: Oslo.");
    EXPECT_EQ(call.instructions, QStringLiteral("Du fasst Gespräche knapp zusammen. Behalte Namen, Zahlen, "
                                                "Entscheidungen und Ergebnisse. Erfinde nichts."));
    EXPECT_EQ(call.model, ChatModel::relaxedModel());
    EXPECT_TRUE(call.toolNames.isEmpty());
    EXPECT_FALSE(call.options.greedy);
    // Instructions and one prompt: the chat's own session is not continued.
    EXPECT_EQ(call.transcript.entries.size(), 2);
}

TEST_F(ChatSummaryTest, AnEarlierSummaryOpensThePrompt) {
    threeExchanges();
    chat.setConversationSummary(QString());
    model->queueReply(QStringLiteral("ok"));

    summarize(5);

    // Once a summary has been set, its line comes before the request. In the test above none is
    // set and the prompt starts with the request itself.
    EXPECT_TRUE(model->calls().first().prompt.startsWith("Frühere Zusammenfassung: \n" + request));
}

TEST_F(ChatSummaryTest, LinesKeep300CharactersAndTheHistoryItsLast2500) {
    // The é is character 300, so it must survive the cut and the first b must not. The label
    // "Nutzer: " is not counted.
    const QString longText = QString(299, QLatin1Char('a')) + QStringLiteral("é") + QString(700, QLatin1Char('b'));
    chat.setMessages({question(longText), answer("Gut."), question("Und?"), answer("", true)});
    model->queueReply(QStringLiteral("ok"));
    summarize(3);
    EXPECT_EQ(model->calls().last().prompt, request + "Nutzer: " + longText.left(300) + "\nKI: Gut.");

    QList<ChatMessage> many;
    for (int i = 0; i < 12; ++i)
        many.append(question(QString::number(i % 10).repeated(300)));
    many.append(answer("", true));
    chat.setMessages(many);
    model->queueReply(QStringLiteral("ok"));
    summarize(12);
    const QString history = model->calls().last().prompt.mid(request.size());
    // Eleven lines of 308 characters and ten line breaks make 3398, so the first 898 go. Two whole
    // lines with their breaks take 618 and 280 more come off the third, which leaves 28 of its
    // digits.
    EXPECT_EQ(history.size(), 2500);
    EXPECT_TRUE(history.endsWith("Nutzer: " + QString(300, QLatin1Char('0'))));  // the 11th question
    EXPECT_TRUE(history.startsWith(QString(28, QLatin1Char('2')) + "\nNutzer: 3"));  // cut inside a line
}

TEST_F(ChatSummaryTest, WhenTheModelFailsTheLastFourLinesStandInJoinedBySpaces) {
    threeExchanges();
    // Puts a greeting in front, so six messages are eligible and the fallback has two to drop.
    chat.setMessages(QList<ChatMessage>{question("Hallo"), answer("Hallo!")} + chat.messages());
    model->queueError(GenerationError::Kind::guardrailViolation);

    EXPECT_EQ(summarize(7), QStringLiteral("Nutzer: Wie heißt die Hauptstadt von Schweden? KI: Stockholm. "
                                           "Nutzer: Und von Norwegen? KI: Oslo."));
}

TEST_F(ChatSummaryTest, TheResultIsCutTo700Characters) {
    threeExchanges();
    model->queueReply(QString(800, QLatin1Char('x')));
    EXPECT_EQ(summarize(5), QString(700, QLatin1Char('x')));

    const ChatMessage asked = question(QString(1000, QLatin1Char('q')));
    const ChatMessage answered = answer(QString(1000, QLatin1Char('k')));
    chat.setMessages({asked, answered, asked, answered, question("?"), answer("", true)});
    model->queueError(GenerationError::Kind::assetsUnavailable);
    const QString fallback = summarize(5);
    // The four shortened lines, 308, 304, 308 and 304 characters with three spaces, would make
    // 1227 without the cut.
    EXPECT_EQ(fallback.size(), 700);
    EXPECT_TRUE(fallback.startsWith("Nutzer: " + QString(300, QLatin1Char('q')) + " KI: k"));
}

TEST_F(ChatSummaryTest, NothingBeforeTheQuestionGivesAnEmptyFallback) {
    chat.setMessages({question("Erste Frage"), answer("", true)});
    model->queueError(GenerationError::Kind::exceededContextWindowSize);

    // The model is still asked, with the bare request, and its error does not reach the caller.
    EXPECT_EQ(summarize(1), QString());
    EXPECT_EQ(model->calls().first().prompt, request);
}
