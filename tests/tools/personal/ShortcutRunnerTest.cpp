/*
 * Checks the way from a sentence such as "Run my shortcut Good Morning." to a running script.
 * ActionsTool takes the name out of the sentence, ShortcutRunner looks it up among the executables
 * of one folder and starts it, and the reply and the log tell what happened. The later tests start
 * real shell scripts, which report back through files in their working directory. Those results
 * arrive from another process, so the tests poll for them and keep the Qt event loop running
 * meanwhile.
 */
#include "tools/personal/ActionsTool.h"

#include "engine/MarkdownText.h"
#include "engine/ResearchLog.h"
#include "platform/store/DataFolder.h"

#include "support/MappedCases.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A failed assertion leaves just this helper, not the calling test. The file is closed before
// anyone runs it, since Linux refuses to execute a file that is still open for writing.
void writeScript(const QString& path, const QByteArray& body, bool executable = true) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The shell creates the file before it writes the line: wait for the whole line.
bool hasLine(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
}

// Events are processed between the looks so that Qt can handle the started process. The last look
// after the loop still catches a line written right at the deadline.
bool waitForFile(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!hasLine(path) && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return hasLine(path);
}

// Takes a path under /proc. An ended child keeps its entry there until its parent collects it, and
// for a QProcess that takes a running event loop, so plain sleeping wouldn't do.
bool waitUntilGone(const QString& process) {
    QDeadlineTimer deadline(5000);
    while (QFile::exists(process) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return !QFile::exists(process);
}

}

// Quotes, closing punctuation and the split-off German "aus" don't belong to the name. A general
// question still yields its remaining words, so a result here doesn't prove that such a shortcut
// exists; that is decided by the lookup in the folder.
TEST(ShortcutNames, NameOfTheShortcutToRun) {
    expectMapped<QString>(ActionsTool::shortcutName, {
        {"Führe den Kurzbefehl Morgenroutine aus", u"Morgenroutine"_s},
        {"Starte Kurzbefehl „Morgenroutine“!", u"Morgenroutine"_s},
        {"Run my shortcut Good Morning.", u"Good Morning"_s},
        {"launch the shortcut Focus", u"Focus"_s},
        {"Kör genvägen Hemma", u"Hemma"_s},
        {"Welche Kurzbefehle habe ich?", u"habe ich?"_s},
        {"Kurzbefehl \"..\"", std::nullopt},
        {"Wie spät ist es?", std::nullopt},
    });
    // The longest accepted name has 59 characters; the added "y" makes it 60 and the result empty.
    const QString fiftyNine(59, u'x');
    EXPECT_EQ(ActionsTool::shortcutName(u"Kurzbefehl "_s + fiftyNine), fiftyNine);
    EXPECT_EQ(ActionsTool::shortcutName(u"Kurzbefehl "_s + fiftyNine + u"y"_s), std::nullopt);
}

// A name matches regardless of case and with or without the file extension, but it must be
// complete: "Morgen" doesn't find "Morgenroutine.sh".
TEST(ShortcutRunner, OnlyListedExecutablesAreFound) {
    ScratchFolder folder;
    QDir().mkpath(folder.path(u"shortcuts"_s));
    writeScript(folder.path(u"shortcuts/Morgenroutine.sh"_s), "true\n");
    writeScript(folder.path(u"shortcuts/notes"_s), "true\n", false);
    writeScript(folder.path(u"outside"_s), "true\n");
    // The target is executable, yet reached through a link inside the folder it still has to be
    // refused.
    QFile::link(folder.path(u"outside"_s), folder.path(u"shortcuts/link"_s));
    const ShortcutRunner runner(folder.path(u"shortcuts"_s));

    EXPECT_EQ(runner.executable(u"morgenroutine"_s), folder.path(u"shortcuts/Morgenroutine.sh"_s));
    EXPECT_EQ(runner.executable(u"Morgenroutine.sh"_s), folder.path(u"shortcuts/Morgenroutine.sh"_s));
    for (const QString& refused : {u"notes"_s, u"link"_s, u"../outside"_s, u"..\\outside"_s, u"."_s, u".."_s,
                                   u"sub/Morgenroutine"_s, folder.path(u"outside"_s), u"Morgen"_s, QString()}) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_EQ(runner.executable(refused), std::nullopt);
    }
}

TEST(ShortcutRunner, RunsAListedScriptWithoutArgumentsAndAnswers) {
    ScratchFolder data;
    // Has to come before defaultFolder(), which is expected to lie in the scratch folder from here
    // on.
    DataFolder::overridePaths(data.path(), QString());
    const QString shortcuts = ShortcutRunner::defaultFolder();
    QDir().mkpath(shortcuts);
    // The script records its arguments: there must be none.
    writeScript(shortcuts + u"/Good Morning"_s, "echo \"args:$#\" > \"$PWD/ran\"\n");
    UiLanguage english(Lang::en);
    ResearchLog log;

    // The reply repeats the name as the user typed it, not as the file is spelled.
    EXPECT_EQ(TestTasks::wait(ActionsTool::runShortcut(u"good morning"_s, log)), u"Starting the shortcut **good morning**."_s);
    ASSERT_TRUE(waitForFile(shortcuts + u"/ran"_s));
    QFile ran(shortcuts + u"/ran"_s);
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(ran.readAll().trimmed(), "args:0");

    // The path is escaped because the reply is Markdown, where characters of a folder name could
    // turn into formatting.
    EXPECT_EQ(TestTasks::wait(ActionsTool::runShortcut(u"../ran"_s, log)),
              u"I can't find a shortcut **../ran** in the folder "_s + MarkdownText::escaped(shortcuts) + u"."_s);
    // Refused names are logged as well, and the log keeps its German wording under an English
    // interface.
    EXPECT_EQ(log.entries(), (QStringList{u"Kurzbefehl: good morning"_s, u"Kurzbefehl: ../ran"_s}));
    DataFolder::overridePaths(QString(), QString());
}

// The file is executable, so the lookup accepts it, but its first line names an interpreter that
// doesn't exist and the start fails. The user must hear that it couldn't be started, not that it
// wasn't found.
TEST(ShortcutRunner, AScriptThatCannotStartIsReported) {
    ScratchFolder folder;
    QFile broken(folder.path(u"Broken"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("#!/nonexistent/interpreter\n");
    broken.close();
    broken.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    UiLanguage german(Lang::de);
    ResearchLog log;
    EXPECT_EQ(TestTasks::wait(ActionsTool::runShortcut(u"Broken"_s, log, ShortcutRunner(folder.path()))),
              u"Der Kurzbefehl **Broken** ließ sich nicht starten."_s);
}

// The app's programs must not outlive it (LeakSanitizer found the process left behind).
TEST(ShortcutRunner, AShortcutStillRunningEndsWithItsOwner) {
    ScratchFolder folder;
    // exec replaces the shell by sleep under the same process id, so the id in the file belongs to
    // the process that has to end.
    writeScript(folder.path(u"Forever"_s), "echo $$ > \"$PWD/pid\"\nexec sleep 30\n");
    auto owner = std::make_unique<QObject>();
    // Neither the two-minute limit nor the 30 seconds of sleep can pass within the five seconds of
    // waitUntilGone(), so the end must come from the owner.
    const ShortcutRunner runner(folder.path(), std::chrono::minutes(2), owner.get());
    ASSERT_EQ(TestTasks::wait(runner.start(u"Forever"_s)), ShortcutRunner::Outcome::started);
    ASSERT_TRUE(waitForFile(folder.path(u"pid"_s)));
    const QString process = u"/proc/"_s + QString::fromLatin1(folder.read(u"pid"_s).trimmed());
    // Without this check a process that had already ended would pass the test.
    ASSERT_TRUE(QFile::exists(process));

    owner.reset();

    EXPECT_TRUE(waitUntilGone(process));
}

TEST(ShortcutRunner, AShortcutThatRunsTooLongIsStopped) {
    ScratchFolder folder;
    writeScript(folder.path(u"Forever"_s), "echo $$ > \"$PWD/pid\"\nexec sleep 30\n");
    // 300 ms is far less than the script's 30 seconds, so its end must come from the limit. It
    // also has to leave the script time to write its id and be seen alive below.
    const ShortcutRunner runner(folder.path(), std::chrono::milliseconds(300));
    ASSERT_EQ(TestTasks::wait(runner.start(u"Forever"_s)), ShortcutRunner::Outcome::started);
    ASSERT_TRUE(waitForFile(folder.path(u"pid"_s)));
    const QString process = u"/proc/"_s + QString::fromLatin1(folder.read(u"pid"_s).trimmed());
    EXPECT_TRUE(QFile::exists(process));
    EXPECT_TRUE(waitUntilGone(process));
}
