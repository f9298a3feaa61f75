#include "app/AppInbox.h"
#include "app/RootView.h"
#include "app/ServiceCommand.h"
#include "app/SingleInstance.h"
#include "engine/ChatModel.h"
#include "platform/store/DataFolder.h"
#include "platform/store/FileLock.h"
#include "support/PdfBuilder.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/UiLanguage.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(SingleInstance, OnlyTheFirstStartHoldsTheAppAndOnlyWhileItRuns) {
    ScratchFolder folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    EXPECT_TRUE(first->isPrimary());
    EXPECT_FALSE(SingleInstance(folder.path()).isPrimary());
    first.reset();
    EXPECT_TRUE(SingleInstance(folder.path()).isPrimary());
}

// A kill while the lock file was being made leaves it empty, naming no holder: when no one
// holds its lock, the next start takes it; while someone does, it stays theirs.
TEST(SingleInstance, AnEmptyLockFileIsTakenUnlessALivingHolderLocksIt) {
    ScratchFolder folder;
    const QString lockPath = folder.path(QStringLiteral("instance.lock"));
    const auto leaveEmptyLock = [&] {
        folder.write(QStringLiteral("instance.lock"), {});
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    };

    leaveEmptyLock();
    {
        const FileLock living(lockPath, std::chrono::milliseconds(0));
        ASSERT_TRUE(living.held());
        EXPECT_FALSE(SingleInstance(folder.path()).isPrimary());
    }
    leaveEmptyLock();
    const SingleInstance taken(folder.path());
    EXPECT_TRUE(taken.isPrimary());
    EXPECT_FALSE(SingleInstance(folder.path()).isPrimary());
}

namespace {
using HandOver = SingleInstance::HandOver;

// A later start in the folder hands `url` over on a thread of its own, as another process
// would, while this thread runs the running app's event loop. Gives the outcome, and whether
// the later start holds the lock afterwards.
std::pair<HandOver, bool> handOverFromAnotherStart(const QString& folder, const QString& url, int timeoutMs = 5000) {
    std::pair<HandOver, bool> outcome{HandOver::notTaken, false};
    std::atomic<bool> done = false;
    std::thread later([&] {
        SingleInstance instance(folder);
        outcome = {instance.handOver(url, timeoutMs), instance.isPrimary()};
        done = true;
    });
    QTest::qWaitFor([&] { return done.load(); }, timeoutMs + 5000);
    later.join();
    return outcome;
}
}

TEST(SingleInstance, ALaterStartHandsItsUrlOverThroughASocketOnlyTheUserCanOpen) {
    ScratchFolder folder;
    // A socket left behind by an app that ended without cleaning up.
    folder.write(QStringLiteral("instance"), "alt");
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.listen());
    EXPECT_EQ(QFileInfo(first.socketPath()).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QSignalSpy received(&first, &SingleInstance::received);

    ASSERT_FALSE(SingleInstance(folder.path()).isPrimary());
    EXPECT_EQ(handOverFromAnotherStart(folder.path(), QStringLiteral("velmora://ask?frage=Wie%20warm")),
              std::make_pair(HandOver::taken, false));
    EXPECT_EQ(handOverFromAnotherStart(folder.path(), QString()), std::make_pair(HandOver::taken, false));
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(0).first().toString(), QStringLiteral("velmora://ask?frage=Wie%20warm"));
    EXPECT_EQ(received.at(1).first().toString(), QString());
}

// A hand-over counted as taken once its bytes were written: an app on its way out (its window
// closed, still reading a file) swallowed later starts, which ended with 0 and nothing shown.
// Only the running app's answer counts; when that app ends instead, the later start takes over.
TEST(SingleInstance, AHandOverIsTakenOnlyWhenTheRunningAppAnswers) {
    struct Case {
        const char* peer;
        bool peerCloses;
        bool appEnds;
        std::pair<HandOver, bool> outcome;
        int atMostMs;
    };
    const Case cases[] = {
        {"an old app that reads and never answers", false, false, {HandOver::notTaken, false}, 3000},
        {"an app that closes the connection and runs on", true, false, {HandOver::notTaken, false}, 3000},
        {"an app that closes the connection and ends", true, true, {HandOver::appEnded, true}, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer);
        ScratchFolder folder;
        auto running = std::make_unique<SingleInstance>(folder.path());
        ASSERT_TRUE(running->isPrimary());
        QLocalServer peer;
        ASSERT_TRUE(peer.listen(running->socketPath()));
        QByteArray read;
        QObject::connect(&peer, &QLocalServer::newConnection, [&] {
            QLocalSocket* connection = peer.nextPendingConnection();
            QObject::connect(connection, &QLocalSocket::readyRead, [&, connection] {
                read += connection->readAll();
                if (!c.peerCloses || !read.endsWith('\n'))
                    return;
                connection->abort();
                if (c.appEnds)
                    QTimer::singleShot(300, [&] { running.reset(); });
            });
        });
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(handOverFromAnotherStart(folder.path(), QStringLiteral("velmora://ask"), 2000), c.outcome);
        EXPECT_LT(clock.elapsed(), c.atMostMs);
        EXPECT_EQ(read, "velmora://ask\n");
    }
}

// Once the app is on its way out, later starts are turned away at once rather than handed to
// a window that will not show them, and the first one after it has gone takes its place.
TEST(SingleInstance, AnAppThatStoppedListeningTurnsLaterStartsAwayUntilOneTakesItsPlace) {
    ScratchFolder folder;
    auto running = std::make_unique<SingleInstance>(folder.path());
    ASSERT_TRUE(running->listen());
    QSignalSpy received(running.get(), &SingleInstance::received);
    running->stopListening();
    EXPECT_EQ(handOverFromAnotherStart(folder.path(), QStringLiteral("velmora://ask"), 500),
              std::make_pair(HandOver::notTaken, false));

    QTimer::singleShot(300, [&] { running.reset(); });
    EXPECT_EQ(handOverFromAnotherStart(folder.path(), QStringLiteral("velmora://ask"), 3000),
              std::make_pair(HandOver::appEnded, true));
    EXPECT_TRUE(received.isEmpty());
}

// The app may end as a request reaches it (its window closed as the request came): the
// connection closes without an answer, and nothing is written to it afterwards.
TEST(SingleInstance, AnAppThatStopsListeningAsARequestArrivesLeavesItUntaken) {
    ScratchFolder folder;
    SingleInstance running(folder.path());
    ASSERT_TRUE(running.listen());
    QStringList received;
    QObject::connect(&running, &SingleInstance::received, [&](const QString& message) {
        received.append(message);
        running.stopListening();
    });
    EXPECT_EQ(handOverFromAnotherStart(folder.path(), QStringLiteral("velmora://ask"), 1000),
              std::make_pair(HandOver::notTaken, false));
    EXPECT_EQ(received, QStringList{QStringLiteral("velmora://ask")});
    EXPECT_FALSE(QFile::exists(running.socketPath()));
}

TEST(SingleInstance, AnOverlongMessageIsCutOff) {
    ScratchFolder folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::received);
    QLocalSocket sender;
    sender.connectToServer(first.socketPath());
    ASSERT_TRUE(sender.waitForConnected(2000));
    sender.write(QByteArray(SingleInstance::maxMessageBytes + 10, 'a'));
    sender.write("\nvelmora://ask\n");
    sender.flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sender.state() == QLocalSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(received.isEmpty());
}

TEST(SingleInstance, WithoutARunningAppAHandOverFails) {
    ScratchFolder folder;
    SingleInstance nobodyListens(folder.path());
    EXPECT_EQ(nobodyListens.handOver(QStringLiteral("velmora://ask"), 200), SingleInstance::HandOver::notTaken);
}

namespace {
constexpr uid_t nobody = 65534;

// A listener on `socketPath` that runs as another user, as a child process: it binds as
// the test's user, then becomes nobody and listens. It reports through `report` how many
// bytes reached it; the returned function reads that count and waits for the child.
std::function<int()> foreignListener(const QString& socketPath) {
    int report[2];
    if (::pipe(report) != 0)
        return [] { return -1; };
    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::setgid(nobody) != 0
            || ::setuid(nobody) != 0 || ::listen(server, 1) != 0)
            ::_exit(1);
        int received = 0;
        if (const int peer = ::accept(server, nullptr, nullptr); peer >= 0) {
            char buffer[256];
            for (ssize_t got; (got = ::read(peer, buffer, sizeof buffer)) > 0;)
                received += int(got);
        }
        [[maybe_unused]] const ssize_t written = ::write(report[1], &received, sizeof received);
        ::_exit(0);
    }
    ::close(report[1]);
    return [child, reader = report[0]] {
        int received = -1;
        pollfd ready{reader, POLLIN, 0};
        if (::poll(&ready, 1, 5000) == 1 && ::read(reader, &received, sizeof received) != sizeof received)
            received = -1;
        ::close(reader);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return received;
    };
}
}

// A request goes only to the user's own app: not into a folder someone else owns or may
// write to, and not to a listener of another user.
TEST(SingleInstance, NothingIsHandedToASocketAnotherUserCouldHavePutThere) {
    struct Case {
        const char* what;
        QFile::Permissions permissions;
        bool otherOwner;
    };
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const Case cases[] = {
        {"writable by everyone", ownerOnly | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther, false},
        {"writable by the group", ownerOnly | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup, false},
        {"owned by another user", ownerOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0)
            continue;  // only root can give a folder away
        ScratchFolder folder;
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.listen());
        QSignalSpy received(&first, &SingleInstance::received);
        ASSERT_TRUE(QFile::setPermissions(folder.path(), c.permissions));
        if (c.otherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), nobody, nobody), 0);
        }

        EXPECT_EQ(SingleInstance(folder.path()).handOver(QStringLiteral("velmora://ask"), 500),
                  SingleInstance::HandOver::foreignFolder);
        QTest::qWait(100);
        EXPECT_TRUE(received.isEmpty());
    }
}

TEST(SingleInstance, NothingIsHandedToAListenerOfAnotherUser) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run a listener as another user";
    ScratchFolder folder;
    const std::function<int()> bytesReceived = foreignListener(folder.path(QStringLiteral("instance")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folder.path(QStringLiteral("instance"))); }, 5000));

    EXPECT_EQ(SingleInstance(folder.path()).handOver(QStringLiteral("{\"service\":\"send\",\"text\":\"geheim\"}"), 2000),
              SingleInstance::HandOver::foreignListener);
    EXPECT_EQ(bytesReceived(), 0);
}

namespace {
const QString velmora = QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora");

// A copy of the program in `folder` with only the modules named beside it, none installed.
QString programWithModules(const ScratchFolder& folder, const QStringList& modules) {
    const QString built = QFileInfo(velmora).absolutePath();
    for (const QString& file : QStringList{QStringLiteral("velmora")} + modules)
        EXPECT_TRUE(QFile::copy(built + u'/' + file, folder.path(file))) << file.toStdString();
    return folder.path(QStringLiteral("velmora"));
}
}

// Without the network module the first start opens its window all the same, only not for
// later starts.
TEST(SingleInstance, WithoutTheNetworkModuleTheWindowStillOpens) {
    ScratchFolder bare;
    ScratchFolder runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    settings.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    settings.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess first;
    first.setProcessEnvironment(settings);
    first.start(programWithModules(bare, {QStringLiteral("velmora-window.so")}), {QStringLiteral("--quit-after-start")});
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(first.readAllStandardError(), QByteArray());
}

// The real program, started a second time, gives its URL to the window of the first.
class SecondStart : public ::testing::Test {
protected:
    SecondStart() {
        root.show();
        root.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&root));
        EXPECT_TRUE(first.isPrimary());
        QObject::connect(&first, &SingleInstance::received, &root, &RootView::receive);
        EXPECT_TRUE(first.listen());
    }
    ~SecondStart() override { AppInbox::shared().setItem(std::nullopt); }

    int startAgain(const QString& url) { return startAgain(QStringList{url}); }
    // Keeps what the start wrote to standard error in `errors`.
    int startAgain(const QStringList& arguments, const QByteArray& input = {}, const QString& program = velmora) {
        QProcess second;
        second.start(program, arguments);
        second.write(input);
        second.closeWriteChannel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
        errors = QString::fromLocal8Bit(second.readAllStandardError());
        return second.exitCode();
    }
    MessageField* input() const { return root.chatView()->inputBar()->field(); }

    RootView root;
    SingleInstance first{DataFolder::temporaryPath()};
    QString errors;
};

TEST_F(SecondStart, AnAskUrlReachesTheFirstAppsInput) {
    root.setCurrentIndex(RootView::translatorTab);
    input()->clearFocus();
    EXPECT_EQ(startAgain(QStringLiteral("velmora://ask?frage=Wie%20warm%20ist%20es")), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return input()->hasFocus(); }, 5000));
    EXPECT_EQ(root.currentIndex(), RootView::chatTab);
}

TEST_F(SecondStart, AClipboardUrlFillsTheInputAndWaitsForSend) {
    const UiLanguage english(Lang::en);
    QGuiApplication::clipboard()->setText(QStringLiteral("Ein Text aus der Zwischenablage."));
    EXPECT_EQ(startAgain(QStringLiteral("velmora://clipboard")), 0);
    ChatModel& model = root.chatView()->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.input().isEmpty(); }, 5000));
    EXPECT_EQ(model.input(), QStringLiteral("Summarise: Ein Text aus der Zwischenablage."));
    EXPECT_EQ(input()->toPlainText(), model.input());
    EXPECT_TRUE(model.messages().isEmpty());
    EXPECT_FALSE(model.isBusy());
}

// The desktop's ways in: what a file manager's "Open with" or a shortcut piping the selection
// runs, reaching the running app's input and waiting there for Send. Only the pipe's closing
// line end goes: it would stand as an empty line under the text.
TEST_F(SecondStart, SentTextFromStandardInputWaitsInTheInputUntrimmed) {
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    EXPECT_EQ(startAgain({QStringLiteral("--send"), QStringLiteral("-")}, "  Markierter Text\nzweite Zeile \n"), 0);
    ChatModel& model = root.chatView()->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.input().isEmpty(); }, 5000));
    EXPECT_EQ(model.input(), QStringLiteral("  Markierter Text\nzweite Zeile "));
    EXPECT_EQ(input()->toPlainText(), model.input());
    EXPECT_EQ(root.currentIndex(), RootView::chatTab);
    EXPECT_TRUE(model.messages().isEmpty());
    EXPECT_FALSE(model.isBusy());
}

// A selection piped in by a shortcut arrives in pieces; all of it reaches the input, and too
// much of it reaches nothing.
TEST_F(SecondStart, PipedTextIsTakenWholeOrNotAtAll) {
    struct Case {
        const char* writer;
        int exitCode;
        QString input;
    };
    const Case cases[] = {
        {"(printf 'first\\n'; sleep 1; printf 'second\\n')", 0, QStringLiteral("first\nsecond")},
        {"head -c 2097152 /dev/zero | tr '\\0' a", 2, QString()},
    };
    ChatModel& model = root.chatView()->model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        model.setInput(QString());
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(c.writer) + QStringLiteral(" | \"$0\" --send -"),
                                                 QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora")});
        shell.closeWriteChannel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shell.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(shell.exitCode(), c.exitCode) << shell.readAllStandardError().toStdString();
        if (!c.input.isEmpty())
            EXPECT_TRUE(QTest::qWaitFor([&] { return !model.input().isEmpty(); }, 5000));
        QTest::qWait(200);
        EXPECT_EQ(model.input(), c.input);
    }
}

// A request that names what cannot be attached (handed over by another program than ours)
// attaches the rest and says why; a pipe among the files never holds up the loading.
TEST_F(SecondStart, FilesTheChatCannotAttachAreRefusedWithTheirReason) {
    ScratchFolder folder;
    folder.write(QStringLiteral("notiz.txt"), "Eine Notiz.");
    QDir().mkpath(folder.path(QStringLiteral("Ordner")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("rohr"))).constData(), 0600), 0);
    struct Case {
        QStringList files;
        qsizetype attached;
        QString error;
    };
    const Case cases[] = {
        {{folder.path(QStringLiteral("rohr")), folder.path(QStringLiteral("notiz.txt"))}, 1,
         QStringLiteral("\u00BBrohr\u00AB ist keine Datei, sondern etwa eine Pipe oder ein Gerät.")},
        {{folder.path(QStringLiteral("Ordner"))}, 0,
         QStringLiteral("\u00BBOrdner\u00AB ist ein Ordner. Bitte die Dateien darin einzeln anhängen.")},
        {{QStringLiteral("/bin/ls")}, 0,
         QStringLiteral("\u00BBls\u00AB: Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, PDF-, Word-, "
                        "OpenDocument-Text-, RTF-, CSV- und Bilddateien.")},
    };
    ChatModel& model = root.chatView()->model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(u' ').toStdString());
        model.setPending({});
        model.setError(std::nullopt);
        AppInbox::Item request{.action = AppInbox::Action::send};
        for (const QString& file : c.files)
            request.files.append(QUrl::fromLocalFile(file));
        root.receive(QString::fromUtf8(ServiceCommand::encode(request)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.error().has_value() && !model.loadingAttachments(); }, 8000));
        EXPECT_EQ(model.error(), c.error);
        EXPECT_EQ(model.pending().size(), c.attached);
    }
}

TEST_F(SecondStart, FilesToSummariseAndTranslateAreAttachedWithTheInstruction) {
    const UiLanguage english(Lang::en);
    ScratchFolder folder;
    folder.write(QStringLiteral("notes.txt"), "Die Sitzung ist am Montag.");
    folder.write(QStringLiteral("more.md"), "# Plan\nAlles gut.");
    struct Case {
        const char* option;
        QString input;
    };
    const Case cases[] = {
        {"--summarize", QStringLiteral("Summarise the attachment.")},
        {"--translate", QStringLiteral("Translate the attachment into German.")},
    };
    ChatModel& model = root.chatView()->model();
    for (const Case& c : cases) {
        model.setInput(QString());
        model.setPending({});
        EXPECT_EQ(startAgain({QString::fromLatin1(c.option), folder.path(QStringLiteral("notes.txt")),
                              folder.path(QStringLiteral("more.md"))}),
                  0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.input() == c.input && model.pending().size() == 2; }, 8000))
            << c.option << " " << model.input().toStdString();
        EXPECT_TRUE(model.messages().isEmpty());
    }
}

// A request whose every file is refused (handed over by another program than ours, which
// checks nothing) puts no instruction in the input: it would apply to the attachment an
// earlier request left waiting.
TEST_F(SecondStart, RefusedFilesLeaveTheInputAndEarlierAttachmentsAlone) {
    const UiLanguage english(Lang::en);
    ScratchFolder folder;
    folder.write(QStringLiteral("notes.txt"), "Die Sitzung ist am Montag.");
    folder.write(QStringLiteral("leer.pdf"), PdfBuilder().addPage({}).build());
    ChatModel& model = root.chatView()->model();
    model.setInput(QString());
    model.setPending({});
    model.setError(std::nullopt);
    ASSERT_EQ(startAgain({QStringLiteral("--summarize"), folder.path(QStringLiteral("notes.txt"))}), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.pending().size() == 1 && !model.input().isEmpty(); }, 8000));

    for (const auto action : {AppInbox::Action::translate, AppInbox::Action::summarize}) {
        model.setError(std::nullopt);
        const AppInbox::Item request{.action = action, .files = {QUrl::fromLocalFile(folder.path(QStringLiteral("leer.pdf")))}};
        root.receive(QString::fromUtf8(ServiceCommand::encode(request)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.error().has_value() && !model.loadingAttachments(); }, 20000));
        QTest::qWait(100);
        EXPECT_EQ(model.input(), QStringLiteral("Summarise the attachment."));
        EXPECT_EQ(model.pending().size(), 1);
    }
}

TEST_F(SecondStart, WrongServiceArgumentsSayHowAndReachNothing) {
    QProcess second;
    second.start(QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora"),
                 {QStringLiteral("--send"), QStringLiteral("-"), QStringLiteral("file.txt")});
    second.closeWriteChannel();
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 2);
    EXPECT_TRUE(second.readAllStandardError().contains("Usage: velmora"));
    QTest::qWait(200);
    EXPECT_TRUE(root.chatView()->model().input().isEmpty());
}

// With the app running, an empty or blank text file given to summarise, translate or send was
// handed over and left an empty chip; refused alike without the app.
TEST_F(SecondStart, AnEmptyOrBlankTextIsRefusedAndLeavesNoChip) {
    const UiLanguage english(Lang::en);
    ScratchFolder folder;
    folder.write(QStringLiteral("empty.txt"), "");
    folder.write(QStringLiteral("blank.txt"), "   \n \n\n");
    ChatModel& model = root.chatView()->model();
    for (const char* option : {"--translate", "--summarize", "--send"}) {
        for (const char* name : {"empty.txt", "blank.txt"}) {
            SCOPED_TRACE(std::string(option) + " " + name);
            EXPECT_EQ(startAgain({QString::fromLatin1(option), folder.path(QString::fromLatin1(name))}), 2);
            EXPECT_EQ(errors, QStringLiteral("velmora: %1 %2: the text is empty\n").arg(QString::fromLatin1(option), QString::fromLatin1(name)));
        }
    }
    QTest::qWait(200);
    EXPECT_TRUE(model.pending().isEmpty());
    EXPECT_TRUE(model.input().isEmpty());
}

// Reading a locked PDF on the way to the running app let Poppler's own complaint ("Error:
// Incorrect password") reach the terminal before our reason.
TEST_F(SecondStart, ALockedPdfPrintsOnlyOurReason) {
    ScratchFolder folder;
    folder.write(QStringLiteral("geheim.pdf"), PdfBuilder().addTextPage({QStringLiteral("Geheimer Text")}).lockWithPassword().build());
    EXPECT_EQ(startAgain({QStringLiteral("--translate"), folder.path(QStringLiteral("geheim.pdf"))}), 2);
    EXPECT_TRUE(errors.startsWith(QStringLiteral("velmora: \u201Cgeheim.pdf\u201D"))) << errors.toStdString();
    EXPECT_EQ(errors.count(u'\n'), 1) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Error"))) << errors.toStdString();
    QTest::qWait(200);
    EXPECT_TRUE(root.chatView()->model().pending().isEmpty());
}

// A Word file piped to --send was refused as a kind of file that cannot be read, which the
// refusal's own list named.
TEST_F(SecondStart, AWordFilePipedInReachesTheInputAsItsText) {
    QFile docx(QStringLiteral(VELMORA_TEST_FIXTURES "/documents/lovely.docx"));
    ASSERT_TRUE(docx.open(QIODevice::ReadOnly));
    EXPECT_EQ(startAgain({QStringLiteral("--send"), QStringLiteral("-")}, docx.readAll()), 0) << errors.toStdString();
    ChatModel& model = root.chatView()->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.input().isEmpty(); }, 5000));
    EXPECT_TRUE(model.input().startsWith(QStringLiteral("I love word documents. They are lovely."))) << model.input().left(80).toStdString();
    EXPECT_TRUE(model.messages().isEmpty());
}

// A later start without the network module cannot reach the running app: it says so rather
// than that the app did not take the request, and nothing reaches the window.
TEST_F(SecondStart, WithoutTheNetworkModuleALaterStartSaysItCannotHandOver) {
    ScratchFolder bare;
    const QString program = programWithModules(bare, {QStringLiteral("velmora-window.so")});
    EXPECT_EQ(startAgain({QStringLiteral("velmora://ask?frage=Wie%20warm")}, {}, program), 1);
    EXPECT_EQ(errors, QStringLiteral("velmora: the request cannot be handed to the running Velmora: the module "
                                     "velmora-network is missing or incomplete\n"));
    QTest::qWait(200);
    EXPECT_TRUE(root.chatView()->model().input().isEmpty());
}
