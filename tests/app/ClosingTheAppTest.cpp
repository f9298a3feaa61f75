#include "app/AppQuit.h"
#include "app/RootView.h"
#include "app/ServiceCommand.h"
#include "app/SingleInstance.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/LlamaBackend.h"
#include "platform/process/QuitSignals.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include "support/HostilePdfs.h"
#include "support/PrivateHome.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
bool streaming(const ChatModel& chat) {
    if (!chat.isBusy() || chat.messages().size() < 2)
        return false;
    const ChatMessage& answer = chat.messages().last();
    return !answer.isUser() && !answer.working && !answer.text.isEmpty();
}

// The window closed as the desktop closes it (Alt+F4), with the app's way out after it.
void closeAndQuit(RootView& root) {
    const auto stopModel = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { LanguageModelBackend::stopAll(); });
    QTimer::singleShot(0, &root, [&root] {
        root.close();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    QObject::disconnect(stopModel);
}

QStringList texts(const QList<ChatMessage>& messages) {
    QStringList result;
    for (const ChatMessage& message : messages)
        result.append(message.text);
    return result;
}

// A question typed and sent in the window, until its answer streams.
void askAndWaitForStreaming(RootView& root, const QString& question) {
    MessageField* field = root.chatView()->inputBar()->field();
    field->setFocus();
    QTest::keyClicks(field, question);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streaming(root.chatView()->model()); }, 120000)) << "no answer began to stream";
}

// The window as main builds it, answering with the tiny model, with the quit signals caught.
struct SignalledWindow {
    std::shared_ptr<LlamaBackend> backend = installedTinyModel();
    ScratchFolder folder;
    SingleInstance instance{folder.path()};
    RootView root;
    QuitSignals quitSignals;

    SignalledWindow() {
        AppQuit::prepare(root, instance);
        chat().setUseTools(false);
        root.show();
    }
    ChatModel& chat() { return root.chatView()->model(); }

    static std::shared_ptr<LlamaBackend> installedTinyModel() {
        auto backend = std::make_shared<LlamaBackend>(QStringLiteral(VELMORA_TINY_MODEL), LlamaEngine::Settings{2, 4096, 2});
        LanguageModelBackend::install(backend);
        return backend;
    }
};

QList<SavedMessage> savedOnDisk(const QUuid& chatID) {
    const ChatHistory reread(DataFolder::path(), ContextStore::shared());
    for (const SavedChat& chat : reread.chats()) {
        if (chat.id == chatID)
            return chat.messages;
    }
    return {};
}
}

// Closing the app while an answer streams ends the answer where it stands: the question and
// the text so far are saved, the model stops, and what the turn does afterwards reaches
// neither the chat nor the file.
TEST(ClosingTheApp, DuringAStreamingAnswerKeepsTheQuestionAndTheAnswerSoFar) {
    const auto backend = std::make_shared<LlamaBackend>(QStringLiteral(VELMORA_TINY_MODEL),
                                                        LlamaEngine::Settings{2, 4096, 2});
    LanguageModelBackend::install(backend);
    RootView root;
    ChatModel& chat = root.chatView()->model();
    chat.setUseTools(false);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));

    MessageField* field = root.chatView()->inputBar()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Tell me a long story about trees."));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return streaming(chat); }, 120000)) << "no answer began to stream";

    closeAndQuit(root);
    const QList<ChatMessage> atClose = chat.messages();
    EXPECT_FALSE(chat.isBusy());
    ASSERT_EQ(atClose.size(), 2);
    EXPECT_EQ(atClose.first().text, QStringLiteral("Tell me a long story about trees."));
    EXPECT_FALSE(atClose.last().text.isEmpty());
    EXPECT_FALSE(atClose.last().working);

    const QList<SavedMessage> saved = savedOnDisk(chat.chatID());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_TRUE(saved.first().isUser);
    EXPECT_EQ(saved.first().text, atClose.first().text);
    EXPECT_EQ(saved.last().text, atClose.last().text);

    // The stopped answer comes back as a failure of the turn; it must change nothing.
    QTest::qWait(500);
    EXPECT_EQ(texts(chat.messages()), texts(atClose));
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(savedOnDisk(chat.chatID()).last().text, atClose.last().text);
    EXPECT_FALSE(backend->availability().isAvailable());
}

// SIGTERM (a desktop's log-out, `kill`) and SIGINT (Ctrl+C) ended the app without saving: the
// question was lost. They end it as closing the window does, within a moment.
TEST(ClosingTheApp, ASignalDuringAStreamingAnswerKeepsTheQuestionAndTheAnswerSoFar) {
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        SignalledWindow window;
        QObject::connect(&window.quitSignals, &QuitSignals::received, qApp, &QCoreApplication::quit);
        ChatModel& chat = window.chat();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root));
        askAndWaitForStreaming(window.root, QStringLiteral("Tell me a long story about the sea."));

        QElapsedTimer sinceSignal;
        QTimer::singleShot(0, [&] {
            sinceSignal.start();
            ::kill(::getpid(), number);
        });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_LT(sinceSignal.elapsed(), 2000);

        const QList<SavedMessage> saved = savedOnDisk(chat.chatID());
        ASSERT_EQ(saved.size(), 2);
        EXPECT_EQ(saved.first().text, QStringLiteral("Tell me a long story about the sea."));
        EXPECT_FALSE(saved.last().text.isEmpty());
        EXPECT_EQ(saved.last().text, chat.messages().last().text);
    }
}

namespace {
// The answer is complete and the memory learns from it: the model is asked again.
bool learning(const ChatModel& chat) {
    if (!chat.isBusy() || chat.messages().size() < 2)
        return false;
    const ChatMessage& answer = chat.messages().last();
    return !answer.isUser() && !answer.working && !answer.text.isEmpty() && answer.note.has_value();
}
}

// SIGTERM while the memory learned from the answer just given took seconds to end the app.
// The answer is saved, what the memory would learn is dropped, and the model's thread is gone
// well within the second main waits for it before it ends the process without it.
TEST(ClosingTheApp, ASignalWhileTheMemoryLearnsKeepsTheAnswerAndStopsTheModel) {
    SignalledWindow window;
    QObject::connect(&window.quitSignals, &QuitSignals::received, qApp, &QCoreApplication::quit);
    ChatModel& chat = window.chat();
    chat.setAutoUpdate(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root));
    const QString statement = QStringLiteral("I live in Lund and walk my dog Bruno every morning.");
    MessageField* field = window.root.chatView()->inputBar()->field();
    field->setFocus();
    QTest::keyClicks(field, statement);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return learning(chat); }, 120000)) << "the memory did not begin to learn";
    const QString answer = chat.messages().last().text;
    const qsizetype windows = ContextStore::shared().windows().size();

    QElapsedTimer sinceSignal;
    QTimer::singleShot(0, [&] {
        sinceSignal.start();
        ::kill(::getpid(), SIGTERM);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(LanguageModelBackend::stopAll(QDeadlineTimer(1000)));
    EXPECT_LT(sinceSignal.elapsed(), 2000);

    const QList<SavedMessage> saved = savedOnDisk(chat.chatID());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.first().text, statement);
    EXPECT_EQ(saved.last().text, answer);
    QTest::qWait(500);
    EXPECT_EQ(ContextStore::shared().windows().size(), windows);
    EXPECT_EQ(savedOnDisk(chat.chatID()).last().text, answer);
}

namespace {
// The data files of the chat's folder being written, left behind by a write that was cut.
QStringList temporaries() {
    return QDir(DataFolder::path()).entryList({QStringLiteral("*") + AtomicFile::temporaryMark + u'*'}, QDir::Files);
}

// 34 rounds of SIGTERM, SIGINT and SIGHUP to this process, `apart` between two signals.
void signalStorm(std::chrono::milliseconds apart) {
    for (int round = 0; round < 34; ++round) {
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ::kill(::getpid(), number);
            std::this_thread::sleep_for(apart);
        }
    }
}
}

// A storm of quit signals while an answer streams (a log-out that signals again and again, a
// user hammering Ctrl+C): the second signal ended the process before the first one's quit had
// saved. The question was lost, and once a temporary was left beside the chats.
TEST(ClosingTheApp, AStormOfSignalsDuringAStreamingAnswerKeepsTheQuestion) {
    struct Timing {
        const char* name;
        int intoTheAnswerMs;
        std::chrono::milliseconds apart;
    };
    const Timing timings[] = {
        {"1.5 s into the answer, 30 ms apart", 1500, std::chrono::milliseconds(30)},
        {"as the answer starts, 30 ms apart", 0, std::chrono::milliseconds(30)},
        {"1.5 s into the answer, back to back", 1500, std::chrono::milliseconds(0)},
    };
    for (const Timing& timing : timings) {
        SCOPED_TRACE(timing.name);
        SignalledWindow window;
        int quits = 0;
        QObject::connect(&window.quitSignals, &QuitSignals::received, qApp, [&quits] {
            ++quits;
            QCoreApplication::quit();
        });
        ChatModel& chat = window.chat();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.root));
        askAndWaitForStreaming(window.root, QStringLiteral("Tell me a long story about the forest."));
        QTest::qWait(timing.intoTheAnswerMs);

        std::thread storm([&timing] { signalStorm(timing.apart); });
        EXPECT_EQ(QCoreApplication::exec(), 0);
        storm.join();
        QCoreApplication::processEvents();

        EXPECT_EQ(quits, 1);
        const QList<SavedMessage> saved = savedOnDisk(chat.chatID());
        ASSERT_EQ(saved.size(), 2);
        EXPECT_EQ(saved.first().text, QStringLiteral("Tell me a long story about the forest."));
        EXPECT_EQ(saved.last().text, chat.messages().last().text);
        EXPECT_EQ(temporaries(), QStringList());
    }
}

// What a further signal does, by when it comes: it never cuts the save the first signal's quit
// is making, ends the process at once when that save is done, and ends a quit that hangs once
// the grace period is over. A quit that hangs with no further signal (its thread held where it
// never reads the first one) is ended by the first signal's own grace period.
TEST(ClosingTheApp, FurtherSignalsEndTheProcessOnlyAfterTheSaveOrTheGracePeriod) {
    struct Case {
        const char* name;
        bool saved;
        int afterTheFirstMs;
        bool furtherSignals;
        int endedBy;  // 0: the process ended by itself, after the further signals
    };
    const Case cases[] = {
        {"at once, while the quit saves", false, 0, true, 0},
        {"a second later, the quit still saving", false, 1000, true, 0},
        {"once the quit has saved", true, 0, true, SIGINT},
        {"after the grace period, the quit hanging", false, QuitSignals::graceMs + 200, true, SIGTERM},
        {"none, the quit hanging", false, QuitSignals::graceMs + 2000, false, SIGTERM},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(15);  // a child stuck here fails the test by SIGALRM, never hangs it
            QuitSignals quitSignals;
            ::raise(SIGTERM);
            if (testCase.saved)
                quitSignals.savedOnQuit();
            std::this_thread::sleep_for(std::chrono::milliseconds(testCase.afterTheFirstMs));
            if (testCase.furtherSignals) {
                ::raise(SIGINT);
                ::raise(SIGHUP);
            }
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (testCase.endedBy != 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), testCase.endedBy);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        if (!testCase.saved)
            EXPECT_LT(sinceFirst.elapsed(), QuitSignals::graceMs + 1000);
    }
}

namespace {
// The page-drawing helpers this process runs.
int drawingChildren() {
    int count = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid …
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(velmora-render") && rest.size() > 1 && rest.at(1).toLongLong() == ::getpid())
            ++count;
    }
    return count;
}
}

// The window closed while pages drew (PDFs whose page draws for minutes): the process ran on
// for half a minute, holding the lock, and later starts were swallowed by it. Every load stops
// with the app, also one a later request took the place of, and later starts are turned away
// until this one has gone.
TEST(ClosingTheApp, WhileFilesAreReadStopsReadingAndTakesNoMoreRequests) {
    ScratchFolder folder;
    folder.write(QStringLiteral("muster.pdf"), HostilePdfs::patternOfGlyphs());
    folder.write(QStringLiteral("linien.pdf"), HostilePdfs::patternOfLines());
    SingleInstance instance(folder.path());
    RootView root;
    AppQuit::prepare(root, instance);
    QObject::connect(&instance, &SingleInstance::received, &root, &RootView::receive);
    ASSERT_TRUE(instance.listen());
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    ChatModel& chat = root.chatView()->model();
    for (const QString name : {QStringLiteral("muster.pdf"), QStringLiteral("linien.pdf")}) {
        const AppInbox::Item request{.action = AppInbox::Action::send, .files = {QUrl::fromLocalFile(folder.path(name))}};
        root.receive(QString::fromUtf8(ServiceCommand::encode(request)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat.loadingAttachments(); }, 5000));
    }
    QTest::qWait(3000);
    ASSERT_EQ(drawingChildren(), 2);

    QElapsedTimer sinceClose;
    QTimer::singleShot(0, &root, [&] {
        sinceClose.start();
        root.close();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(QFile::exists(instance.socketPath()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawingChildren() == 0 && !chat.loadingAttachments(); }, 1000))
        << drawingChildren() << " still drawing";
    EXPECT_LT(sinceClose.elapsed(), 1500);
    EXPECT_TRUE(chat.pending().isEmpty());
}

namespace {
// How long the app may take to end. A sanitized build scans its whole heap for leaks as it
// ends, which alone takes seconds.
constexpr int quitBoundMs =
#ifdef __SANITIZE_ADDRESS__
    10000;
#else
    2000;
#endif

// The real program in a private home, on no display.
class AppProcess : public QProcess {
public:
    AppProcess(const ScratchFolder& folder, const QStringList& arguments) {
        QProcessEnvironment environment = PrivateHome::environment(folder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        setProcessEnvironment(environment);
        start(QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora"), arguments);
        closeWriteChannel();
    }
    ~AppProcess() override {
        if (state() != NotRunning) {
            kill();
            waitForFinished(5000);
        }
    }
    bool endsWithin(int ms) { return QTest::qWaitFor([&] { return state() == NotRunning; }, ms); }
};
}

// Ended while it reads a file, the app is gone within two seconds, and a later `--send`, started
// while it ends or after, shows its file in a window of its own instead of ending with 0 and the
// file lost.
TEST(ClosingTheApp, AfterAnEndDuringAFileReadTheNextStartOpensTheWindow) {
    ScratchFolder folder;
    QDir().mkpath(folder.path(QStringLiteral("runtime")));
    QFile::setPermissions(folder.path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    folder.write(QStringLiteral("muster.pdf"), HostilePdfs::patternOfGlyphs());
    folder.write(QStringLiteral("note.txt"), "Eine Notiz.");
    const QString socket = folder.path(QStringLiteral("runtime/velmora/instance"));
    for (const bool whileEnding : {false, true}) {
        SCOPED_TRACE(whileEnding ? "started while the app ends" : "started after it ended");
        AppProcess reading(folder, {QStringLiteral("--send"), folder.path(QStringLiteral("muster.pdf"))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000)) << "the app did not start";
        QTest::qWait(3000);
        ASSERT_EQ(reading.state(), QProcess::Running);

        QElapsedTimer sinceEnd;
        sinceEnd.start();
        ::kill(pid_t(reading.processId()), SIGTERM);
        if (!whileEnding)
            ASSERT_TRUE(reading.endsWithin(quitBoundMs)) << "still running";
        AppProcess note(folder, {QStringLiteral("--send"), folder.path(QStringLiteral("note.txt"))});
        ASSERT_TRUE(reading.endsWithin(quitBoundMs)) << "still running";
        EXPECT_LT(sinceEnd.elapsed(), quitBoundMs);
        EXPECT_EQ(reading.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(reading.exitCode(), 0);

        // The note's start is now the app: it stays, and takes the next start's request.
        EXPECT_FALSE(note.endsWithin(3000)) << "ended with " << note.exitCode() << ": "
                                            << note.readAllStandardError().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 5000));
        AppProcess again(folder, {QStringLiteral("--send"), folder.path(QStringLiteral("note.txt"))});
        ASSERT_TRUE(again.endsWithin(20000));
        EXPECT_EQ(again.exitCode(), 0) << again.readAllStandardError().toStdString();
        ::kill(pid_t(note.processId()), SIGTERM);
        ASSERT_TRUE(note.endsWithin(5000));
        EXPECT_EQ(note.exitCode(), 0);
    }
}
