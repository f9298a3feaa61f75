#pragma once

#include "engine/ResearchLog.h"
#include "platform/lm/Tool.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The tools a chat can offer the model, in the order its sessions list them.
enum class ChatTool { date, weather, memory, calculator, table, wiki, web };

namespace ChatTools {
// The name the model sees, e.g. "gedaechtnis".
QString toString(ChatTool tool);
std::optional<ChatTool> fromString(const QString& name);

// Makes one tool writing into the chat's log; none for a kind that has no tool yet.
using Maker = std::function<std::shared_ptr<Tool>(ChatTool, const std::shared_ptr<ResearchLog>&)>;
std::shared_ptr<Tool> make(ChatTool tool, const std::shared_ptr<ResearchLog>& log);

// The kinds of the main session: the five basic tools, then Wikipedia and web search
// where they are switched on.
QList<ChatTool> mainSession(bool useWiki, bool useWeb);
// The tools of the kinds, in order, leaving out kinds the maker has no tool for.
ToolList build(const QList<ChatTool>& kinds, const Maker& maker, const std::shared_ptr<ResearchLog>& log);
}
