/*
 * Checks what a chat hands to the language model: the instruction text, the tool list, the model
 * itself and the lifetime of the session that holds them. The expected instructions are put
 * together from fixed pieces in the order user text, date, rules about the user, memory, summary
 * and tool rules, and compared character by character. A scripted model records its calls, so the
 * later tests can compare a refused attempt with its retry. A session keeps the instructions it
 * was made with, which is why the tests drop it or reset the chat before they expect a change.
 */
#include "support/ChatFixture.h"

#include "engine/AppSettings.h"
#include "support/TestTasks.h"

namespace {
// The fixed instruction pieces, as the assistant's rules give them.
const QString todayIs = QStringLiteral(" Heute ist ");
// Begins with the full stop that closes the date, so it must follow the date directly. The pieces
// carry their own spacing, and a change to one shifts the whole text.
const QString datesOnlyWhenAsked = QStringLiteral(". Nenne Datum und Wochentage nur, wenn danach gefragt wird. Für morgen, gestern und Ähnliches nutze das Tool aktuellesDatum.");
const QString aboutTheUser = QStringLiteral(" Fragen über den Nutzer selbst (wer er ist, was du über ihn weißt) beantwortest du nur aus dem Kontext und dem Gespräch, ohne Tools. Steht dort nichts, sage das.");
const QString noOffers = QStringLiteral(" Biete nichts an, was du nicht sofort selbst tust, und kündige keine Suche an. Nenne keine Werkzeuge im Text. Erfinde keine Orte, Veranstaltungen oder Wetterwerte.");
// Ends in a space, after which the summary comes as it is, without a heading or quotes of its own.
const QString summaryHead = QStringLiteral("Bisheriger Gesprächsverlauf (Zusammenfassung): ");
// Has no leading space, unlike the wiki and web rules, because memory or summary may stand before
// it and bring their own.
const QString memoryAndCalculator = QStringLiteral("Bei Fragen zu früheren Gesprächen nutze das Tool gedaechtnis. Rechne nie selbst, sondern nutze für jede Rechnung das Tool rechner und übernimm dessen Ergebnis. Rechne nur mit Zahlen, die in der Frage oder in einem Tool-Ergebnis stehen.");
const QString wikiRule = QStringLiteral(" Für Fakten, Personen und Begriffe nutze das Tool wikipediaSuche und stütze dich nur auf dessen Ergebnis. Steht eine gesuchte Zahl oder Angabe nicht im Tool-Ergebnis, sage ausdrücklich, dass du sie nicht gefunden hast. Erfinde niemals Zahlen.");
const QString webRule = QStringLiteral(" Für Aktuelles, Nachrichten, Preise, Öffnungszeiten und Dinge, die nicht in Wikipedia stehen, nutze das Tool websuche und nenne die Quelle. Stütze dich nur auf dessen Ergebnis.");
// The fixture's clock written out as the instructions show it, with the German names of day and
// month.
const QString mondayText = QStringLiteral("Montag, 3. März 2025");

// The order counts, as the tests compare lists and not sets. Cutting works because the optional
// tools come last: the first five remain without wiki and web, the first six with wiki alone.
const QStringList allTools{"aktuellesDatum", "wetter", "gedaechtnis", "rechner", "tabelle", "wikipediaSuche", "websuche"};

class ChatSessionTest : public ChatFixture {
protected:
    AppSettings& settings = AppSettings::shared();

    // Gives the text of the session already open, if there is one, and builds one otherwise.
    // Settings changed after the first call do not show up here.
    QString instructions() { return chat.makeSession()->transcript().instructions(); }
};
}

TEST_F(ChatSessionTest, TheFixedPiecesHaveTheirExactLengths) {
    // Lengths are UTF-8 bytes, not characters. The heading of the summary has 47 characters and
    // one umlaut of two bytes, hence 48. An accidental edit to a piece shows up here, even where
    // the tests below build both sides from it.
    const QList<std::pair<QString, int>> pieces{
        {todayIs, 11},     {datesOnlyWhenAsked, 126},  {aboutTheUser, 165}, {noOffers, 164},
        {summaryHead, 48}, {memoryAndCalculator, 239}, {wikiRule, 245},     {webRule, 179}};
    for (const auto& [piece, bytes] : pieces)
        EXPECT_EQ(piece.toUtf8().size(), bytes) << piece.toStdString();
}

TEST_F(ChatSessionTest, InstructionsForEachCombinationOfSettingsMemoryAndSummary) {
    struct Case {
        const char* what;
        QString userInstructions;
        bool useTools, useWiki, useWeb;
        QStringList coreNotes;
        // No value leaves the part out. A value that is present but empty still brings the
        // heading, followed by a single space.
        std::optional<QString> summary;
        QString expected;
        QStringList tools;
    };
    // A note is stored without a full stop; the full stop and the space after it are added when
    // the text is built.
    const QString core = QStringLiteral("Grundwissen über den Nutzer (gilt immer): Der Nutzer heißt Mika. ");
    // Two entries are easy to misread. With tools off the list is empty, yet the wiki and web
    // rules stay in the text, because those depend on their own switches. In the wiki entry the
    // user's text keeps its leading spaces and its line break, so nothing is trimmed before the
    // date follows.
    const Case cases[] = {
        {"everything on", "Sei knapp.", true, true, true, {}, std::nullopt,
         "Sei knapp." + todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + memoryAndCalculator + wikiRule + webRule, allTools},
        {"tools off", "Sei knapp.", false, true, true, {}, std::nullopt,
         "Sei knapp." + todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + memoryAndCalculator + wikiRule + webRule, {}},
        {"empty user instructions", "", true, false, false, {}, std::nullopt,
         todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + memoryAndCalculator, allTools.mid(0, 5)},
        {"memory notes", "", true, false, false, {"Der Nutzer heißt Mika"}, std::nullopt,
         todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + core + memoryAndCalculator, allTools.mid(0, 5)},
        {"a summary", "", true, false, false, {}, QStringLiteral("Es ging um Malmö."),
         todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + summaryHead + "Es ging um Malmö. " + memoryAndCalculator, allTools.mid(0, 5)},
        {"an empty summary", "", true, false, false, {}, QString(),
         todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + summaryHead + " " + memoryAndCalculator, allTools.mid(0, 5)},
        {"wiki on, web off", "  Du bist Velmora.\n", true, true, false, {}, std::nullopt,
         "  Du bist Velmora.\n" + todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + memoryAndCalculator + wikiRule, allTools.mid(0, 6)},
        {"web on, wiki off", "", true, false, true, {}, std::nullopt,
         todayIs + mondayText + datesOnlyWhenAsked + aboutTheUser + noOffers + " " + memoryAndCalculator + webRule,
         {"aktuellesDatum", "wetter", "gedaechtnis", "rechner", "tabelle", "websuche"}},
    };
    for (const Case& c : cases) {
        // Drops the session of the previous case; otherwise makeSession would return it with the
        // old text and tools.
        chat.reset();
        settings.setInstructions(c.userInstructions);
        settings.setUseTools(c.useTools);
        settings.setUseWiki(c.useWiki);
        settings.setUseWeb(c.useWeb);
        const ContextWindow coreWindow = coreWithNotes(c.coreNotes);
        // Set after the reset, which would clear it, and before makeSession, which reads it.
        chat.setConversationSummary(c.summary);

        const auto session = chat.makeSession();

        EXPECT_EQ(session->transcript().instructions(), c.expected) << c.what;
        EXPECT_EQ(toolNames(session->tools()), c.tools) << c.what;
        EXPECT_EQ(toolNames(chat.currentTools()), c.tools) << c.what;
        // A reset does not touch the store, so the notes have to be removed here or they would
        // appear in the next case.
        store.clearNotes(coreWindow);
    }
}

TEST_F(ChatSessionTest, NoMemoryAndNoSummaryLeaveOneSpaceBetweenTheRules) {
    // Spans the seam between two pieces: a doubled or a missing space breaks the match.
    EXPECT_TRUE(instructions().contains(QStringLiteral("Wetterwerte. Bei Fragen zu")));
}

TEST_F(ChatSessionTest, TheChatsOwnWindowsJoinTheCoreKnowledge) {
    coreWithNotes({QStringLiteral("Der Nutzer heißt Mika")});
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000, {QStringLiteral("Flug am Freitag")});
    window(QStringLiteral("Arbeit"), 500, {QStringLiteral("Projekt Nordlicht")});
    chat.setContextIDs({trip.id});

    // The match runs without a gap from the last fixed rule to the first tool rule. It fixes the
    // order, core knowledge before the chat's own window, and leaves no room for the note of the
    // window that was not chosen.
    EXPECT_TRUE(instructions().contains(
        QStringLiteral("Wetterwerte. Grundwissen über den Nutzer (gilt immer): Der Nutzer heißt Mika. "
                       "Kontext »Reise«: Flug am Freitag. Bei Fragen zu")));
}

TEST_F(ChatSessionTest, TodayIsTakenInTheClocksTimeZone) {
    // Half past eleven on Sunday evening in UTC. In March 2025 London is on UTC and still has
    // Sunday the 2nd, while Berlin is an hour ahead at 00:30 on Monday the 3rd.
    const QDateTime lateSunday = QDateTime(QDate(2025, 3, 2), QTime(23, 30), QTimeZone::utc());
    // The chat takes its clock as a function, and the date must be read in the zone that clock
    // returns, without a detour through UTC or the computer's own zone.
    ChatModel inBerlin([&] { return lateSunday.toTimeZone(QTimeZone("Europe/Berlin")); }, &ChatFixture::standInTool);
    ChatModel inLondon([&] { return lateSunday.toTimeZone(QTimeZone("Europe/London")); }, &ChatFixture::standInTool);

    EXPECT_TRUE(inBerlin.makeSession()->transcript().instructions().contains(todayIs + "Montag, 3. März 2025" + datesOnlyWhenAsked));
    EXPECT_TRUE(inLondon.makeSession()->transcript().instructions().contains(todayIs + "Sonntag, 2. März 2025" + datesOnlyWhenAsked));
}

TEST_F(ChatSessionTest, TheProductsToolsKeepTheirPlaceInTheList) {
    ChatModel product([] { return monday(); }, ChatTools::make);

    const QStringList names = toolNames(product.makeSession()->tools());

    // The tools built so far, in the order of the full list.
    EXPECT_EQ(names, (QStringList{"aktuellesDatum", "wetter", "gedaechtnis", "rechner", "tabelle", "wikipediaSuche", "websuche"}));
}

TEST_F(ChatSessionTest, TheToolsWriteIntoTheChatsResearchLog) {
    ChatModel product([] { return monday(); }, ChatTools::make);
    product.setMessages({question("Worüber haben wir gestern gesprochen?"), answer("", true)});
    // The script runs in order: the model's first step asks for the memory tool, the next gives
    // the answer. Both must be queued before the answer is streamed.
    model->queueToolCall(QStringLiteral("gedaechtnis"), {{"stichwort", "Malmö"}, {"zeitraum", "gestern"}});
    model->queueReply(QStringLiteral("Über Malmö."));

    TestTasks::wait(product.streamAnswer(QStringLiteral("Worüber?"), product.messages().last().id(), false));

    // The entry puts the period before the keyword, the reverse of the order in which the
    // arguments were given. It must land in the log of the chat that owns the tool.
    EXPECT_EQ(product.log().entries(), QStringList{"Archiv: gestern / Malmö"});
    EXPECT_EQ(product.messages().last().text, QStringLiteral("Über Malmö."));
}

TEST_F(ChatSessionTest, TheSessionIsKeptUntilDropped) {
    const auto first = chat.makeSession();
    // Neither this setting nor the new summary may reach into a session that is already open.
    settings.setUseWeb(false);
    chat.setConversationSummary(QStringLiteral("Neu."));

    EXPECT_EQ(chat.makeSession(), first);
    EXPECT_EQ(chat.session(), first);

    // Dropping the session is what lets both changes in: the next one lacks the web rule and
    // carries the summary.
    chat.setSession(nullptr);
    const auto fresh = chat.makeSession();
    EXPECT_NE(fresh, first);
    EXPECT_FALSE(fresh->transcript().instructions().contains(webRule));
    EXPECT_TRUE(fresh->transcript().instructions().contains(summaryHead + "Neu. "));
}

TEST_F(ChatSessionTest, AfterAGuardrailRefusalSessionsUseThePermissiveModelUntilReset) {
    chat.setMessages({question("Frage"), answer("", true)});
    const QUuid answerID = chat.messages().at(1).id();
    // One outcome for each attempt, in this order: the first call is refused, the second gets the
    // reply.
    model->queueError(GenerationError::Kind::guardrailViolation);
    model->queueReply(QStringLiteral("Zweiter Versuch."));

    try {
        TestTasks::wait(chat.streamAnswer(QStringLiteral("Frage"), answerID, false));
        // Leaves the test at once, so the retry below never runs on a session that was not
        // refused.
        FAIL() << "no refusal";
    } catch (const GenerationError& error) {
        ASSERT_TRUE(ChatModel::isGuardrail(error));
    }
    // Must come between the two attempts, since the second is to run on the permissive model with
    // the same prompt.
    chat.switchToRelaxedModel();
    TestTasks::wait(chat.streamAnswer(QStringLiteral("Frage"), answerID, false));

    const ScriptedCall refused = model->calls().at(0);
    const ScriptedCall retried = model->calls().at(1);
    EXPECT_EQ(refused.model, SystemLanguageModel::defaultModel());
    EXPECT_EQ(retried.model, ChatModel::relaxedModel());
    EXPECT_EQ(retried.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    // The retry changes the model and nothing else: same rules, same tools.
    EXPECT_EQ(retried.instructions, refused.instructions);
    EXPECT_EQ(retried.toolNames, refused.toolNames);
    // Both the chat's sessions keep their cache before any side job's.
    EXPECT_EQ(refused.cachePriority, CachePriority::conversation);
    EXPECT_EQ(retried.cachePriority, CachePriority::conversation);
    // The refused prompt is asked once more, not twice.
    EXPECT_EQ(retried.transcript.entries.size(), 2);
    EXPECT_EQ(chat.messages().at(1).text, QStringLiteral("Zweiter Versuch."));

    // Shows that the switch belongs to the chat and not to the session: newly built sessions use
    // the permissive model too, the one for files included.
    chat.setSession(nullptr);
    EXPECT_EQ(chat.makeSession()->model(), ChatModel::relaxedModel());
    EXPECT_EQ(chat.makeFileSession()->model(), ChatModel::relaxedModel());

    // A new conversation starts on the default model again; the refusal of an earlier one does not
    // follow it.
    chat.reset();
    EXPECT_FALSE(chat.relaxed());
    EXPECT_EQ(chat.makeSession()->model(), SystemLanguageModel::defaultModel());
    EXPECT_EQ(chat.makeFileSession()->model(), SystemLanguageModel::defaultModel());
}

TEST_F(ChatSessionTest, TheFileSessionMovesToThePermissiveModelWithItsTranscript) {
    // A table with two columns and no rows is enough to give the file session something to work
    // on.
    chat.setFileAtts({ChatAttachment{.name = "a.csv", .kind = ChatAttachment::Kind::table, .table = CSVTable{{"a", "b"}, {}}}});
    model->queueReply(QStringLiteral("Die Tabelle hat zwei Spalten."));
    chat.setMessages({question("Spalten?"), answer("", true)});
    // The last argument sends the question to the file session, while the tests above pass false
    // and use the chat's own.
    TestTasks::wait(chat.streamAnswer(QStringLiteral("Spalten?"), chat.messages().at(1).id(), true));
    // Kept for comparison, because the switch replaces the session by another object.
    const auto before = chat.fileSession();
    EXPECT_EQ(model->calls().last().cachePriority, CachePriority::conversation);

    chat.switchToRelaxedModel();

    EXPECT_NE(chat.fileSession(), before);
    EXPECT_EQ(chat.fileSession()->model(), ChatModel::relaxedModel());
    // A session's model is not changed in place, so the transcript has to be carried over; without
    // it the new model would not know the question about the table or its answer.
    EXPECT_EQ(chat.fileSession()->transcript(), before->transcript());
    EXPECT_EQ(chat.fileSession()->cachePriority(), CachePriority::conversation);
    // The file session carries just the table tool, and the switch must not widen it to the chat's
    // full list.
    EXPECT_EQ(toolNames(chat.fileSession()->tools()), QStringList{"tabelle"});
}
