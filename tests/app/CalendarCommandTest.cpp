/*
 * Runs the built program as child processes against a scratch home and checks the exit code, the
 * two output streams and the calendar files left on disk. A test lays out its files through the
 * fixture, then start() launches a process and finish() waits for it and collects an Outcome;
 * ask() does both for one question. Failing saves are provoked from outside, by a file size limit
 * or a small full tmpfs, and a missing module by running a lone copy of the program. The child's
 * environment is put together at each start, so variables must be set before the run they are
 * meant for.
 */
#include "support/LoaderLog.h"
#include "support/PrivateHome.h"
#include "support/ScratchFolder.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The macro must expand to a string literal: the compiler joins it with the path after it.
const QString velmoraProgram = QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora");

// finish() fills this by position, so the order of the fields matters: both texts are QStrings,
// and swapping them would still compile.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Padded to two digits, so ware(3) is "Ware 03" and ware(20) is "Ware 20". Without the zero, "Ware
// 1" would also be the beginning of "Ware 10", and a question about one could match the other.
QString ware(int number) {
    return u"Ware "_s + QString::number(number).rightJustified(2, u'0');
}

// One file of to-dos "Ware 01", "Ware 02", …
QByteArray todoList(int count) {
    // Lines end in CRLF, as iCalendar requires; the checks that count lines in the saved file
    // search for the CRLF too.
    QByteArray file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    // The UID carries the plain number and the summary the padded one: the third entry is ware-3
    // with "Ware 03". A count of 0 gives a calendar without entries.
    for (int i = 1; i <= count; ++i)
        file += "BEGIN:VTODO\r\nUID:ware-" + QByteArray::number(i) + "\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:" +
                ware(i).toUtf8() + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
    return file + "END:VCALENDAR\r\n";
}

// `velmora ask` as commands from a terminal, with a private home whose calendar folder is
// ~/.local/share/calendars, English messages and no model.
class CalendarCommandTest : public ::testing::Test {
protected:
    CalendarCommandTest() {
        QDir().mkpath(calendars());
        QDir().mkpath(folder.path(u"runtime"_s));
        // Mode 0700, which the XDG specification demands of a runtime folder.
        QFile::setPermissions(folder.path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString calendars() const { return folder.path(u"home/.local/share/calendars"_s); }

    // Makes the collection's folder first, so a test can write into a new collection at once. The
    // bytes go in as given, which lets tests write broken calendars and plain files such as
    // displayname.
    void writeCalendarFile(const QString& collection, const QString& name, const QByteArray& bytes) const {
        QDir(calendars()).mkpath(collection);
        folder.write(u"home/.local/share/calendars/"_s + collection + u"/"_s + name, bytes);
    }

    // The test's variables are applied last, so they win over those of the private home.
    QProcessEnvironment environment() const {
        QProcessEnvironment settings = PrivateHome::environment(folder);
        for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
            // Inserting an empty value would leave the variable defined, which a program can tell
            // from one that is not there.
            if (variable.value().isEmpty())
                settings.remove(variable.key());
            else
                settings.insert(variable.key(), variable.value());
        }
        return settings;
    }

    // Returns without waiting, so several processes can run side by side. The caller owns the
    // process and has to keep it until finish() has read it.
    std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments) const {
        auto process = std::make_unique<QProcess>();
        // Has to come before start(): a running process no longer takes a new environment.
        process->setProcessEnvironment(environment());
        process->start(program, arguments);
        // Standard input ends at once, so a child that reads it sees the end of input instead of
        // waiting.
        process->closeWriteChannel();
        return process;
    }

    static Outcome finish(QProcess& process) {
        // A timeout after two minutes is recorded as a failure but doesn't stop the test; the
        // output so far is still collected.
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    Outcome ask(const QString& question, const QString& program = velmoraProgram) const {
        const auto process = start(program, {u"ask"_s, question});
        return finish(*process);
    }

    // As on a full disk: every write into a file fails (EFBIG), also for root.
    Outcome askWithoutRoom(const QString& question) const {
        // Past the limit the kernel sends SIGXFSZ, which would kill the program; ignored, it
        // leaves the write to fail with EFBIG, and an ignored signal stays ignored across exec.
        // The limit holds for regular files, so output through the pipes still arrives. Program
        // and question come in as $0 and $1, so the shell never parses their text.
        const auto process = start(u"sh"_s, {u"-c"_s, uR"(trap "" XFSZ; ulimit -f 0; exec "$0" ask "$1")"_s,
                                             velmoraProgram, question});
        return finish(*process);
    }

    ScratchFolder folder;
    // Set for the next runs; an empty value removes the variable.
    QHash<QString, QString> variables;
};

}

TEST_F(CalendarCommandTest, CheckingOffFromManyProcessesAtOnceLosesNoChange) {
    constexpr int count = 20;
    writeCalendarFile(u"einkauf"_s, u"liste.ics"_s, todoList(count));

    // All processes are started before the first is waited for, so that their changes to the one
    // file overlap.
    std::vector<std::unique_ptr<QProcess>> running;
    for (int i = 1; i <= count; ++i)
        running.push_back(start(velmoraProgram, {u"ask"_s, u"Hake "_s + ware(i) + u" ab"_s}));
    for (int i = 1; i <= count; ++i) {
        // To-dos count from 1 and the vector from 0: "Ware 01" belongs to running[0].
        const Outcome run = finish(*running[size_t(i - 1)]);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, u"Checked off: "_s + ware(i) + u" ✓\n"_s);
    }

    // Each said so, and none of them lost another's change.
    const QByteArray file = folder.read(u"home/.local/share/calendars/einkauf/liste.ics"_s);
    // If two processes had read the same state and both written it back, the later write would
    // undo the earlier check-off and the count would fall below 20. The next count shows that no
    // to-do was dropped or doubled on the way.
    EXPECT_EQ(file.count("STATUS:COMPLETED\r\n"), count) << file.toStdString();
    EXPECT_EQ(file.count("BEGIN:VTODO\r\n"), count);
}

TEST_F(CalendarCommandTest, AFailedCalendarSaveEndsWithAnErrorCode) {
    // The name in this file is the one the refusal shows: „Einkauf“, while the path in the same
    // message keeps the folder's einkauf.
    writeCalendarFile(u"einkauf"_s, u"displayname"_s, "Einkauf");
    writeCalendarFile(u"einkauf"_s, u"liste.ics"_s, todoList(1));
    const QString list = calendars() + u"/einkauf"_s;
    // Taken before the failing runs, to compare byte for byte afterwards.
    const QByteArray before = folder.read(u"home/.local/share/calendars/einkauf/liste.ics"_s);

    const Outcome reminder = askWithoutRoom(u"Erinnere mich morgen an die Steuer"_s);
    const Outcome checkOff = askWithoutRoom(u"Hake Ware 01 ab"_s);

    EXPECT_EQ(reminder.exitCode, 1);
    EXPECT_EQ(reminder.out, QString());
    EXPECT_EQ(reminder.err, u"The reminder couldn't be saved. I can't write into „Einkauf“ "
                            u"(~/.local/share/calendars/einkauf).\n"_s);
    EXPECT_EQ(checkOff.exitCode, 1);
    EXPECT_EQ(checkOff.err, u"The task couldn't be checked off.\n"_s);
    // Just the two files from the setup: the failed reminder left no new visible file in the
    // list's folder.
    EXPECT_EQ(QDir(list).entryList(QDir::Files), (QStringList{u"displayname"_s, u"liste.ics"_s}));
    EXPECT_EQ(folder.read(u"home/.local/share/calendars/einkauf/liste.ics"_s), before);
}

// A day that does not exist is not shown, written or reminded of: each way of asking for it
// says so and ends with an error code, as a save that failed does. A day that exists is shown.
TEST_F(CalendarCommandTest, AnImpossibleDateEndsWithAnErrorCode) {
    // Showing a day in English and German, adding an event and setting a reminder. February 30
    // exists in no year, April has 30 days, and 2027 is not a leap year, so the outcome doesn't
    // depend on the day the test runs.
    for (const QString& question : {u"What's on February 30?"_s, u"Was steht am 31.4.2027 an?"_s,
                                    u"Add dentist on April 31, 2027 at 9 am to my calendar"_s,
                                    u"Remind me on 2027-02-29 at 9 am to pay the rent"_s}) {
        const Outcome run = ask(question);
        EXPECT_EQ(run.exitCode, 1) << question.toStdString() << ": " << run.out.toStdString();
        EXPECT_EQ(run.out, QString()) << question.toStdString();
        EXPECT_TRUE(run.err.contains(u"doesn't exist"_s)) << question.toStdString() << ": " << run.err.toStdString();
    }
    // A refused event or reminder might have made a collection, which is allowed here as long as
    // no .ics file is in it.
    for (const QString& collection : QDir(calendars()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_TRUE(QDir(calendars() + u'/' + collection).entryList({u"*.ics"_s}, QDir::Files).isEmpty()) << collection.toStdString();

    // February 28 exists in every year, and the calendar is empty, so the answer is the one for a
    // day without events.
    const Outcome possible = ask(u"What's on February 28?"_s);
    EXPECT_EQ(possible.exitCode, 0) << possible.err.toStdString();
    EXPECT_TRUE(possible.out.startsWith(u"Nothing in your calendar on "_s)) << possible.out.toStdString();
}

// A desktop set to US English showed today's mail at "1:44 PM" while the calendar said
// "12:00–13:00": clock times follow the interface language as every answer does.
TEST_F(CalendarCommandTest, ClockTimesInOneLanguageShareOneFormat) {
    const QDate today = QDate::currentDate();
    const QString day = today.toString(u"yyyyMMdd"_s);
    // The times have neither a Z nor a time zone, which makes them local wall-clock times: noon
    // stays 12:00 wherever the test runs.
    writeCalendarFile(u"privat"_s, u"essen.ics"_s,
                      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:essen\r\n"
                      "DTSTAMP:20261201T080000Z\r\nDTSTART:" + day.toLatin1() + "T120000\r\nDTEND:" + day.toLatin1() +
                      "T130000\r\nSUMMARY:Lunch\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // A Maildir consists of these three folders; mail not yet seen by a reader lies in new.
    for (const QString& part : {u"new"_s, u"cur"_s, u"tmp"_s})
        QDir().mkpath(folder.path(u"home/Maildir/"_s + part));
    // 13:44 reads differently in the two formats, "13:44" or "1:44 PM", so the answer shows which
    // one was used.
    folder.write(u"home/Maildir/new/1.mail"_s,
                 "From: Anna <anna@example.com>\r\nSubject: Hello\r\nDate: " +
                     QDateTime(today, QTime(13, 44)).toString(Qt::RFC2822Date).toLatin1() +
                     "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHi\r\n");
    // The first locale writes times with AM and PM, the second with 24 hours; both must give the
    // same format.
    for (const QString& locale : {u"en_US.UTF-8"_s, u"en_GB.UTF-8"_s}) {
        // LC_ALL and LC_TIME take precedence over LANG. The empty values remove them, so a setting
        // inherited from the machine can't decide instead.
        variables = {{u"LANG"_s, locale}, {u"LC_ALL"_s, QString()}, {u"LC_TIME"_s, QString()}};
        const Outcome agenda = ask(u"What's on my calendar today?"_s);
        const Outcome mail = ask(u"Do I have new emails?"_s);
        EXPECT_TRUE(agenda.out.contains(u"12:00–13:00"_s)) << locale.toStdString() << ": " << agenda.out.toStdString();
        EXPECT_TRUE(mail.out.contains(u"13:44"_s)) << locale.toStdString() << ": " << mail.out.toStdString();
        EXPECT_FALSE(mail.out.contains(u"PM"_s)) << locale.toStdString() << ": " << mail.out.toStdString();
    }
}

// A disk of its own that is full: a small file system in a mount namespace of the test's. With
// no inode left, not even the first calendar can be made: that said there was no calendar.
TEST_F(CalendarCommandTest, SavingOnAFullDiskSaysTheDiskIsFull) {
    // Tries the same namespaces with a command that does nothing. A missing unshare, a crash or a
    // refusal by the kernel skips the test, since none of these says anything about the program.
    QProcess probe;
    probe.start(u"unshare"_s, {u"-rm"_s, u"true"_s});
    if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespaces for this user";
    struct Case {
        // Mount options of the tmpfs.
        const char* disk;
        // Shell command run on the fresh disk before it is filled; "true" leaves it without
        // folders.
        const char* folders;
        QString question;
        QString refusal;
    };
    // In the first case the list's folder exists and there is no space left for data. In the
    // others the tmpfs root takes one of the two inodes and the fill file the second, so no folder
    // can be made and the refusal names the calendar folder itself.
    const Case cases[] = {
        {"size=256k", "mkdir \"$1/einkauf\"", u"Erinnere mich morgen an die Steuer"_s,
         u"The reminder couldn't be saved. The disk is full, I can't write into „einkauf“ "
         u"(~/.local/share/calendars/einkauf).\n"_s},
        {"size=256k,nr_inodes=2", "true", u"Trag morgen um 10 Uhr Zahnarzt ein"_s,
         u"The event couldn't be saved. The disk is full, I can't write into the calendar folder "
         u"(~/.local/share/calendars).\n"_s},
        {"size=256k,nr_inodes=2", "true", u"Erinnere mich morgen an die Steuer"_s,
         u"The reminder couldn't be saved. The disk is full, I can't write into the calendar folder "
         u"(~/.local/share/calendars).\n"_s},
    };
    // dd writes until the disk is full and so ends with an error; the semicolon after it lets the
    // program run all the same. If the mount or the folder command fails, the program is never
    // started and the expected refusal is missing. eval is what expands the "$1" inside the folder
    // command.
    const QString script = uR"(mount -t tmpfs -o "$3" tmpfs "$1" && eval "$4" &&
        { dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null; exec "$2" ask "$5"; })"_s;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.question.toStdString() + " on " + c.disk);
        // The "sh" after the script becomes $0, so the calendar folder is $1, the program $2, the
        // mount options $3, the folder command $4 and the question $5. The mount lies over the
        // calendar folder in the child's namespace alone and goes away with it.
        const auto process = start(u"unshare"_s, {u"-rm"_s, u"sh"_s, u"-c"_s, script, u"sh"_s, calendars(), velmoraProgram,
                                                  QString::fromLatin1(c.disk), QString::fromLatin1(c.folders), c.question});
        const Outcome run = finish(*process);

        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_EQ(run.err, c.refusal);
    }
}

TEST_F(CalendarCommandTest, SkippedCalendarFilesStayOffTheTerminal) {
    writeCalendarFile(u"privat"_s, u"kaputt.ics"_s, "kein Kalender\r\n");

    const Outcome run = ask(u"What's on my calendar today?"_s);

    EXPECT_EQ(run.exitCode, 0);
    // The note belongs to the answer on standard output, and the run still counts as a success.
    EXPECT_TRUE(run.out.endsWith(u"One calendar file couldn't be read and is left out.\n"_s)) << run.out.toStdString();
    EXPECT_EQ(run.err, QString());
}

// libical and the code over it are a module, loaded with the first calendar file read or
// written. Without the module (the program alone in its folder, none installed) no file can be
// read or written: the answers are those for files that cannot be read and saves that fail,
// never a crash nor an agenda that looks empty.
TEST_F(CalendarCommandTest, CalendarFilesAreReadByAModuleAndWithoutItTheAnswersSaySo) {
    const QByteArray tomorrow = QDate::currentDate().addDays(1).toString(u"yyyyMMdd"_s).toLatin1();
    const QString bare = folder.path(u"bare/velmora"_s);
    QDir().mkpath(folder.path(u"bare"_s));
    // The later cases need this copy, so the test ends here if it can't be made.
    ASSERT_TRUE(QFile::copy(velmoraProgram, bare));
    struct Case {
        const char* name;
        QString program;
        // Whether the event's and the to-do's files are written before the run.
        bool calendarFiles;
        QString question;
        int exitCode;
        QString out;  // what it holds
        QString err;
        bool moduleLoaded;
    };
    // Both files: the event's and the to-do's.
    const QString unreadable = u"2 calendar files couldn't be read and are left out.\n"_s;
    // The first case has the module at hand but no file to read, so it must stay unloaded. The
    // unreadable files are counted together whatever the question is about: asking for the agenda
    // also counts the to-do list. Checking off ends with 0, as a task that isn't found is an
    // answer and not a failed save.
    const Case cases[] = {
        {"no calendar file", velmoraProgram, false, u"Was habe ich morgen vor?"_s, 0, u"Nothing in your calendar on "_s,
         QString(), false},
        {"the agenda", velmoraProgram, true, u"Was habe ich morgen vor?"_s, 0, u"\n• Zahnarzt – 10:00–11:00\n"_s,
         QString(), true},
        {"the agenda, no module", bare, true, u"Was habe ich morgen vor?"_s, 0, unreadable, QString(), false},
        {"the reminders, no module", bare, true, u"Welche Aufgaben habe ich?"_s, 0, unreadable, QString(), false},
        {"a new event, no module", bare, false, u"Trag morgen um 10 Uhr Friseur ein"_s, 1, QString(),
         u"The event couldn't be saved. I can't write into „Calendar“ (~/.local/share/calendars/calendar).\n"_s, false},
        {"checking off, no module", bare, true, u"Hake Ware 01 ab"_s, 0,
         u"I can't find an open task “Ware 01”.\n\n"_s + unreadable, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty calendar folder, so nothing an earlier case left can
        // change its answer.
        QDir(calendars()).removeRecursively();
        QDir().mkpath(calendars());
        if (c.calendarFiles) {
            writeCalendarFile(u"privat"_s, u"zahnarzt.ics"_s,
                              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:zahnarzt\r\n"
                              "DTSTAMP:20261201T080000Z\r\nDTSTART:" + tomorrow + "T100000\r\nDTEND:" + tomorrow +
                              "T110000\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
            writeCalendarFile(u"einkauf"_s, u"liste.ics"_s, todoList(1));
        }
        const QByteArray before = folder.read(u"home/.local/share/calendars/einkauf/liste.ics"_s);
        // A log of its own for each case: "the agenda" logs under loader-the-agenda. The loader
        // adds the process number to this name.
        const QString log = folder.path(u"loader-"_s + QString::fromLatin1(c.name).replace(u' ', u'-'));
        // The loader reports each library it opens. Sent to a file, the report stays out of
        // standard error, which is compared in full below.
        variables = {{u"LD_DEBUG"_s, u"files"_s}, {u"LD_DEBUG_OUTPUT"_s, log}};

        const Outcome run = ask(c.question, c.program);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Every text contains the empty one, so the second half is needed: an empty expectation
        // holds only for empty output.
        EXPECT_TRUE(run.out.contains(c.out) && (c.out.isEmpty() == run.out.isEmpty())) << run.out.toStdString();
        EXPECT_EQ(run.err, c.err);
        const QStringList loaded = LoaderLog::mappedLibraries(log);
        // Guards the two checks below: with an empty log, "not loaded" would pass without having
        // been seen.
        ASSERT_TRUE(loaded.contains(u"libQt6Core.so.6"_s)) << "the loader listed no libraries";
        EXPECT_EQ(loaded.contains(u"velmora-calendar.so"_s), c.moduleLoaded) << loaded.join(u' ').toStdString();
        EXPECT_EQ(loaded.contains(u"libical.so.3"_s), c.moduleLoaded) << loaded.join(u' ').toStdString();
        // Nothing was written without the module: the to-do stays open.
        EXPECT_EQ(folder.read(u"home/.local/share/calendars/einkauf/liste.ics"_s), before);
    }
    EXPECT_TRUE(QDir(calendars() + u"/calendar"_s).entryList({u"*.ics"_s}, QDir::Files).isEmpty());
}
