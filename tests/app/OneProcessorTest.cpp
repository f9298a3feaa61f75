#include "app/AppQuit.h"
#include "app/RootView.h"
#include "app/SingleInstance.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/process/QuitSignals.h"
#include "platform/process/Workers.h"
#include "platform/store/DataFolder.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include "support/PdfBuilder.h"
#include "support/PrivateHome.h"
#include "support/ProcessorLimit.h"
#include "support/ScratchFolder.h"
#include "support/TestCalendar.h"
#include "support/UiLanguage.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// On one processor Qt's global pool has a single thread. Work there that waited for more work
// queued behind it (a parallel scan inside a pooled job) waited for good, and the window's
// thread, whose large fills and scaling Qt splits over the same pool, froze behind it. These
// tests run the everyday commands and window turns on one processor, and with one thread in
// each pool, so that the next such wait shows on any machine.

namespace {

const QString velmoraProgram = QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora");
// Far beyond what any of these takes on a busy machine: only a command that waits for
// itself gets near it.
constexpr int hangMs = 60000;

QByteArray calendarFile(const QByteArray& components) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + components + "END:VCALENDAR\r\n";
}

QByteArray event(const QByteArray& uid, const QDateTime& start, const QByteArray& summary) {
    const QByteArray at = start.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1();
    const QByteArray end = start.addSecs(3600).toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1();
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20261201T080000Z\r\nDTSTART:" + at + "\r\nDTEND:" + end +
           "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

QByteArray todo(const QByteArray& uid, const QByteArray& summary) {
    return "BEGIN:VTODO\r\nUID:" + uid + "\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:" + summary +
           "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n";
}

const QString tableScript =
    uR"({"structured": {"titel": "Budget", "spalten": ["Posten", "Betrag"], "zeilen": [{"werte": ["Miete", "800"]},)"
    uR"( {"werte": ["Essen", "300"]}, {"werte": ["Strom", "60"]}]}})"_s;
const QString routedAsAnswer =
    uR"({"structured": {"art": "antwort", "suchanfrage": "", "thema": "", "text": "", "zielsprache": ""}})"_s;

// A command as typed in a terminal; `script` is what the scripted model answers (none: no
// model), `shows` a text its answer must hold.
struct Command {
    const char* name;
    QStringList arguments;
    std::optional<QString> script;
    QString shows;
};

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// A scanned page: a picture of a line of text.
QImage scannedPage(const QString& line) {
    QImage page(1240, 1754, QImage::Format_Grayscale8);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(48);
    painter.setFont(font);
    painter.drawText(120, 300, line);
    return page;
}

const QByteArray& twoScannedPages() {
    static const QByteArray pdf = PdfBuilder()
                                      .addScanPage(scannedPage(u"Wale leben im Meer."_s))
                                      .addScanPage(scannedPage(u"Sie singen lange Lieder."_s))
                                      .build();
    return pdf;
}

// A home of its own for each run, the same for every run: a calendar with an appointment
// tomorrow and a Christmas market (this year's and next), a shopping list, a letter of two
// pages and a scan of two.
void furnish(const ScratchFolder& home) {
    QDir().mkpath(home.path(u"runtime"_s));
    QFile::setPermissions(home.path(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDate today = QDate::currentDate();
    const QString calendars = u"home/.local/share/calendars/"_s;
    QDir().mkpath(home.path(calendars + u"privat"_s));
    QDir().mkpath(home.path(calendars + u"einkauf"_s));
    home.write(calendars + u"privat/zahnarzt.ics"_s,
               calendarFile(event("zahnarzt", QDateTime(today.addDays(1), QTime(9, 0)), "Zahnarzt")));
    for (const int year : {today.year(), today.year() + 1})
        home.write(calendars + u"privat/markt-"_s + QString::number(year) + u".ics"_s,
                   calendarFile(event("markt-" + QByteArray::number(year),
                                      QDateTime(QDate(year, 12, 22), QTime(17, 0)), "Weihnachtsmarkt")));
    home.write(calendars + u"einkauf/liste.ics"_s, calendarFile(todo("milch", "Milch kaufen") + todo("brot", "Brot holen")));
    home.write(u"brief.pdf"_s, PdfBuilder()
                                   .addTextPage({u"Wale sind Saeugetiere, die im Meer leben."_s})
                                   .addTextPage({u"Sie atmen Luft und singen lange Lieder."_s})
                                   .build());
    home.write(u"scan.pdf"_s, twoScannedPages());
}

// The command in a freshly furnished home, on the first `processors` of this machine's.
Outcome runOn(int processors, const Command& command) {
    ScratchFolder home;
    furnish(home);
    QProcessEnvironment environment = PrivateHome::environment(home);
    if (command.script) {
        home.write(u"script.json"_s, (u"{\"items\": ["_s + *command.script + u"]}"_s).toUtf8());
        environment.insert(u"VELMORA_LM_BACKEND"_s, u"scripted"_s);
        environment.insert(u"VELMORA_LM_SCRIPT"_s, home.path(u"script.json"_s));
    }
    // The tests' limit on text recognition's threads is none of a user's: on one processor
    // recognition must not need it.
    if (processors == 1)
        environment.remove(u"OMP_THREAD_LIMIT"_s);
    QStringList arguments = command.arguments;
    arguments.replaceInStrings(u"{home}"_s, home.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    ProcessorLimit::apply(process, processors);
    process.start(velmoraProgram, arguments);
    process.closeWriteChannel();
    Outcome outcome;
    outcome.finished = process.waitForFinished(hangMs);
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    outcome.exitCode = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

}

// Each command answers on one processor, and as it answers on two.
TEST(OneProcessor, EveryCommandAnswersAsOnTwo) {
    const Command commands[] = {
        {"agenda", {u"ask"_s, u"Was habe ich morgen vor?"_s}, std::nullopt, u"Zahnarzt"_s},
        {"to-do list", {u"ask"_s, u"Welche Aufgaben habe ich?"_s}, std::nullopt, u"Milch kaufen"_s},
        {"range", {u"ask"_s, u"Was steht vom 21. bis 23. Dezember an?"_s}, std::nullopt, u"Weihnachtsmarkt"_s},
        {"this week", {u"ask"_s, u"Was steht diese Woche an?"_s}, std::nullopt, QString()},
        {"new reminder", {u"ask"_s, u"Erinnere mich morgen an den Müll"_s}, std::nullopt, u"Müll"_s},
        {"check-off", {u"ask"_s, u"Hake Milch kaufen ab"_s}, std::nullopt, u"Milch kaufen"_s},
        {"summary of two pages", {u"summarize"_s, u"{home}/brief.pdf"_s}, u"{\"reply\": \"Wale leben im Meer.\"}"_s,
         u"Wale leben im Meer."_s},
        {"summary of a two-page scan", {u"summarize"_s, u"{home}/scan.pdf"_s},
         u"{\"reply\": \"Wale leben im Meer.\"}"_s, u"Wale leben im Meer."_s},
        {"table", {u"ask"_s, u"Erstelle eine Tabelle: Miete 800, Essen 300, Strom 60"_s}, tableScript, u"Budget"_s},
        {"model answer", {u"ask"_s, u"Wie viel ist 2+2?"_s}, routedAsAnswer + u", {\"reply\": \"2 + 2 ist **4**.\"}"_s,
         u"2 + 2 ist 4."_s},
    };
    const int two = std::min(2, ProcessorLimit::usable());
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const Outcome one = runOn(1, command);
        const Outcome reference = runOn(two, command);
        ASSERT_TRUE(reference.finished) << "hangs on " << two << " processors";
        EXPECT_EQ(reference.exitCode, 0) << reference.err.toStdString();
        EXPECT_TRUE(reference.out.contains(command.shows)) << reference.out.toStdString();
        ASSERT_TRUE(one.finished) << "hangs on one processor";
        EXPECT_EQ(one.exitCode, reference.exitCode) << one.err.toStdString();
        EXPECT_EQ(one.out, reference.out);
        EXPECT_EQ(one.err, reference.err);
    }
}

namespace {

// Qt's global pool and the app's workers, each held to one thread as on one processor, for
// the life of the object.
class OneThreadEach {
public:
    OneThreadEach() {
        for (QThreadPool* pool : {QThreadPool::globalInstance(), Workers::pool()}) {
            m_counts.append(pool->maxThreadCount());
            pool->setMaxThreadCount(1);
        }
    }
    ~OneThreadEach() {
        QThreadPool::globalInstance()->setMaxThreadCount(m_counts.at(0));
        Workers::pool()->setMaxThreadCount(m_counts.at(1));
    }
    OneThreadEach(const OneThreadEach&) = delete;
    OneThreadEach& operator=(const OneThreadEach&) = delete;

private:
    QList<int> m_counts;
};

// The window as main builds it, on Christmas morning 2026, in German, with a calendar holding
// an appointment on Boxing Day and a shopping list, and the quit signals caught.
class WindowOnOneThread : public ::testing::Test {
protected:
    WindowOnOneThread() {
        calendar.addCollection(u"privat"_s, u"Privat"_s);
        calendar.addCollection(u"einkauf"_s, u"Einkauf"_s);
        calendar.write(u"privat"_s, u"zahnarzt.ics"_s,
                       calendarFile(event("zahnarzt", QDateTime(QDate(2026, 12, 26), QTime(9, 0)), "Zahnarzt")));
        calendar.write(u"einkauf"_s, u"liste.ics"_s, calendarFile(todo("milch", "Milch kaufen")));
        AppQuit::prepare(root, instance);
        QObject::connect(&quitSignals, &QuitSignals::received, qApp, &QCoreApplication::quit);
        root.show();
    }

    ChatModel& chat() { return root.chatView()->model(); }

    void type(const QString& question) {
        MessageField* field = root.chatView()->inputBar()->field();
        field->setFocus();
        QTest::keyClicks(field, question);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The answer to the question typed, once the turn is over; empty when none came.
    QString answer(const QString& question) {
        const qsizetype before = chat().messages().size();
        type(question);
        const bool answered = QTest::qWaitFor(
            [&] { return !chat().isBusy() && chat().messages().size() == before + 2 && !chat().messages().last().working; },
            hangMs);
        return answered ? chat().messages().last().text : QString();
    }

    OneThreadEach pools;
    UiLanguage german{Lang::de};
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    TestCalendar calendar{TestCalendar::christmasMorning()};
    ScratchFolder folder;
    SingleInstance instance{folder.path()};
    RootView root;
    QuitSignals quitSignals;
};

}

// The agenda, the to-do list and a check-off are answered in the window, which goes on
// painting meanwhile.
TEST_F(WindowOnOneThread, AnswersTheCalendarsQuestions) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    struct Turn {
        QString question;
        QString shows;
    };
    const Turn turns[] = {
        {u"Was habe ich morgen vor?"_s, u"Zahnarzt"_s},
        {u"Welche Aufgaben habe ich?"_s, u"Milch kaufen"_s},
        {u"Hake Milch kaufen ab"_s, u"Milch kaufen"_s},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(turn.question.toStdString());
        const QString text = answer(turn.question);
        EXPECT_TRUE(text.contains(turn.shows)) << text.toStdString();
        EXPECT_FALSE(root.grab().isNull());
    }
    EXPECT_TRUE(calendar.read(u"einkauf"_s, u"liste.ics"_s).contains("STATUS:COMPLETED"));
}

// A worker held for good (a read from a disk that no longer answers) holds neither the window
// nor its quit: SIGTERM ends the loop at once and saves the question, and the workers are
// left behind, as main then leaves them.
TEST_F(WindowOnOneThread, ASignalEndsItWhileAWorkerIsHeld) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    QSemaphore release;
    Workers::run([&release] { release.acquire(); });
    type(u"Was habe ich morgen vor?"_s);
    QTest::qWait(300);
    EXPECT_TRUE(chat().isBusy());
    EXPECT_FALSE(root.grab().isNull());

    QElapsedTimer sinceSignal;
    QTimer::singleShot(0, [&] {
        sinceSignal.start();
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_LT(sinceSignal.elapsed(), 2000);
    EXPECT_FALSE(Workers::finishedBy(QDeadlineTimer(200)));

    release.release();
    Workers::pool()->waitForDone();
    const ChatHistory reread(DataFolder::path(), ContextStore::shared());
    QStringList saved;
    for (const SavedChat& kept : reread.chats())
        if (kept.id == chat().chatID())
            for (const SavedMessage& message : kept.messages)
                saved.append(message.text);
    EXPECT_EQ(saved.value(0), u"Was habe ich morgen vor?"_s);
}

// The window's turns again, in a process held to one processor from its start, where every
// pool, also those the app sizes by itself, has a single thread.
TEST(OneProcessor, TheWindowAnswersAndEnds) {
    QProcess process;
    ProcessorLimit::apply(process, 1);
    process.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=WindowOnOneThread.*"_s});
    const bool finished = process.waitForFinished(2 * hangMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    ASSERT_TRUE(finished) << "hangs on one processor: " << out.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"[  PASSED  ] 2 tests."_s)) << out.toStdString();
}
