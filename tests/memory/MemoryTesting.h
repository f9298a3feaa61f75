#pragma once

#include "engine/Lang.h"
#include "memory/Clock.h"
#include "memory/ContextStore.h"
#include "memory/MemoryFile.h"
#include "memory/MemoryJournal.h"
#include "platform/lm/ScriptedModel.h"
#include "support/FixtureServer.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"

#include <QJsonDocument>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace MemoryTesting {

inline QDateTime berlin(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

// A date as the files write it: seconds since 2001-01-01 00:00:00 UTC.
inline QDateTime referenceDate(double seconds) {
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).addMSecs(qint64(seconds * 1000));
}

inline QByteArray fixture(const QString& name) {
    return FixtureServer::fixtureFile(QStringLiteral("memory/") + name);
}

inline QJsonDocument json(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes);
}

// The entries the memory file and its journal hold, as a start reads them; nullopt when the file does not decode.
inline std::optional<QList<MemoryEntry>> entriesOnDisk(const ScratchFolder& folder) {
    const auto content = MemoryFile::decode(folder.read(QStringLiteral("context.json")), MemoryFile::DateForm::referenceSeconds);
    if (!content)
        return std::nullopt;
    const MemoryJournal journal(folder.path());
    QList<MemoryEntry> entries = content->entries;
    MemoryJournal::apply(entries, journal.read(journal.currentBase()).changes);
    return entries;
}

// One string field of every item, in order.
template <typename T>
QStringList strings(const QList<T>& items, QString T::*field) {
    QStringList list;
    for (const T& item : items)
        list.append(item.*field);
    return list;
}

// A model that takes a moment to count, so a test can change the store meanwhile.
// Counts one token per character.
class SlowCounter : public LanguageModelBackend {
public:
    ModelAvailability availability() override { return ModelAvailability::available(); }
    QCoro::Task<ModelAvailability> prepare() override { co_return ModelAvailability::available(); }
    QCoro::Task<int> tokenCount(QString text) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        ++counted;
        co_return int(text.size());
    }
    int openSession() override { return 0; }
    void closeSession(int) override {}
    QCoro::Task<ModelReply> generate(int, ModelRequest, SnapshotHandler) override {
        throw GenerationError(GenerationError::Kind::assetsUnavailable);
        co_return {};
    }

    int counted = 0;
};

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
        return TestTasks::wait(store.addNote(text, window, automatic)) == ContextStore::NoteOutcome::saved;
    }

    ScratchFolder folder;
    QDateTime now = berlin(2024, 6, 12, 15, 30);
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};

}
