/*
 * Types, clicks and right-clicks in the window editor and compares its lines, rows and message
 * with what the store then holds. The helpers of WindowEditor find widgets by object name, so
 * renaming an object in the editor breaks these tests. Most cases check right after the click,
 * because the fixture's store has finished by then; naming by the model and the store that saves
 * in the background need the event loop and wait with a time limit. Two cases reach further, one
 * leaving the editor through ContextView and one reopening the folder with a second store.
 */
#include "MemoryScreens.h"
#include "ui/Look.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/WindowDetailView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace MemoryScreens;

namespace {
class WindowEditor : public ScreenTest {
protected:
    // The editor gets the window's id, not a copy, and works on the fixture's store; as a local of
    // the test it is destroyed before that store.
    std::unique_ptr<WindowDetailView> open(const ContextWindow& target) {
        auto editor = std::make_unique<WindowDetailView>(target.id, store);
        editor->show();
        return editor;
    }
    static QLabel* estimate(const WindowDetailView& editor) { return editor.findChild<QLabel*>("estimateLine"); }
    static QAbstractButton* add(const WindowDetailView& editor) {
        return editor.findChild<QAbstractButton*>("addButton");
    }
    static void type(WindowDetailView& editor, const QString& text) {
        auto* field = editor.findChild<QPlainTextEdit*>("noteField");
        // Key clicks insert at the cursor, so the old text has to go first; for an empty text the
        // clearing is all that happens.
        field->clear();
        QTest::keyClicks(field, text);
    }
    static bool isRed(const QLabel* label) { return label->palette().color(QPalette::WindowText) == Look::failure(); }
    // One string per row, its visible labels joined with " | ". Hidden rows count as well, so a
    // removed row must really be gone from the editor.
    static QStringList rows(const WindowDetailView& editor, const QString& name) {
        QStringList texts;
        for (const QWidget* row : editor.findChildren<QWidget*>(name))
            texts.append(labelTexts(*row).join(" | "));
        return texts;
    }
};
}

TEST_F(WindowEditor, EstimateLineCountsAsYouTypeAndTurnsRedBeyondTheFreeTokens) {
    const ContextWindow small = window("Klein", 10);
    auto editor = open(small);
    // By the fixture's formula 37 characters cost ceil(7.7) + 2 = 10 tokens, which just fits a
    // window of 10, and 42 cost ceil(8.75) + 2 = 11, which turns the line red. Blanks count, so
    // three cost 3, but cannot be added; an empty field shows 0 rather than the formula's 2. Red
    // does not disable the button: the refusal comes on the click.
    const struct {
        const char* typed;
        const char* line;
        bool red;
        bool addable;
    } cases[] = {
        {"", "Braucht ca. 0 Tokens", false, false},
        {"   ", "Braucht ca. 3 Tokens", false, false},
        {"Ich wohne in Lund.", "Braucht ca. 6 Tokens", false, true},
        {"Ich wohne seit vielen Jahren in Lund.", "Braucht ca. 10 Tokens", false, true},
        {"Ich wohne seit sehr vielen Jahren in Lund.", "Braucht ca. 11 Tokens", true, true},
    };
    for (const auto& c : cases) {
        type(*editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(estimate(*editor)->text(), QString::fromUtf8(c.line)) << c.typed;
        EXPECT_EQ(isRed(estimate(*editor)), c.red) << c.typed;
        EXPECT_EQ(add(*editor)->isEnabled(), c.addable) << c.typed;
    }
}

TEST_F(WindowEditor, ANoteThatDoesNotFitIsRefusedAndKeptAndOneThatFitsIsAdded) {
    const ContextWindow small = window("Klein", 10);
    auto editor = open(small);
    auto* field = editor->findChild<QPlainTextEdit*>("noteField");

    type(*editor, "Ich wohne seit sehr vielen Jahren in Lund.");
    QTest::mouseClick(add(*editor), Qt::LeftButton);
    EXPECT_EQ(editor->message(), "Passt nicht mehr ins Fenster. Notiz kürzen oder Platz schaffen.");
    EXPECT_TRUE(editor->findChild<QLabel*>("messageLine")->isVisibleTo(editor.get()));
    // The refused text stays in the field so that it can be shortened.
    EXPECT_EQ(field->toPlainText(), "Ich wohne seit sehr vielen Jahren in Lund.");
    EXPECT_TRUE(store.notes(small).isEmpty());

    type(*editor, "Ich wohne in Lund.");
    QTest::mouseClick(add(*editor), Qt::LeftButton);
    EXPECT_EQ(editor->message(), std::nullopt);
    EXPECT_EQ(field->toPlainText(), "");
    EXPECT_EQ(rows(*editor, "noteRow"), QStringList({"Ich wohne in Lund."}));
    // The 18 characters cost ceil(3.75) + 2 = 6 of the 10 tokens.
    EXPECT_EQ(labelTexts(*editor).filter("belegt"), QStringList({"6 von 10 Tokens belegt, 4 frei"}));
}

TEST_F(WindowEditor, NotesShowTheirOriginAndCanBeDeleted) {
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});
    // The last argument is what tells the two notes apart: true gives the row its "automatisch"
    // label, false gives none.
    ASSERT_EQ(TestTasks::wait(store.addNote("Der Zug fährt um acht.", travel, true)), ContextStore::NoteOutcome::saved);
    auto editor = open(travel);
    EXPECT_EQ(rows(*editor, "noteRow"),
              QStringList({"Ich fahre nach Lund.", "Der Zug fährt um acht. | automatisch"}));

    QTest::mouseClick(editor->findChildren<QAbstractButton*>("deleteNote").first(), Qt::LeftButton);
    EXPECT_EQ(noteTexts(travel), QStringList({"Der Zug fährt um acht."}));
}

TEST_F(WindowEditor, RenameButtonNeedsAChangedNameAndSavesItTrimmed) {
    const ContextWindow travel = window("Reisen", 500);
    auto editor = open(travel);
    auto* name = editor->findChild<QLineEdit*>("nameField");
    auto* rename = editor->findChild<QAbstractButton*>("renameButton");
    EXPECT_EQ(name->text(), "Reisen");
    EXPECT_FALSE(rename->isEnabled());

    // The button compares the raw text, so a single added space enables it, yet the name is saved
    // trimmed and ends up unchanged.
    QTest::keyClicks(name, " ");
    ASSERT_TRUE(rename->isEnabled());
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_EQ(stored(travel.id)->name, "Reisen");

    name->setText("Urlaub");
    // Return saves as the button does, and the title follows.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(stored(travel.id)->name, "Urlaub");
    EXPECT_EQ(editor->navigationTitle(), "Urlaub");
}

TEST_F(WindowEditor, LeavingTheEditorKeepsATypedName) {
    const ContextWindow travel = window("Reisen", 500);
    ContextView tab(store);
    tab.show();
    tab.openWindow(travel.id);
    auto* editor = qobject_cast<WindowDetailView*>(tab.currentPage());
    ASSERT_NE(editor, nullptr);
    // Neither Return nor the button follows, so leaving the page is the only thing that can save
    // the name.
    editor->findChild<QLineEdit*>("nameField")->setText("Sommer");

    QTest::mouseClick(tab.findChild<QAbstractButton*>("backButton"), Qt::LeftButton);
    EXPECT_EQ(stored(travel.id)->name, "Sommer");
    EXPECT_EQ(tab.currentPage(), tab.root());
}

TEST_F(WindowEditor, TheEditorLeavesWhenItsWindowIsDeletedHereOrElsewhere) {
    const ContextWindow travel = window("Reisen", 500);
    const ContextWindow work = window("Arbeit", 500);
    auto editor = open(travel);
    QSignalSpy dismissed(editor.get(), &WindowDetailView::dismiss);
    // No confirmation is answered here: the window has no notes and goes with the click.
    QTest::mouseClick(editor->findChild<QAbstractButton*>("deleteWindow"), Qt::LeftButton);
    EXPECT_FALSE(stored(travel.id).has_value());
    EXPECT_EQ(dismissed.count(), 1);

    auto other = open(work);
    QSignalSpy leaving(other.get(), &WindowDetailView::dismiss);
    store.deleteWindow(work);
    EXPECT_TRUE(labelTexts(*other).contains("Dieses Fenster gibt es nicht mehr."));
    // The spy's wait() counts only signals that arrive while it waits, so the editor must show the
    // notice first and leave later, not within deleteWindow().
    EXPECT_TRUE(leaving.wait(1000));
}

TEST_F(WindowEditor, CoreWindowTakesOverSuggestionsAndHasNoDeleteButton) {
    window("Familie", 500, {"Der Nutzer heißt Wenka.", "Ich mag Tee."});
    auto editor = open(core());
    // The button exists in the core window's editor too and is merely hidden, so findChild still
    // returns it.
    EXPECT_EQ(editor->findChild<QAbstractButton*>("deleteWindow")->isVisibleTo(editor.get()), false);
    // Only the note about the user's name is suggested, not the one about tea.
    ASSERT_EQ(rows(*editor, "suggestionRow"), QStringList({"Der Nutzer heißt Wenka."}));

    QTest::mouseClick(button(*editor->findChild<QWidget*>("suggestionRow"), "Übernehmen"), Qt::LeftButton);
    EXPECT_EQ(noteTexts(core()), QStringList({"Der Nutzer heißt Wenka."}));
    EXPECT_TRUE(rows(*editor, "suggestionRow").isEmpty());
    EXPECT_FALSE(editor->findChild<QWidget*>("suggestionRow"));
}

TEST_F(WindowEditor, MovingANoteIntoAFullCoreWindowSaysSo) {
    // The note is given a cost of 398 to nearly fill the core window. The first travel note, 20
    // characters, costs ceil(4.17) + 2 = 7 and would make 405, which is refused; with 390 stored,
    // "Ja." costs 3 and makes 393, which fits.
    store.replaceAllNotes(core(), {{"Ich heiße Wenka.", 398}});
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund.", "Ja."});
    auto editor = open(travel);
    auto move = [&](int row) {
        QMenu* menu = rightClick(editor->findChildren<QWidget*>("noteRow").value(row));
        ASSERT_NE(menu, nullptr);
        action(*menu, "Ins Grundwissen verschieben")->trigger();
        // trigger() does not close the popup as a click would, and the next right click has to
        // find its own menu.
        menu->close();
    };

    move(0);
    EXPECT_EQ(editor->message(), "Das Grundwissen ist voll.");
    // A refused move must leave the note where it was.
    EXPECT_EQ(noteTexts(travel).size(), 2);
    store.replaceAllNotes(core(), {{"Ich heiße Wenka.", 390}});
    move(1);
    EXPECT_EQ(noteTexts(travel), QStringList({"Ich fahre nach Lund."}));
    EXPECT_TRUE(noteTexts(core()).contains("Ja."));
}

TEST_F(WindowEditor, TheModelNamesAWindowFromItsNotes) {
    model->setAvailability(ModelAvailability::available());
    const ContextWindow empty = window("Neu", 500);
    const ContextWindow travel = window("Neu 2", 500, {"Ich fahre nach Lund.", "Der Zug fährt um acht."});
    // The model is available here, so it is the lack of notes that disables the button.
    EXPECT_FALSE(open(empty)->findChild<QAbstractButton*>("suggestNameButton")->isEnabled());

    auto editor = open(travel);
    // The reply is queued before the click so that it is there when the model is asked.
    model->queueReply("Zugreise nach Lund");
    QTest::mouseClick(editor->findChild<QAbstractButton*>("suggestNameButton"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->naming(); }, 2000));
    // The suggested name is stored at once, with no press of the rename button.
    EXPECT_EQ(stored(travel.id)->name, "Zugreise nach Lund");
    EXPECT_EQ(editor->findChild<QLineEdit*>("nameField")->text(), "Zugreise nach Lund");
    // The notes reach the prompt in order, joined by a space. value(0) gives an empty call if none
    // was made, so the check fails instead of crashing.
    EXPECT_TRUE(model->calls().value(0).prompt.contains("Ich fahre nach Lund. Der Zug fährt um acht."));
}

// The window's store writes on workers: what the editor changes shows at once, and the file
// follows once the writes end, the deleted note gone from it.
TEST_F(WindowEditor, InTheWindowsStoreChangesShowAtOnceAndReachTheFile) {
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Quitaluna.", "Der Zug fährt um acht."});
    // Switched on only after the window and its notes are stored, so just the editor's own changes
    // are written in the background.
    store.setSavesInBackground(true);
    auto editor = open(travel);

    QTest::mouseClick(editor->findChildren<QAbstractButton*>("deleteNote").first(), Qt::LeftButton);
    EXPECT_EQ(rows(*editor, "noteRow"), QStringList({"Der Zug fährt um acht."}));
    QMenu* menu = rightClick(editor->findChildren<QWidget*>("noteRow").first());
    ASSERT_NE(menu, nullptr);
    action(*menu, "Ins Grundwissen verschieben")->trigger();
    menu->close();
    type(*editor, "Koffer packen");
    QTest::mouseClick(add(*editor), Qt::LeftButton);
    // By now one note is deleted, one moved and one added, so a single row must remain.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(*editor, "noteRow") == QStringList({"Koffer packen"}); }, 5000));
    EXPECT_EQ(noteTexts(core()), QStringList({"Der Zug fährt um acht."}));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A change may sit in either file, so both are searched together: the deleted word
            // must be in neither, the new one in at least one.
            const QByteArray saved = folder.read("context.json") + folder.read("context.journal");
            return !saved.contains("Quitaluna") && saved.contains("Koffer");
        },
        5000));
    // A second store knows only what is on disk, so the two counts show that the files can be read
    // back.
    const ContextStore reopened(folder.path());
    EXPECT_EQ(reopened.notes(travel).size(), 1);
    EXPECT_EQ(reopened.notes(core()).size(), 1);
    EXPECT_EQ(editor->message(), std::nullopt);
}
