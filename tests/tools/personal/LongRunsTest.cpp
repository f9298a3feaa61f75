/*
 * Guards the request patterns against input on which a regular expression backtracks for too long.
 * Each case is read with one blank between its head and tail and again with 20,000 of them, for
 * spaces, tabs and line breaks in turn. Both readings must match the same expected value, and no
 * regex time-out may be recorded meanwhile.
 */
#include "support/RegexTimeOuts.h"
#include "tools/personal/ActionsTool.h"
#include "tools/personal/CalendarParsing.h"

#include <functional>
#include <gtest/gtest.h>

// A long run of blanks, tabs or line breaks in a request gives the answer a short run gives,
// and no pattern gives up on it.
namespace {

using Reading = std::function<std::optional<QString>(const QString&)>;

// The run of blanks goes between head and tail; an empty tail puts it at the end of the request.
// withShortRun is the expected value for the long run as well.
struct Case {
    const char* name;
    Reading read;
    QString head;
    QString tail;
    std::optional<QString> withShortRun;
};

// Collapses whitespace inside the found text, so a result that kept part of the run still compares
// equal. "(none)" keeps a missing result apart from an empty one.
QString shown(const std::optional<QString>& found) {
    return found ? found->simplified() : QStringLiteral("(none)");
}

// Reduces the check-off result to its target, so that it fits the same Reading signature as the
// other parsers.
std::optional<QString> checkedOff(const QString& text) {
    const auto found = CalendarParsing::checkOff(text);
    return found ? std::optional(found->target) : std::nullopt;
}

}

TEST(LongRuns, RequestPartsReadAsWithAShortRun) {
    const Reading checkOff = checkedOff;
    const Reading reminder = CalendarParsing::reminderTitle;
    const Reading place = CalendarParsing::location;
    const Reading shortcut = ActionsTool::shortcutName;
    const Case cases[] = {
        {"no check-off", checkOff, QStringLiteral("Milch"), QStringLiteral("x"), std::nullopt},
        {"check-off without its end", checkOff, QStringLiteral("Hake Milch"), QStringLiteral("x"), std::nullopt},
        {"check-off", checkOff, QStringLiteral("Milch"), QStringLiteral("ist erledigt"), QStringLiteral("Milch")},
        {"check-off with its verb", checkOff, QStringLiteral("Hake"), QStringLiteral("Milch ab"), QStringLiteral("Milch")},
        {"check-off of nothing", checkOff, QStringLiteral("erledigt"), QString(), std::nullopt},
        {"reminder", reminder, QStringLiteral("Erinnere mich an Oma"), QString(), QStringLiteral("Oma")},
        {"reminder with its day", reminder, QStringLiteral("Erinnere mich an Oma"), QStringLiteral("morgen um 9"),
         QStringLiteral("Oma")},
        {"place at the end", place, QStringLiteral("Treffen in Berlin"), QStringLiteral("!"), QStringLiteral("Berlin")},
        {"place not at the end", place, QStringLiteral("Treffen in Berlin"), QStringLiteral("x"), std::nullopt},
        {"shortcut", shortcut, QStringLiteral("Starte Kurzbefehl Licht"), QString(), QStringLiteral("Licht")},
        {"shortcut before a last line", shortcut, QStringLiteral("Starte Kurzbefehl Licht"), QStringLiteral("\nx"),
         std::nullopt},
        {"shortcut with its verb", shortcut, QStringLiteral("Kurzbefehl Licht"), QStringLiteral("aus"), QStringLiteral("Licht")},
        {"shortcut in English", shortcut, QStringLiteral("run shortcut Lights"), QStringLiteral("!"), QStringLiteral("Lights")},
    };
    for (const QChar blank : {QChar(u' '), QChar(u'\t'), QChar(u'\n')}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " over a run of U+" + QString::number(blank.unicode(), 16).toStdString());
            // Created anew for each case and before the reads, so a recorded time-out belongs to
            // the case named in the trace.
            const RegexTimeOuts timeOuts;
            EXPECT_EQ(shown(c.read(c.head + blank + c.tail)), shown(c.withShortRun));
            EXPECT_EQ(shown(c.read(c.head + QString(20'000, blank) + c.tail)), shown(c.withShortRun));
            // A pattern that gives up can look like one that does not match. For cases expecting
            // no result, this is the check that tells the two apart.
            EXPECT_EQ(timeOuts.messages(), QStringList());
        }
    }
}
