/*
 * Checks what the window menu offers and what its entries do to the store, from the click to the
 * dialog and its answer. In WindowActions, choose() builds a menu and triggers one entry, answer()
 * then finds the confirmation that opened and presses a button, and the test compares the store,
 * the pending request in ContextActions and the list of reported deletions. Condensing works
 * differently: it runs a whole ContextView on the shared store, with an English interface, and
 * records the info line as it changes.
 */
#include "MemoryScreens.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/ContextActionsHost.h"
#include "ui/memory/ContextMenuItems.h"
#include "ui/memory/ContextView.h"
#include "ui/memory/RenameAlert.h"
#include "ui/memory/Tile.h"

#include <QLineEdit>
#include <QMessageBox>

using namespace MemoryScreens;

namespace {
class WindowActions : public ScreenTest {
protected:
    WindowActions() {
        // The parameter hides the member of the same name, so this-> is needed to reach the list.
        actions.setOnDelete([this](const ContextWindow& deleted) { this->deleted.append(deleted); });
    }

    // Chooses the menu entry for the window, as a right click on its row would.
    void choose(const ContextWindow& target, const QString& entry) {
        QMenu menu;
        ContextMenuItems(target, actions).addTo(menu);
        QAction* chosen = action(menu, entry);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its next
        // check.
        ASSERT_NE(chosen, nullptr) << entry.toStdString();
        ASSERT_TRUE(chosen->isEnabled()) << entry.toStdString();
        // The menu is gone once choose() returns, and tests look for the dialog only after that,
        // so the entry must open it without waiting for the answer.
        chosen->trigger();
    }
    QStringList enabledEntries(const ContextWindow& target) {
        QMenu menu;
        ContextMenuItems(target, actions).addTo(menu);
        QStringList entries;
        for (const QAction* entry : menu.actions()) {
            // Disabled entries are listed too, marked with " (aus)", so one comparison covers
            // text, order and state.
            if (!entry->isSeparator())
                entries.append(entry->text() + (entry->isEnabled() ? "" : " (aus)"));
        }
        return entries;
    }
    // Clicks the button of the open confirmation, or closes it with Escape.
    void answer(const QString& buttonText) {
        auto* box = openWindow<QMessageBox>("confirmation");
        ASSERT_NE(box, nullptr);
        // An empty text stands for Escape, which has no button to look up.
        if (buttonText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        QAbstractButton* pressed = button(*box, buttonText);
        ASSERT_NE(pressed, nullptr) << buttonText.toStdString();
        QTest::mouseClick(pressed, Qt::LeftButton);
    }

    // screen and actions come before host, which is built on both, so they also outlive it.
    QWidget screen;
    ContextActions actions{store};
    ContextActionsHost host{actions, &screen};
    QList<ContextWindow> deleted;
};
}

TEST_F(WindowActions, EntriesFollowTheWindowItsNotesAndARunningCondensation) {
    const ContextWindow empty = window("Leer", 500);
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});

    EXPECT_EQ(enabledEntries(empty), QStringList({"Umbenennen …", "Mit KI verdichten (aus)", "Inhalt leeren … (aus)",
                                                  "Fenster löschen …"}));
    EXPECT_EQ(enabledEntries(core()), QStringList({"Umbenennen …", "Mit KI verdichten (aus)", "Inhalt leeren … (aus)"}));
    // The core window is the busy one while the menu under test belongs to travel: clearing and
    // deleting stay enabled there.
    actions.setBusy(core().id);
    EXPECT_EQ(enabledEntries(travel), QStringList({"Umbenennen …", "Mit KI verdichten (aus)", "Inhalt leeren …",
                                                   "Fenster löschen …"}));
}

TEST_F(WindowActions, RenameAlertSavesTheTrimmedNameAndCancelChangesNothing) {
    const ContextWindow travel = window("Reisen", 500);
    // The cases build on one another, so their order counts: the first turns 14 typed characters
    // into the 11 of "Urlaub 2025", and the blank and the cancelled input must then leave exactly
    // that name.
    const struct {
        const char* typed;
        const char* button;
        const char* name;
    } cases[] = {{" Urlaub 2025  ", "Speichern", "Urlaub 2025"},
                 {"   ", "Speichern", "Urlaub 2025"},
                 {"Sommer", "Abbrechen", "Urlaub 2025"}};
    for (const auto& c : cases) {
        // A fresh copy each round, since travel still carries the name "Reisen" after the first
        // one.
        choose(*stored(travel.id), "Umbenennen …");
        auto* alert = openWindow<RenameAlert>("renameAlert");
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->field()->text(), stored(travel.id)->name);
        // The field starts with the current name; without the selection, typing would add to it
        // instead of replacing it.
        alert->field()->selectAll();
        QTest::keyClicks(alert->field(), QString::fromUtf8(c.typed));
        QTest::mouseClick(button(*alert, QString::fromUtf8(c.button)), Qt::LeftButton);
        EXPECT_EQ(stored(travel.id)->name, QString::fromUtf8(c.name)) << c.typed;
        EXPECT_EQ(actions.renameTarget(), std::nullopt);
        EXPECT_EQ(openWindow<RenameAlert>("renameAlert"), nullptr);
    }
}

TEST_F(WindowActions, ClearingAsksFirstAndKeepsTheWindow) {
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});
    // One archived conversation, so that the count of 1 below shows that clearing a window's notes
    // leaves the archive alone.
    store.archive("Nutzer: Hallo\nKI: Hallo!");

    choose(travel, "Inhalt leeren …");
    answer(QString());
    EXPECT_EQ(noteTexts(travel), QStringList({"Ich fahre nach Lund."}));
    // Escape must also drop the pending request, not just close the box.
    EXPECT_EQ(actions.confirmClear(), std::nullopt);

    choose(travel, "Inhalt leeren …");
    answer("Alle Notizen in »Reisen« löschen");
    EXPECT_TRUE(noteTexts(travel).isEmpty());
    EXPECT_TRUE(stored(travel.id).has_value());
    EXPECT_EQ(store.entries().size(), 1);
    EXPECT_TRUE(deleted.isEmpty());
}

TEST_F(WindowActions, DeletingAsksFirstAndReportsTheDeletedWindowOnce) {
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});

    choose(travel, "Fenster löschen …");
    // A cancelled deletion must not be reported either: the final comparison allows exactly one
    // window in deleted.
    answer("Abbrechen");
    EXPECT_TRUE(stored(travel.id).has_value());
    EXPECT_EQ(actions.confirmDelete(), std::nullopt);

    choose(travel, "Fenster löschen …");
    auto* box = openWindow<QMessageBox>("confirmation");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Fenster löschen?");
    EXPECT_EQ(box->informativeText(), "Fenster und alle seine Notizen werden gelöscht. Die Gespräche, aus denen sie "
                                      "stammen, bleiben im Gesprächsarchiv, bis du sie dort löschst.");
    answer("»Reisen« endgültig löschen");
    EXPECT_FALSE(stored(travel.id).has_value());
    EXPECT_TRUE(store.notes(travel).isEmpty());
    EXPECT_EQ(deleted, QList<ContextWindow>({travel}));
}

TEST_F(WindowActions, ReturnInAConfirmationDeletesNothing) {
    const ContextWindow travel = window("Reisen", 500, {"Ich fahre nach Lund."});
    choose(travel, "Fenster löschen …");
    // Return presses a message box's default button, so the window survives only if that button is
    // not the deleting one.
    QTest::keyClick(openWindow<QMessageBox>("confirmation"), Qt::Key_Return);
    EXPECT_TRUE(stored(travel.id).has_value());
}

namespace {
// Condensing works on the shared store, as the updater does.
class Condensing : public ::testing::Test {
protected:
    Condensing() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-GB")}); }
    ~Condensing() override {
        // The shared store outlives the test, so the core window's note has to be taken out again
        // for whatever runs next.
        store.clearNotes(*store.coreWindow());
        Lang::setPreferredLanguagesForTesting(std::nullopt);
    }

    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    ContextStore& store = ContextStore::shared();
};
}

TEST_F(Condensing, TheCoreCardMenuShowsProgressAndTheGermanResultInTheInfoLine) {
    ASSERT_EQ(TestTasks::wait(store.addNote("Ich heiße Wenka.", *store.coreWindow(), false)), ContextStore::NoteOutcome::saved);
    ContextView view;
    view.show();
    auto* info = view.findChild<QLabel*>("infoLine");
    QStringList shown;
    // Each change is recorded, a cleared line as a placeholder, so an extra or missing step breaks
    // the comparison with two entries.
    QObject::connect(&view.actions(), &ContextActions::infoChanged, &view,
                     [&] { shown.append(view.actions().info().value_or("<none>")); });

    QMenu* menu = rightClick(view.findChild<Tile*>("coreCard"));
    ASSERT_NE(menu, nullptr);
    // Nothing waits after the trigger: with a single short note the condensation is expected to
    // end before trigger() returns.
    action(*menu, "Condense with AI")->trigger();

    const QString name = store.coreWindow()->name;
    // The progress text follows the English interface, while the result is expected in German.
    EXPECT_EQ(shown, QStringList({"»" + name + "« is being condensed …", "»" + name + "«: zu wenig zum Verdichten."}));
    EXPECT_TRUE(info->isVisibleTo(&view));
    EXPECT_EQ(info->text(), shown.last());
    EXPECT_EQ(view.actions().busy(), std::nullopt);
}
