#include "app/AppInbox.h"
#include "app/RootView.h"
#include "app/SingleInstance.h"
#include "engine/ChatModel.h"
#include "platform/store/DataFolder.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/UiLanguage.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(SingleInstance, OnlyTheFirstStartHoldsTheAppAndOnlyWhileItRuns) {
    ScratchFolder folder;
    auto first = std::make_unique<SingleInstance>(folder.path());
    EXPECT_TRUE(first->isPrimary());
    EXPECT_FALSE(SingleInstance(folder.path()).isPrimary());
    first.reset();
    EXPECT_TRUE(SingleInstance(folder.path()).isPrimary());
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

    const SingleInstance later(folder.path());
    ASSERT_FALSE(later.isPrimary());
    EXPECT_TRUE(later.handOver(QStringLiteral("velmora://ask?frage=Wie%20warm")));
    EXPECT_TRUE(later.handOver(QString()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 2; }));
    EXPECT_EQ(received.at(0).first().toString(), QStringLiteral("velmora://ask?frage=Wie%20warm"));
    EXPECT_EQ(received.at(1).first().toString(), QString());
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
    const SingleInstance nobodyListens(folder.path());
    EXPECT_FALSE(nobodyListens.handOver(QStringLiteral("velmora://ask"), 200));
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
    int startAgain(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess second;
        second.start(QStringLiteral(VELMORA_BINARY_DIR "/Velmora/velmora"), arguments);
        second.write(input);
        second.closeWriteChannel();
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
        return second.exitCode();
    }
    MessageField* input() const { return root.chatView()->inputBar()->field(); }

    RootView root;
    SingleInstance first{DataFolder::temporaryPath()};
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
// runs, reaching the running app's input and waiting there for Send.
TEST_F(SecondStart, SentTextFromStandardInputWaitsInTheInputUntrimmed) {
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    EXPECT_EQ(startAgain({QStringLiteral("--send"), QStringLiteral("-")}, "  Markierter Text\nzweite Zeile \n"), 0);
    ChatModel& model = root.chatView()->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model.input().isEmpty(); }, 5000));
    EXPECT_EQ(model.input(), QStringLiteral("  Markierter Text\nzweite Zeile \n"));
    EXPECT_EQ(root.currentIndex(), RootView::chatTab);
    EXPECT_TRUE(model.messages().isEmpty());
    EXPECT_FALSE(model.isBusy());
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
