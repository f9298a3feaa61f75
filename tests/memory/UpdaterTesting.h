/*
 * Gives tests a fixture around the process-wide ContextStore, with helpers to fill windows, read
 * back what the store holds and list the prompts the scripted model received. Because the store
 * outlives each test, the destructor has to undo what a test put into its windows.
 */
#pragma once

#include "engine/Lang.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace UpdaterTesting {

// The shared memory store on an available scripted model (one token per four UTF-16
// units, plus two), with a German interface; the store is emptied afterwards.
class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() { Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("de-DE")}); }
    ~UpdaterTest() override {
        for (const ContextWindow& regular : store.regularWindows())
            store.deleteWindow(regular);
        // deleteWindow leaves the core window in place, so its notes have to be cleared
        // separately.
        if (const auto core = store.coreWindow())
            store.clearNotes(*core);
        Lang::setPreferredLanguagesForTesting(std::nullopt);
    }

    // What the scripted model counts for a note.
    static int tokensOf(const QString& text) { return int((text.size() + 3) / 4) + 2; }

    // The name must not be blank, as createWindow then returns nothing to dereference. The notes
    // must fit the capacity together, or the expectation reports the refused one and the loop goes
    // on.
    ContextWindow window(const QString& name, int capacity, const QStringList& notes = {}) {
        const ContextWindow created = *store.createWindow(name, capacity);
        for (const QString& note : notes)
            EXPECT_EQ(TestTasks::wait(store.addNote(note, created, false)), ContextStore::NoteOutcome::saved)
                << note.toStdString();
        return created;
    }
    QStringList noteTexts(const ContextWindow& target) const {
        QStringList texts;
        for (const MemoryEntry& note : store.notes(target))
            texts.append(note.text);
        return texts;
    }
    // Window values are copies, so a test looks a window up by id to see a later rename.
    std::optional<ContextWindow> stored(const QUuid& id) const {
        for (const ContextWindow& candidate : store.windows()) {
            if (candidate.id == id)
                return candidate;
        }
        return std::nullopt;
    }
    QStringList prompts() const {
        QStringList sent;
        for (const ScriptedCall& call : model->calls())
            sent.append(call.prompt);
        return sent;
    }

    // Declared before store, so the scripted model is installed before the shared store is
    // fetched.
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    ContextStore& store = ContextStore::shared();
};

}
