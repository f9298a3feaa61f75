#pragma once

#include "engine/ChatModel.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

// A chat on the scripted model with known settings, a fixed "today" (Monday, 3 March
// 2025 in Berlin) and tools that answer with fixed texts; clears the memory afterwards.
class ChatFixture : public ::testing::Test {
public:
    // The default instructions and every switch on, as on a fresh installation.
    static void restoreSettings();

protected:
    ChatFixture();
    ~ChatFixture() override;

    static QDateTime monday();
    // Every kind of tool, each a recording stand-in named as the model sees it.
    static std::shared_ptr<Tool> standInTool(ChatTool kind, const std::shared_ptr<ResearchLog>& log);
    static ChatMessage question(const QString& text);
    static ChatMessage answer(const QString& text, bool working = false);
    static QStringList toolNames(const ToolList& tools);

    ContextWindow window(const QString& name, int capacity, const QStringList& notes = {});
    ContextWindow coreWithNotes(const QStringList& notes);
    void addNote(const ContextWindow& window, const QString& text);

    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    ContextStore& store = ContextStore::shared();
    ChatModel chat{[] { return monday(); }, &ChatFixture::standInTool};
};
