#pragma once

#include "engine/Lang.h"
#include "memory/Clock.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/FixtureServer.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace MemoryTesting {

inline QDateTime berlin(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

inline QByteArray fixture(const QString& name) {
    return FixtureServer::fixtureFile(QStringLiteral("memory/") + name);
}

inline QJsonDocument json(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes);
}

// A folder for the data files, a clock the test moves, and a scripted model that cannot
// count tokens unless a test makes it available.
class MemoryTest : public ::testing::Test {
protected:
    MemoryTest() {
        model->setAvailability(ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile));
        Lang::setPreferredLanguagesForTesting(QStringList{QStringLiteral("de-DE")});
    }
    ~MemoryTest() override { Lang::setPreferredLanguagesForTesting(std::nullopt); }

    Clock clock() {
        return [this] { return now; };
    }
    std::unique_ptr<ContextStore> openStore() {
        return std::make_unique<ContextStore>(folder.path(), clock());
    }
    ContextWindow addWindow(ContextStore& store, const QString& name, int capacity) {
        return *store.createWindow(name, capacity);
    }
    bool addNote(ContextStore& store, const QString& text, const ContextWindow& window, bool automatic = false) {
        return TestTasks::wait(store.addNote(text, window, automatic));
    }

    ScratchFolder folder;
    QDateTime now = berlin(2024, 6, 12, 15, 30);
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};

}
