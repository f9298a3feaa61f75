/*
 * Plays a user at the memory screens and reads back what they show: texts come from visible
 * labels, buttons and menu entries are found by their exact text, dialogs among the application's
 * top-level windows. ScreenTest puts a fresh store in a scratch folder beneath such a test and
 * fixes the model and the language, so that token counts and German texts can be compared exactly.
 * A test changes the store through a screen or the fixture's helpers and then reads it again.
 */
#pragma once

#include "engine/Lang.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace MemoryScreens {

// The visible texts of every label of that name (or all labels) under the widget.
inline QStringList labelTexts(const QWidget& root, const QString& objectName = QString()) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(objectName)) {
        // isVisibleTo asks whether the label would show if root did, so root itself need not be on
        // screen.
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

template <typename T = QAbstractButton>
T* button(const QWidget& root, const QString& text) {
    for (T* candidate : root.findChildren<T*>()) {
        if (candidate->text() == text && candidate->isVisibleTo(&root))
            return candidate;
    }
    return nullptr;
}

inline QAction* action(const QMenu& menu, const QString& text) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The top-level window of that type and name the screen opened last, if any.
template <typename T>
T* openWindow(const QString& objectName) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<T*>(widget);
        // A closed dialog can live on until it is deleted; checking visibility lets a test expect
        // nullptr right after an answer.
        if (found && found->objectName() == objectName && found->isVisible())
            return found;
    }
    return nullptr;
}

// The popup menu a right click on the widget opens.
inline QMenu* rightClick(QWidget* widget) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns only when the handler has run, so the widget must open its menu without
    // blocking, or the popup could not be returned here.
    QApplication::sendEvent(widget, &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A context store in a temporary folder, a German interface, and a model that cannot
// count tokens, so notes cost the estimate: ceil(characters / 4.8) + 2.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() {
        model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("de-DE")});
    }
    ~ScreenTest() override {
        // A test that stops early can leave its menu open, and activePopupWidget would then hand
        // that menu to the next test.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Lang::setPreferredLanguagesForTesting(std::nullopt);
    }

    ContextWindow core() const { return *store.coreWindow(); }
    ContextWindow window(const QString& name, int capacity, const QStringList& notes = {}) {
        const ContextWindow created = *store.createWindow(name, capacity);
        for (const QString& note : notes)
            EXPECT_EQ(TestTasks::wait(store.addNote(note, created, false)), ContextStore::NoteOutcome::saved) << note.toStdString();
        return created;
    }
    void addNotes(const ContextWindow& target, const QStringList& notes) {
        for (const QString& note : notes)
            EXPECT_EQ(TestTasks::wait(store.addNote(note, target, false)), ContextStore::NoteOutcome::saved) << note.toStdString();
    }
    // Looks the window up anew, because a ContextWindow held by a test keeps the name it was
    // copied with; nullopt means the store no longer lists it.
    std::optional<ContextWindow> stored(const QUuid& id) const {
        for (const ContextWindow& candidate : store.windows()) {
            if (candidate.id == id)
                return candidate;
        }
        return std::nullopt;
    }
    QStringList noteTexts(const ContextWindow& target) const {
        QStringList texts;
        for (const MemoryEntry& note : store.notes(target))
            texts.append(note.text);
        return texts;
    }

    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    // The order matters: folder must exist before store takes its path, and store is destroyed
    // before folder.
    ScratchFolder folder;
    ContextStore store{folder.path()};
};

}
