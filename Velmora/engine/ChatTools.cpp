/*
 * Links each kind of chat tool to its name and to the object that does the work. A session's tools
 * come about in two steps: mainSession picks the kinds in a fixed order, then build asks a maker
 * for each one and passes the same log every time. make fits the Maker signature, but a caller can
 * hand build a different one.
 */
#include "engine/ChatTools.h"

#include "documents/TableTool.h"
#include "memory/MemoryTool.h"
#include "platform/lm/EnumNames.h"
#include "tools/personal/CalculatorTool.h"
#include "tools/web/DateTool.h"
#include "tools/web/WeatherTool.h"
#include "tools/web/WebSearchTool.h"
#include "tools/web/WikiTool.h"

namespace {
// The size is written out, so a new kind needs both an entry and a higher count.
constexpr std::array<EnumNames::Entry<ChatTool>, 7> toolNames{{
    {ChatTool::date, "aktuellesDatum"},
    {ChatTool::weather, "wetter"},
    {ChatTool::memory, "gedaechtnis"},
    {ChatTool::calculator, "rechner"},
    {ChatTool::table, "tabelle"},
    {ChatTool::wiki, "wikipediaSuche"},
    {ChatTool::web, "websuche"},
}};
}

namespace ChatTools {
QString toString(ChatTool tool) {
    return EnumNames::nameOf(toolNames, tool);
}

std::optional<ChatTool> fromString(const QString& name) {
    return EnumNames::valueNamed(toolNames, name);
}

std::shared_ptr<Tool> make(ChatTool tool, const std::shared_ptr<ResearchLog>& log) {
    // With no default label, compilers can warn about a kind without a case. DateTool is the only
    // tool here made without the log.
    switch (tool) {
    case ChatTool::date:
        return std::make_shared<DateTool>();
    case ChatTool::memory:
        return std::make_shared<MemoryTool>(log);
    case ChatTool::wiki:
        return std::make_shared<WikiTool>(log, QStringLiteral("de"));
    case ChatTool::web:
        return std::make_shared<WebSearchTool>(log);
    case ChatTool::table:
        return std::make_shared<TableTool>(log);
    case ChatTool::weather:
        return std::make_shared<WeatherTool>(log);
    case ChatTool::calculator:
        return std::make_shared<CalculatorTool>(log);
    }
    return nullptr;
}

QList<ChatTool> mainSession(bool useWiki, bool useWeb) {
    QList<ChatTool> kinds{ChatTool::date, ChatTool::weather, ChatTool::memory, ChatTool::calculator,
                          ChatTool::table};
    if (useWiki)
        kinds.append(ChatTool::wiki);
    if (useWeb)
        kinds.append(ChatTool::web);
    return kinds;
}

ToolList build(const QList<ChatTool>& kinds, const Maker& maker, const std::shared_ptr<ResearchLog>& log) {
    ToolList tools;
    for (ChatTool kind : kinds) {
        // A null tool is skipped, so the result can be shorter than kinds and positions in the two
        // lists need not match.
        if (auto tool = maker(kind, log))
            tools.append(std::move(tool));
    }
    return tools;
}
}
