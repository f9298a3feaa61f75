/*
 * Sets up and clears the state that chat window tests share, and finds a confirmation box and its
 * buttons for them. FrameTest clears both before and after a test, so one that stopped halfway
 * leaves nothing for the next. The scripted model is installed before the constructor body runs,
 * hence before any view that a derived fixture holds as a member.
 */
#pragma once

#include "support/ChatFixture.h"
#include "engine/AppSettings.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/TestTasks.h"
#include "ui/chat/ChatView.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace ChatFrame {

// The visible confirmation question, if any.
inline QMessageBox* confirmation() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->objectName() == QLatin1String("confirmation") && box->isVisible())
            return box;
    }
    return nullptr;
}

// Finds the button by its role, which does not change with the UI language as its text may; null
// when no button has the role.
inline QAbstractButton* buttonOf(QMessageBox* box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

// Leaves no chats, no regular windows, no core notes and the default settings behind.
inline void clearMemoryAndSettings() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(widget) && widget->isVisible())
            widget->close();
    }
    ChatHistory::shared().deleteAll();
    ContextStore& store = ContextStore::shared();
    for (const ContextWindow& regular : store.regularWindows())
        store.deleteWindow(regular);
    if (const auto core = store.coreWindow())
        store.clearNotes(*core);
    ChatFixture::restoreSettings();
}

// Notes are numbered from 0: a count of 3 gives "Notiz 0" to "Notiz 2", and 0 leaves the window
// without notes.
inline ContextWindow windowWithNotes(const QString& name, int notes) {
    ContextStore& store = ContextStore::shared();
    const ContextWindow window = *store.createWindow(name, 100000);
    QList<std::pair<QString, int>> texts;
    for (int i = 0; i < notes; ++i)
        texts.append({QStringLiteral("Notiz %1").arg(i), 5});
    store.replaceAllNotes(window, texts);
    return window;
}

// A chat window on the scripted model, shown, over an empty memory.
class FrameTest : public ::testing::Test {
protected:
    FrameTest() { clearMemoryAndSettings(); }
    ~FrameTest() override { clearMemoryAndSettings(); }

    // A failed wait ends this helper alone; the calling test goes on.
    void show(ChatView& view) {
        view.resize(720, 760);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    std::shared_ptr<ScriptedModel> scripted = ScriptedModel::install();
};

}
