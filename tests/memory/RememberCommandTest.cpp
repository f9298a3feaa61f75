/*
 * Checks the way from a message that asks to remember something to a stored note. rememberContent
 * cuts out the content, rememberTargetsCore decides whether it is meant for the core window, and
 * remember has the model rewrite the content, judges the rewrite and stores a note. The scripted
 * replies are used up in the order they are queued: first the rewrite, then, only if a window has
 * to be created, its name. A test that queues them differently would feed the name to the rewrite.
 */
#include "UpdaterTesting.h"
#include "memory/ContextUpdater.h"
#include "platform/store/DataFolder.h"
#include "support/JudgedCases.h"
#include "support/UiLanguage.h"

#include <QDir>
#include <QFile>

using namespace UpdaterTesting;

TEST(RememberCommands, TheContentFollowsACommandInAnyOfTheThreeLanguages) {
    struct Case {
        const char* message;
        std::optional<QString> content;
    };
    // Besides the command, linking words, a named destination and closing punctuation are cut, but
    // a line break inside the content stays. A command with nothing after it gives nullopt, and so
    // does the single character in "Remember x", while the three letters of "das" are enough.
    const Case cases[] = {
        {"Merk dir, dass meine Tochter Ylvena heißt.", "meine Tochter Ylvena heißt"},
        {"Merk dir das dauerhaft", "das"},
        {"Wichtig: Termin am 5. Mai", "Termin am 5. Mai"},
        {"bitte merke dir im Kontext: Flug LH 123!", "Flug LH 123"},
        {"Schreib dir auf – Zahnarzt am Montag", "Zahnarzt am Montag"},
        {"Notiere fürs Grundwissen, dass ich vegetarisch esse", "ich vegetarisch esse"},
        {"Vergiss nicht Milch zu kaufen ins Grundwissen", "Milch zu kaufen"},
        {"Merk dir: erste Zeile\nzweite Zeile", "erste Zeile\nzweite Zeile"},
        {"Remember that my dog is called Bello.", "my dog is called Bello"},
        {"Please remember permanently: I am allergic to nuts", std::nullopt},
        {"remember please forever that Mia likes jazz", "Mia likes jazz"},
        {"Don't forget the meeting at 3", "the meeting at 3"},
        {"dont forget: Oslo trip", "Oslo trip"},
        {"Save the file as PDF", "the file as PDF"},
        {"Kom ihåg att jag har möte på fredag", "jag har möte på fredag"},
        {"Glöm inte: mjölk", "mjölk"},
        {"Det är viktigt att Nils hämtas klockan 4", "Nils hämtas klockan 4"},
        {"Remember", std::nullopt},
        {"Remember x", std::nullopt},
        {"Merk dir!!", std::nullopt},
        {"notes are useful", std::nullopt},
        {"Kannst du dir merken, wo ich wohne?", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContextUpdater::rememberContent(QString::fromUtf8(c.message)), c.content) << c.message;
    }
}

TEST(RememberCommands, PermanenceWordsAnywhereOrAnImportanceOpeningAskForTheCore) {
    // "dauerhaft", "forever" or "Grundwissen" count wherever they stand. "wichtig" counts only as
    // part of the opening, so "Das ist wichtig, merk dir das" asks for the core and "Merk dir,
    // dass das wichtig ist" does not.
    const JudgedCase cases[] = {
        {"Merk dir, dass meine Tochter Ylvena heißt.", false},
        {"Merk dir das dauerhaft", true},
        {"Wichtig: Termin am 5. Mai", true},
        {"  wichtig morgen Müll", true},
        {"Das ist wichtig, merk dir das", true},
        {"Merk dir das fürs Grundwissen", true},
        {"Remember forever that I like tea", true},
        {"This is important: call Mia", true},
        {"Kom ihåg för alltid att jag heter Wenka", true},
        {"viktigt: mjölk", true},
        {"Merk dir, dass das wichtig ist", false},
        {"Notiere: unwichtig", false},
        {"Remember the importance of sleep", false},
    };
    expectJudged(ContextUpdater::rememberTargetsCore, cases);
}

namespace {
class Remembering : public UpdaterTest {
protected:
    // Waits for the task to finish, so a test can inspect the store and the recorded calls right
    // afterwards. Lang::de fixes the language of the model's instructions; the status follows the
    // interface language instead. The conversation matters only when a new window needs a name.
    ContextUpdater::Result remember(const QString& content, std::optional<QUuid> target,
                                    const QString& conversation = "Hallo") {
        return TestTasks::wait(ContextUpdater::remember(content, target, conversation, Lang::de));
    }
};
}

TEST_F(Remembering, AFaithfulRewriteIsStoredAsAHandWrittenNote) {
    const ContextWindow familie = window("Familie", 500);
    // Only the first line of the reply becomes the note; "Sonst nichts." is dropped.
    model->queueReply("Die Tochter des Nutzers heißt Ylvena.\nSonst nichts.");

    const auto result = remember("meine Tochter Ylvena heißt", familie.id);

    EXPECT_EQ(result, (ContextUpdater::Result{"Gemerkt in »Familie«: Die Tochter des Nutzers heißt Ylvena.",
                                              std::nullopt, {}}));
    const QList<MemoryEntry> notes = store.notes(familie);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].text, "Die Tochter des Nutzers heißt Ylvena.");
    // A hand-written note leaves the flag unset rather than storing false.
    EXPECT_EQ(notes[0].automatic, std::nullopt);
    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls()[0];
    EXPECT_EQ(call.instructions, Lang(Lang::de).rememberInstructions());
    EXPECT_EQ(call.prompt, "Text: meine Tochter Ylvena heißt");
    EXPECT_EQ(call.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_TRUE(call.options.greedy);
    EXPECT_TRUE(call.toolNames.isEmpty());
}

TEST_F(Remembering, AnUnfaithfulOrMissingRewriteLeavesTheContentAsItIs) {
    const QString content = "Termin mit Anna am 5. Mai";
    struct Case {
        const char* why;
        std::function<void(ScriptedModel&)> script;
    };
    // Each script ends in the same fallback by another route: no usable line, a name the content
    // lacks (Oslo), a missing 5, a missing Anna, or no reply at all.
    const Case cases[] = {
        {"nothing to note", [](ScriptedModel& m) { m.queueReply("KEINE"); }},
        {"an invented place", [](ScriptedModel& m) { m.queueReply("Der Nutzer trifft Anna am 5. Mai in Oslo."); }},
        {"a lost number", [](ScriptedModel& m) { m.queueReply("Der Nutzer hat einen Termin mit Anna im Mai."); }},
        {"a lost name", [](ScriptedModel& m) { m.queueReply("Der Nutzer hat am 5. Mai einen Termin."); }},
        {"a failed call", [](ScriptedModel& m) { m.queueError(GenerationError::Kind::guardrailViolation); }},
    };
    for (const Case& c : cases) {
        const ContextWindow arbeit = window("Arbeit", 500);
        c.script(*model);

        const auto result = remember(content, arbeit.id);

        EXPECT_EQ(result.status, "Gemerkt in »Arbeit«: " + content) << c.why;
        EXPECT_EQ(noteTexts(arbeit), QStringList{content}) << c.why;
        // Frees the name and removes the note, so the next case starts with an empty "Arbeit".
        store.deleteWindow(arbeit);
    }
}

TEST_F(Remembering, TheModelSeesFiveHundredCharactersButTheWholeContentIsKept) {
    const ContextWindow archiv = window("Archiv", 1000);
    // Six characters times 400. The 500 sent to the model end inside a word: 83 repeats make 498,
    // then "No". Trimming takes only the last blank, so the prompt can be compared with the
    // untrimmed text.
    const QString content = QString("Notiz ").repeated(400);  // 2400 characters
    model->queueReply("Der Nutzer notiert.");

    remember(content.trimmed(), archiv.id);

    EXPECT_EQ(prompts().value(0), "Text: " + content.left(500));
    EXPECT_EQ(noteTexts(archiv), QStringList{content.trimmed()});
}

TEST_F(Remembering, WithoutAWindowANewOneIsCreatedAndNamedUniquely) {
    // The lower-case name already takes "Familie", which forces the number 2 below.
    window("familie", 500);
    model->queueReply("Der Hund des Nutzers heißt Bello.");
    // The quotation marks and the full stop around the suggested name must not reach the window.
    model->queueReply("„Familie“.");

    const auto result = remember("mein Hund heißt Bello", std::nullopt, "Hallo\nmein Hund heißt Bello");

    ASSERT_TRUE(result.createdWindow);
    EXPECT_EQ(result.status, "Gemerkt in »Familie 2«: Der Hund des Nutzers heißt Bello.");
    const auto created = stored(*result.createdWindow);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, "Familie 2");
    EXPECT_EQ(created->capacity, 1000);
    EXPECT_EQ(noteTexts(*created), QStringList{"Der Hund des Nutzers heißt Bello."});
    // The naming prompt puts the finished note, not the raw content, ahead of the conversation.
    EXPECT_TRUE(prompts().value(1).endsWith("Gespräch:\nDer Hund des Nutzers heißt Bello.\nHallo\nmein Hund heißt Bello"));
}

TEST_F(Remembering, ANewWindowIsCalledNotizenWhenNoNameComesBack) {
    window("Notizen", 500);
    // The two replies fail separately: KEINE keeps the content as it is, and the error on the
    // second call leaves the default name, which is taken and so gets a 2.
    model->queueReply("KEINE");
    model->queueError(GenerationError::Kind::rateLimited);

    const auto result = remember("Zahnarzt am Montag", std::nullopt);

    EXPECT_EQ(result.status, "Gemerkt in »Notizen 2«: Zahnarzt am Montag");
    ASSERT_TRUE(result.createdWindow);
    EXPECT_EQ(stored(*result.createdWindow)->name, "Notizen 2");
}

TEST_F(Remembering, AWindowThatIsGoneCountsAsNone) {
    const ContextWindow gone = window("Alt", 500);
    store.deleteWindow(gone);
    // Two replies are needed because the stale id leads to the same path as no target: KEINE
    // answers the rewrite, "Zahnarzt" names the new window.
    model->queueReply("KEINE");
    model->queueReply("Zahnarzt");

    const auto result = remember("Zahnarzt am Montag", gone.id);

    ASSERT_TRUE(result.createdWindow);
    EXPECT_NE(*result.createdWindow, gone.id);
    EXPECT_EQ(result.status, "Gemerkt in »Zahnarzt«: Zahnarzt am Montag");
}

TEST_F(Remembering, AFullWindowReportsItselfFullInTheInterfaceLanguage) {
    const struct {
        Lang ui;
        const char* status;
    } cases[] = {
        {Lang::de, "»Arbeit« ist voll. Per Rechtsklick verdichten oder leeren, dann noch einmal."},
        {Lang::en, "»Arbeit« is full. Right-click to condense or clear it, then try again."},
        {Lang::sv, "»Arbeit« är full. Högerklicka för att komprimera eller tömma den och försök igen."},
    };
    for (const auto& c : cases) {
        const UiLanguage ui(c.ui);
        // With a capacity of 10 and one note inside, the new note does not fit. It is refused
        // whole: the old note stays, and no other window is created to take it.
        const ContextWindow arbeit = window("Arbeit", 10, {"Projekt Kora"});
        model->queueReply("KEINE");

        const auto result = remember("Termin mit Anna am 5. Mai", arbeit.id);

        // The last field of Result keeps its default, which tells a full window from a failed
        // save.
        EXPECT_EQ(result, (ContextUpdater::Result{QString::fromUtf8(c.status), std::nullopt, {}}));
        EXPECT_EQ(noteTexts(arbeit), QStringList{"Projekt Kora"});
        store.deleteWindow(arbeit);
    }
}

// "Merk dir" on a disk that takes nothing says that saving failed, as other saves do.
TEST_F(Remembering, ANoteTheFileDidNotTakeReportsTheFailedSave) {
    const ContextWindow arbeit = window("Arbeit", 500);
    const QString file = DataFolder::filePath(QStringLiteral("context.json"));
    QFile::remove(file);
    // Puts a folder where the data file belongs, so writing the file fails. The plain file has to
    // go first, as mkpath cannot create a folder under a name a file holds, and the child keeps
    // the folder from being empty. The window is created before this, while saving still works.
    QDir().mkpath(file + QStringLiteral("/blocker"));
    model->queueReply("KEINE");

    const auto result = remember("Termin mit Anna am 5. Mai", arbeit.id);
    // Clears the path before the check, so the folder does not stay behind whatever the outcome.
    QDir(file).removeRecursively();

    EXPECT_EQ(result, (ContextUpdater::Result{"Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben.",
                                              std::nullopt, {}, true}));
}
