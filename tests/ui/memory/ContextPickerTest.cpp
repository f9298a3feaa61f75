/*
 * Opens the picker's panel on a store, chooses windows by clicking their rows, and compares the
 * selection, the button's label, the total and the write target. The selection is a set of window
 * ids under a shared token budget. The write target is kept apart from it, so it can outlast a
 * cleared selection but not the deletion of its window.
 */
#include "MemoryScreens.h"
#include "ui/memory/ContextActions.h"
#include "ui/memory/ContextPicker.h"
#include "ui/memory/Tile.h"

#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <functional>

using namespace MemoryScreens;

namespace {
class Picker : public ScreenTest {
protected:
    // Looks the row up by its windowID property on each call, so no row pointer is kept while the
    // panel changes. Null when the window has no row.
    Tile* row(const ContextWindow& target) const {
        for (Tile* candidate : picker.panel()->findChildren<Tile*>("windowRow")) {
            if (candidate->property("windowID").toUuid() == target.id)
                return candidate;
        }
        return nullptr;
    }
    // The ASSERT leaves only this helper. The calling test goes on after a missing row.
    void click(const ContextWindow& target) {
        Tile* found = row(target);
        ASSERT_NE(found, nullptr) << target.name.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
    }
    QString total() const { return picker.panel()->findChild<QLabel*>("totalLine")->text(); }

    ContextPicker picker{true, store};
};
}

TEST_F(Picker, LabelNamesTheFirstTwoChosenWindowsInStoreOrder) {
    const ContextWindow a = window("Arbeit", 500);
    const ContextWindow b = window("Bücher", 500);
    const ContextWindow c = window("Chor", 500);
    // A set has no order, so the names must follow the store. An id the store doesn't know counts
    // as no choice, and with three windows the third becomes "+ 1".
    const struct {
        QSet<QUuid> selection;
        const char* label;
    } cases[] = {
        {{}, "Kein Kontext"},
        {{QUuid::createUuid()}, "Kein Kontext"},
        {{c.id, a.id}, "Arbeit + Chor"},
        {{c.id, b.id, a.id}, "Arbeit + Bücher + 1"},
    };
    for (const auto& k : cases) {
        picker.setSelection(k.selection);
        EXPECT_EQ(picker.labelText(), QString::fromUtf8(k.label));
        EXPECT_EQ(picker.findChild<QAbstractButton*>("pickerButton")->text(), QString::fromUtf8(k.label));
    }
}

TEST_F(Picker, ClickingChoosesWithinTheBudgetOfTwoThousandTokens) {
    // The budget counts capacities, not use: all three windows are empty, yet the first two fill
    // it with 1500 + 500 = 2000.
    const ContextWindow big = window("Groß", 1500);
    const ContextWindow fits = window("Mittel", 500);
    const ContextWindow over = window("Klein", 10);
    picker.setOpen(true);
    EXPECT_EQ(total(), "Gesamt: 0 von max. 2000 Tokens");
    EXPECT_FALSE(button(*picker.panel(), "Auswahl aufheben")->isEnabled());

    click(big);
    click(fits);
    EXPECT_EQ(picker.selection(), QSet<QUuid>({big.id, fits.id}));
    EXPECT_EQ(total(), "Gesamt: 2000 von max. 2000 Tokens");
    // Exactly 2000 is still allowed. Ten more would make 2010, so this row is marked and the click
    // on it changes nothing.
    EXPECT_TRUE(row(over)->property("tooLarge").toBool());
    EXPECT_TRUE(labelTexts(*row(over)).contains("0 Notizen · 0/10 Tokens · zu groß für die Auswahl"));
    click(over);
    EXPECT_EQ(picker.selection(), QSet<QUuid>({big.id, fits.id}));

    // A chosen row can be switched off even when the budget is full.
    click(big);
    EXPECT_EQ(picker.selection(), QSet<QUuid>({fits.id}));
}

TEST_F(Picker, TheWriteTargetFollowsSwitchingOffAndDeletingButNotClearing) {
    const ContextWindow a = window("Arbeit", 500, {"Projekt Kora läuft."});
    const ContextWindow b = window("Bücher", 500);
    picker.setSelection({a.id, b.id});
    picker.setOpen(true);
    auto* choice = picker.panel()->findChild<QComboBox*>("writeTargetChoice");
    ASSERT_NE(choice, nullptr);
    QStringList choices;
    for (int i = 0; i < choice->count(); ++i)
        choices.append(choice->itemText(i));
    // "Nirgends" comes first, then the chosen windows, so index 1 below is Arbeit.
    EXPECT_EQ(choices, QStringList({"Nirgends", "Arbeit", "Bücher"}));
    // Setting the index in code doesn't emit activated(), which Qt keeps for a choice by the user,
    // so the test emits it itself.
    choice->setCurrentIndex(1);
    emit choice->activated(1);
    EXPECT_EQ(picker.writeTarget(), a.id);

    click(b);
    EXPECT_EQ(picker.writeTarget(), a.id);
    QTest::mouseClick(button(*picker.panel(), "Auswahl aufheben"), Qt::LeftButton);
    EXPECT_TRUE(picker.selection().isEmpty());
    EXPECT_EQ(picker.writeTarget(), a.id);
    // The box goes away with the last chosen window, so choice must not be used from here on.
    EXPECT_EQ(picker.panel()->findChild<QComboBox*>("writeTargetChoice"), nullptr);

    picker.setSelection({a.id});
    // Calls the deletion directly, without a click in the panel. The id must leave both the
    // selection and the write target, or notes would be aimed at a window that is gone.
    picker.actions().deleteConfirmed(a);
    EXPECT_TRUE(picker.selection().isEmpty());
    EXPECT_EQ(picker.writeTarget(), std::nullopt);
}

TEST_F(Picker, WithoutOtherWindowsTheListIsEmptyAndExplained) {
    picker.setOpen(true);
    // A maximum height of 0 keeps the empty list from taking up room. The core row is found
    // outside it and is still shown.
    EXPECT_EQ(picker.panel()->findChild<QScrollArea*>("windowList")->maximumHeight(), 0);
    EXPECT_TRUE(labelTexts(*picker.panel()).join("\n").contains("Noch keine weiteren Fenster."));
    const QStringList core = labelTexts(*picker.panel()->findChild<Tile*>("coreRow"));
    EXPECT_TRUE(core.contains("immer aktiv · 0 Notizen · 0/400 Tokens")) << core.join(" | ").toStdString();
}

TEST_F(Picker, FertigClosesThePanelByClickOrByReturn) {
    const ContextWindow a = window("Arbeit", 500);
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // The lambdas look the widgets up when they run, with the panel open, not when this table is
    // built.
    const Case cases[] = {
        {"click", [this] { QTest::mouseClick(button(*picker.panel(), "Fertig"), Qt::LeftButton); }},
        {"Return on the panel", [this] { QTest::keyClick(picker.panel(), Qt::Key_Return); }},
        {"Enter on the panel", [this] { QTest::keyClick(picker.panel(), Qt::Key_Enter); }},
        {"Return on the write target",
         [this] { QTest::keyClick(picker.panel()->findChild<QComboBox*>("writeTargetChoice"), Qt::Key_Return); }},
    };
    // Without a chosen window there would be no write target box for the last case.
    picker.setSelection({a.id});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.setOpen(true);
        ASSERT_TRUE(picker.panel()->isVisible());

        c.act();

        EXPECT_FALSE(picker.isOpen());
        EXPECT_FALSE(picker.panel()->isVisible());
        // Closing the panel must not change what was chosen.
        EXPECT_EQ(picker.selection(), QSet<QUuid>({a.id}));
    }
}
