#include "app/RootView.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/calendar/CalendarStore.h"
#include "platform/lm/ScriptedModel.h"
#include "platform/process/Workers.h"
#include "platform/store/DataFolder.h"
#include "platform/store/EndingGate.h"
#include "platform/store/UserDefaults.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include "support/TestCalendar.h"
#include "support/UiLanguage.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {
// A slow disk, for the workers alone (the interface thread's save on the way out goes on):
// a write's sync is held until released, or a calendar file's write is held just after the
// file went in place.
std::atomic<bool> holdSyncs = false;
std::atomic<bool> holdAfterRename = false;
std::atomic<int> syncsHeld = 0;
std::atomic<int> renamesHeld = 0;

bool onAWorker() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

void waitWhile(const std::atomic<bool>& held) {
    while (held)
        std::this_thread::sleep_for(5ms);
}
}

extern "C" int fdatasync(int descriptor) {
    if (holdSyncs && onAWorker()) {
        ++syncsHeld;
        waitWhile(holdSyncs);
    }
    return int(::syscall(SYS_fdatasync, descriptor));
}

extern "C" int rename(const char* from, const char* to) noexcept {
    const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    if (holdAfterRename && onAWorker() && QByteArray(to).endsWith(".ics")) {
        ++renamesHeld;
        waitWhile(holdAfterRename);
    }
    return result;
}

namespace {

const QByteArray openTodo = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:milch\r\n"
                            "DTSTAMP:20261201T080000Z\r\nSUMMARY:Milch kaufen\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n"
                            "END:VCALENDAR\r\n";

// A change asked for in the chat, and how the calendar shows it was made.
struct Change {
    const char* name;
    QString question;
    QString answerStart;
    std::function<bool(const TestCalendar&)> made;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

QStringList eventsIn(const TestCalendar& calendar) {
    QStringList files = calendar.files(u"privat"_s);
    files.removeAll(u"displayname"_s);
    return files;
}

const Change changes[] = {
    {"NewEvent", u"Trag morgen um 15 Uhr Zahnarzt ein"_s, u"Eingetragen: **Zahnarzt**"_s,
     [](const TestCalendar& calendar) { return !eventsIn(calendar).isEmpty(); }},
    {"CheckedOffTodo", u"Hake Milch kaufen ab"_s, u"Abgehakt: **Milch kaufen**"_s,
     [](const TestCalendar& calendar) {
         return calendar.read(u"einkauf"_s, u"milch.ics"_s).contains("STATUS:COMPLETED");
     }},
};

// The window with a calendar "Privat" for new events and a list "Einkauf" holding an open
// to-do, on Christmas morning 2026, asked for a change; the app is then closed while the
// change is being written.
class ClosingDuringACalendarWrite : public testing::TestWithParam<Change> {
protected:
    ClosingDuringACalendarWrite() {
        syncsHeld = 0;
        renamesHeld = 0;
        calendar.addCollection(u"privat"_s, u"Privat"_s);
        calendar.addCollection(u"einkauf"_s, u"Einkauf"_s);
        calendar.write(u"einkauf"_s, u"milch.ics"_s, openTodo);
        auto settings = UserDefaults::open();
        UserDefaults::write(*settings, CalendarStore::eventCalendarKey, u"Privat"_s);
        UserDefaults::write(*settings, CalendarStore::reminderListKey, u"Einkauf"_s);
        root.show();
    }
    ~ClosingDuringACalendarWrite() override {
        holdSyncs = false;
        holdAfterRename = false;
        Workers::pool()->waitForDone();
        EndingGate::reopenForTesting();
    }

    void askForTheChange() {
        MessageField* field = root.chatView()->inputBar()->field();
        field->setFocus();
        QTest::keyClicks(field, GetParam().question);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // The window closed and the app quit, as main's loop ends.
    void closeTheApp() {
        QTimer::singleShot(0, &root, [this] {
            root.close();
            QCoreApplication::quit();
        });
        QCoreApplication::exec();
    }

    QList<SavedMessage> savedOnDisk() const {
        const ChatHistory reread(DataFolder::path(), ContextStore::shared());
        for (const SavedChat& saved : reread.chats())
            if (saved.id == root.chatView()->model().chatID())
                return saved.messages;
        return {};
    }

    bool made() const { return GetParam().made(calendar); }

    UiLanguage german{Lang::de};
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    TestCalendar calendar{TestCalendar::christmasMorning()};
    RootView root;
};

}

// The change was made after the quit had saved the chat with the question alone: asking
// again made it twice. A change still on its way when the app ends is not made.
TEST_P(ClosingDuringACalendarWrite, AChangeUnderWayIsNotMade) {
    holdSyncs = true;
    askForTheChange();
    ASSERT_TRUE(QTest::qWaitFor([] { return syncsHeld > 0; }, 10000)) << "the change was not being written";

    closeTheApp();
    holdSyncs = false;
    Workers::pool()->waitForDone();

    EXPECT_FALSE(made());
    const QList<SavedMessage> saved = savedOnDisk();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().text, GetParam().question);
}

// The change is in place, its answer not yet in the chat: the quit waits for the answer and
// saves it with the chat.
TEST_P(ClosingDuringACalendarWrite, AChangeAlreadyMadeIsSavedWithItsAnswer) {
    holdAfterRename = true;
    askForTheChange();
    ASSERT_TRUE(QTest::qWaitFor([] { return renamesHeld > 0; }, 10000)) << "the change was not written";
    std::thread release([] {
        std::this_thread::sleep_for(300ms);
        holdAfterRename = false;
    });

    closeTheApp();
    release.join();

    EXPECT_TRUE(made()) << calendar.read(u"einkauf"_s, u"milch.ics"_s).toStdString();
    const QList<SavedMessage> saved = savedOnDisk();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.first().text, GetParam().question);
    EXPECT_TRUE(saved.last().text.startsWith(GetParam().answerStart)) << saved.last().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Calendar, ClosingDuringACalendarWrite, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });
