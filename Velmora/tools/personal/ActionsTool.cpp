/*
 * Finds the shortcut a German, English or Swedish chat message asks for, starts it and words the
 * reply as Markdown. shortcutName() only reads the message; the name it gives can go to
 * runShortcut(), which awaits the runner, logs the name and turns the outcome into the reply.
 */
#include "tools/personal/ActionsTool.h"

#include "engine/Lang.h"
#include "engine/MarkdownText.h"
#include "engine/ResearchLog.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace ActionsTool {

namespace {

// Name and folder are escaped because characters such as "*" in them would otherwise be read as
// Markdown.
QString answer(ShortcutRunner::Outcome outcome, const QString& name, const QString& folderPath) {
    const QString bold = u"**"_s + MarkdownText::escaped(name) + u"**"_s;
    const QString folder = MarkdownText::escaped(folderPath);
    switch (outcome) {
    case ShortcutRunner::Outcome::started:
        return Lang::t(u"Ich starte den Kurzbefehl "_s + bold + u"."_s, u"Starting the shortcut "_s + bold + u"."_s,
                       u"Jag startar genvägen "_s + bold + u"."_s);
    case ShortcutRunner::Outcome::notFound:
        return Lang::t(u"Ich finde keinen Kurzbefehl "_s + bold + u" im Ordner "_s + folder + u"."_s,
                       u"I can't find a shortcut "_s + bold + u" in the folder "_s + folder + u"."_s,
                       u"Jag hittar ingen genväg "_s + bold + u" i mappen "_s + folder + u"."_s);
    case ShortcutRunner::Outcome::failed:
        break;
    }
    return Lang::t(u"Der Kurzbefehl "_s + bold + u" ließ sich nicht starten."_s,
                   u"The shortcut "_s + bold + u" could not be started."_s,
                   u"Genvägen "_s + bold + u" kunde inte startas."_s);
}

}

std::optional<QString> shortcutName(const QString& text) {
    // The lazy group stops at the first place where the rest fits: "Kurzbefehl Morgenroutine aus"
    // gives "Morgenroutine". In a quoted "Licht aus" the closing quote still follows, so "aus"
    // stays in the name.
    static const std::array<Regex, 3> patterns{
        Regex(u"(?i)\\bkurzbefehl\\w*\\s++[„\"“']?(.+?)(?<=\\S)[“\"”']?\\s*(?:(?:aus|starten|ausführen)\\s*)?[.!]?$"_s),
        Regex(u"(?i)\\b(?:run|start|launch)\\s+(?:the\\s+|my\\s+)?shortcut\\s++[„\"“']?(.+?)(?<=\\S)[“\"”']?\\s*[.!]?$"_s),
        Regex(u"(?i)\\bgenväg\\w*\\s++[„\"“']?(.+?)(?<=\\S)[“\"”']?\\s*[.!]?$"_s),
    };
    for (const Regex& pattern : patterns) {
        const std::optional<RegexMatch> match = pattern.firstMatch(text);
        if (!match || match->group(1).isNull())
            continue;
        // A match of punctuation alone, as in "Kurzbefehl !!", trims to nothing and the next
        // pattern is tried.
        const QString name = TextFold::trimmed(match->group(1), u" .!„“”\"'"_s);
        if (!name.isEmpty() && Graphemes::count(name) < 60)
            return name;
    }
    return std::nullopt;
}

QCoro::Task<QString> runShortcut(QString name, ResearchLog& log) {
    auto running = runShortcut(name, log, ShortcutRunner());
    co_return co_await running;
}

// `log` is a reference used after the await, so it must outlive the task; the name is logged
// whatever the outcome.
QCoro::Task<QString> runShortcut(QString name, ResearchLog& log, ShortcutRunner runner) {
    auto starting = runner.start(name);
    const ShortcutRunner::Outcome outcome = co_await starting;
    log.add(u"Kurzbefehl: "_s + name);
    co_return answer(outcome, name, runner.folder());
}

}
