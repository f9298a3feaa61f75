/*
 * Runs ContextUpdater::compress and suggestName against a scripted model and checks the returned
 * text, the notes left in the store and the prompt sent. The fixture supplies the store and the
 * model double, and a reply or error has to be queued before the task that uses it starts.
 * compress takes a window's id and replaces the notes only when the reply is grounded in them,
 * loses nothing and costs fewer tokens; otherwise they stay as they were.
 */
#include "UpdaterTesting.h"
#include "memory/ContextUpdater.h"

using namespace UpdaterTesting;

namespace {
class Condensing : public UpdaterTest {
protected:
    // Waits for the coroutine to end, so a test can look at the store straight after the call.
    QString compress(const ContextWindow& target) { return TestTasks::wait(ContextUpdater::compress(target.id)); }
};
}

TEST_F(Condensing, TwoNotesOfOneFactBecomeOneLineWithItsCount) {
    const ContextWindow familie = window("Familie", 500);
    // The counts are set by hand and add up to the 20 in the message, whatever the texts would
    // really measure.
    store.replaceAllNotes(familie, {{"Der Nutzer heißt Wenka.", 10}, {"Der Nutzer heißt Wenka", 10}});
    const QString line = "Der Nutzer heißt Wenka.";
    // The dash and the line break belong to the form of the reply; the stored note must be the
    // bare sentence.
    model->queueReply("- " + line + "\n");

    EXPECT_EQ(compress(familie), QString("»Familie« verdichtet: 20 → %1 Tokens, 2 → 1 Notizen.").arg(tokensOf(line)));

    const QList<MemoryEntry> notes = store.notes(familie);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].text, line);
    EXPECT_EQ(notes[0].automatic, true);
    EXPECT_EQ(notes[0].tokens, tokensOf(line));
    const ScriptedCall call = model->calls().value(0);
    EXPECT_EQ(call.instructions,
              "Du kürzt Notizen, ohne Fakten zu verlieren oder zu erfinden. Alle Namen und Zahlen bleiben erhalten.");
    // The notes go in one per line and in stored order, with the near-duplicate left for the model
    // to merge.
    EXPECT_EQ(call.prompt, "Fasse diese Notizen zu möglichst wenigen kurzen Sätzen zusammen. Doppeltes nur einmal. "
                           "Jede Angabe in einer eigenen Zeile:\nDer Nutzer heißt Wenka.\nDer Nutzer heißt Wenka");
    // Greedy decoding takes the likeliest token at each step, so no random draw enters a task that
    // must not invent facts.
    EXPECT_TRUE(call.options.greedy);
}

// The limit is strict: for a line of n tokens, notes of n + 1 are replaced, while n and n - 1
// leave them alone.
TEST_F(Condensing, OnlyAResultSmallerInTokensReplacesTheNotes) {
    const QString line = "Der Nutzer mag Tee, der aus Lund kommt.";  // grounded in the notes below
    const struct {
        int before;
        const char* expected;
    } cases[] = {
        {tokensOf(line) + 1, "»Arbeit« verdichtet: %1 → %2 Tokens, 2 → 1 Notizen."},
        {tokensOf(line), "»Arbeit«: schon kompakt (%1 Tokens), nichts geändert."},
        {tokensOf(line) - 1, "»Arbeit«: schon kompakt (%1 Tokens), nichts geändert."},
    };
    for (const auto& c : cases) {
        const ContextWindow arbeit = window("Arbeit", 500);
        // The halves add up to the total for odd numbers too: 13 becomes 6 and 7.
        const QList<std::pair<QString, int>> notes{{"Der Nutzer mag Tee.", c.before / 2},
                                                   {"Tee kommt aus Lund.", c.before - c.before / 2}};
        store.replaceAllNotes(arbeit, notes);
        const QList<MemoryEntry> old = store.notes(arbeit);
        model->queueReply(line);

        const QString result = compress(arbeit);

        const bool replaced = tokensOf(line) < c.before;
        // The compact message has one placeholder, and a second arg on it would make Qt warn about
        // a missing marker.
        EXPECT_EQ(result, replaced ? QString::fromUtf8(c.expected).arg(c.before).arg(tokensOf(line))
                                   : QString::fromUtf8(c.expected).arg(c.before));
        EXPECT_EQ(store.notes(arbeit) == old, !replaced) << c.before;
        store.deleteWindow(arbeit);
    }
}

TEST_F(Condensing, NothingChangesWithoutAUsableGroundedLineOrWhenTheModelFails) {
    const ContextWindow arbeit = window("Arbeit", 500, {"Projekt Kora läuft.", "Anna leitet Kora."});
    const QList<MemoryEntry> old = store.notes(arbeit);

    // No note mentions 2019 or Berit, and KEINE states no fact, so none of the three lines is left
    // to store.
    model->queueReply("Projekt Kora läuft seit 2019.\nAnna und Berit leiten Kora.\nKEINE");
    EXPECT_EQ(compress(arbeit), "»Arbeit«: Verdichten hat nichts Brauchbares ergeben, nichts geändert.");

    model->queueError(GenerationError::Kind::exceededContextWindowSize);
    EXPECT_EQ(compress(arbeit), "»Arbeit«: Verdichten fehlgeschlagen (exceededContextWindowSize: scripted).");
    EXPECT_EQ(store.notes(arbeit), old);
}

// The first two replies are true but incomplete. The third keeps the names and numbers and is
// refused for answering German notes in English.
TEST_F(Condensing, AReplyThatDropsNamesAndNumbersOrChangesTheLanguageChangesNothing) {
    const QStringList family{"Die Tochter des Nutzers heißt Ylvena.", "Der Sohn des Nutzers heißt Tomas.",
                             "Ylvena hat am 4. März Geburtstag.", "Tomas ist 12 Jahre alt.",
                             "Die Frau des Nutzers heißt Berit.", "Berit arbeitet in Lund."};
    const char* replies[] = {
        "Die Tochter des Nutzers heißt Ylvena.",
        "Die Tochter des Nutzers heißt Ylvena, der Sohn Tomas.",
        "The user's daughter Ylvena has her birthday on 4. März, his son Tomas is 12, his wife Berit works in Lund.",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        const ContextWindow familie = window("Familie", 500, family);
        const QList<MemoryEntry> old = store.notes(familie);
        model->queueReply(QString::fromUtf8(reply));

        EXPECT_EQ(compress(familie), "»Familie«: Verdichten hätte Angaben verloren, nichts geändert.");
        EXPECT_EQ(store.notes(familie), old);
        store.deleteWindow(familie);
    }
}

// Both cases end before the model is asked, which is why no reply is queued. An unknown id gives
// an empty text and no message.
TEST_F(Condensing, OneNoteIsTooLittleAndAnUnknownWindowGivesNothing) {
    const ContextWindow arbeit = window("Arbeit", 500, {"Projekt Kora läuft."});

    EXPECT_EQ(compress(arbeit), "»Arbeit«: zu wenig zum Verdichten.");
    EXPECT_EQ(TestTasks::wait(ContextUpdater::compress(QUuid::createUuid())), QString());
    EXPECT_TRUE(model->calls().isEmpty());
}

TEST_F(Condensing, AWindowDeletedWhileTheModelWorksGetsNoNotesBack) {
    const ContextWindow arbeit = window("Arbeit", 500, {"Projekt Kora läuft.", "Projekt Kora läuft gut."});
    model->queueReply("Projekt Kora läuft gut.");

    // The task is started and kept, not waited for, so the deletion comes before its result is
    // collected.
    QCoro::Task<QString> condensing = ContextUpdater::compress(arbeit.id);
    store.deleteWindow(arbeit);

    EXPECT_EQ(TestTasks::wait(std::move(condensing)), QString());
    for (const MemoryEntry& entry : store.entries())
        EXPECT_NE(entry.windowID, arbeit.id);
}

// In the third case the KEINE line and the empty one are skipped, and the next, stripped of star,
// quotes and colon, gives Umzug. The long title is cut after 40 characters, in the middle of a
// word.
TEST_F(Condensing, ASuggestedNameIsTheFirstUsableLineCleanedAndCut) {
    const struct {
        const char* reply;
        // No value means that no line was usable: a reply of mere closing punctuation cleans down
        // to nothing, while an ellipsis survives as a name.
        std::optional<QString> name;
    } cases[] = {
        {"„Reise nach Lund“", "Reise nach Lund"},
        {"- \"Kochen mit Anna\".", "Kochen mit Anna"},
        {"KEINE Ahnung\n\n* 'Umzug': *\nZweiter Titel", "Umzug"},
        {"Titel: Urlaub!", "Titel: Urlaub"},
        {"Eine sehr lange Überschrift für ein kurzes Gespräch über Katzen", "Eine sehr lange Überschrift für ein kurz"},
        {"\"…\"", "…"},
        {"\".!:\"", std::nullopt},
        {"KEINE", std::nullopt},
    };
    for (const auto& c : cases) {
        model->queueReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(TestTasks::wait(ContextUpdater::suggestName("Hallo")), c.name) << c.reply;
    }
    model->queueError(GenerationError::Kind::refusal);
    EXPECT_EQ(TestTasks::wait(ContextUpdater::suggestName("Hallo")), std::nullopt);
}

TEST_F(Condensing, TheNamingCallIsGermanAndSeesNineHundredCharacters) {
    // 21 characters repeated 60 times make 1260, so the cut at 900 shows; it falls inside the 43rd
    // sentence.
    const QString conversation = QString("Wir reden über Lund. ").repeated(60);
    model->queueReply("Lund");

    TestTasks::wait(ContextUpdater::suggestName(conversation));

    const ScriptedCall call = model->calls().value(0);
    EXPECT_EQ(call.instructions, "Du vergibst kurze, aussagekräftige Titel für Gespräche auf Deutsch.");
    EXPECT_EQ(call.prompt, "Gib diesem Gespräch einen Titel mit 2 bis 4 Wörtern. Antworte nur mit dem Titel, ohne "
                           "Anführungszeichen und ohne Satzzeichen am Ende.\n\nGespräch:\n" + conversation.left(900));
    EXPECT_EQ(call.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
}
