#include "support/ChatFixture.h"

#include "engine/AppSettings.h"
#include "support/RecordingTool.h"
#include "support/TestTasks.h"

void ChatFixture::restoreSettings() {
    AppSettings& settings = AppSettings::shared();
    settings.setInstructions(AppSettings::defaultInstructions);
    settings.setUseTools(true);
    settings.setUseWiki(true);
    settings.setUseWeb(true);
    settings.setUseLocation(true);
    settings.setAutoUpdate(true);
}

ChatFixture::ChatFixture() {
    restoreSettings();
}

ChatFixture::~ChatFixture() {
    restoreSettings();
    for (const ContextWindow& regular : store.regularWindows())
        store.deleteWindow(regular);
    // The core window may not exist; when it does, it loses its notes but is not deleted like the
    // regular ones.
    if (const auto core = store.coreWindow())
        store.clearNotes(*core);
}

QDateTime ChatFixture::monday() {
    // The zone is named, so the moment is the same whatever zone the machine is set to.
    return QDateTime(QDate(2025, 3, 3), QTime(9, 30), QTimeZone("Europe/Berlin"));
}

std::shared_ptr<Tool> ChatFixture::standInTool(ChatTool kind, const std::shared_ptr<ResearchLog>&) {
    return std::make_shared<RecordingTool>(ChatTools::toString(kind), QStringLiteral("Ergebnis"));
}

ChatMessage ChatFixture::question(const QString& text) {
    return ChatMessage(true, text);
}

ChatMessage ChatFixture::answer(const QString& text, bool working) {
    ChatMessage message(false, text);
    message.working = working;
    return message;
}

QStringList ChatFixture::toolNames(const ToolList& tools) {
    QStringList names;
    for (const auto& tool : tools)
        names.append(tool->name());
    return names;
}

ContextWindow ChatFixture::window(const QString& name, int capacity, const QStringList& notes) {
    const ContextWindow created = *store.createWindow(name, capacity);
    for (const QString& note : notes)
        addNote(created, note);
    return created;
}

ContextWindow ChatFixture::coreWithNotes(const QStringList& notes) {
    store.ensureCore();
    const ContextWindow core = *store.coreWindow();
    for (const QString& note : notes)
        addNote(core, note);
    return core;
}

void ChatFixture::addNote(const ContextWindow& window, const QString& text) {
    // ASSERT_EQ returns from a void function, so it can stand here but not in window() or
    // coreWithNotes(), which return a value.
    ASSERT_EQ(TestTasks::wait(store.addNote(text, window, false)), ContextStore::NoteOutcome::saved) << text.toStdString();
}
