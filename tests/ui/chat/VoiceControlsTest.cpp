/*
 * Presses the voice buttons of a shown chat view and checks what reaches the input, the messages,
 * the microphone and the audio output. The model's replies come from a scripted queue, so a test
 * queues them before the step that sends a message. Spoken text goes through the shared Speaker:
 * listening pauses while it speaks, and talk mode takes it up again afterwards. Recognition,
 * answers and speech arrive through the event loop and are waited for, while state that must
 * change within a click is checked right after it.
 */
#include "engine/ChatModel.h"
#include "platform/lm/ScriptedModel.h"
#include "support/HeldAudioOutput.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/UiLanguage.h"
#include "translator/Speaker.h"
#include "translator/VoiceInput.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/VoiceControls.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {
const QString heard = QStringLiteral("go forward ten meters");

class VoiceControlsTest : public SpeechFixture {
protected:
    // The view is shown and exposed first because isVisible() on a child is false while its window
    // is hidden. The wait is only an EXPECT, since a fatal assertion can't return from a
    // constructor.
    VoiceControlsTest() : SpeechFixture(1.0) {
        view.model().setLang(Lang::en);
        view.resize(600, 700);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    VoiceControls& controls() { return *view.voiceControls(); }
    ChatModel& model() { return view.model(); }
    // Runs the event loop until the input equals the whole text, so a partial result doesn't
    // count. False after 60 seconds.
    bool waitForInput(const QString& text) {
        return QTest::qWaitFor([&] { return model().input() == text; }, 60000);
    }
    // A turn asks the router, the answer and the note taker.
    void answerEveryCall(const QString& reply) {
        for (int call = 0; call < 3; ++call)
            scripted->queueReply(reply);
    }
    // Two messages are the question and its answer, so this fits only a chat that was empty before
    // the send. The size alone could match while the turn is still busy.
    bool waitForAnswer() {
        return QTest::qWaitFor([&] { return !model().isBusy() && model().messages().size() == 2; }, 20000);
    }

    // The order matters: the language and the scripted model are in place before the view is
    // built, and the view is destroyed before either.
    UiLanguage english{Lang::en};
    std::shared_ptr<ScriptedModel> scripted = ScriptedModel::install();
    ChatView view;
};
}

TEST_F(VoiceControlsTest, DictationReplacesTheTypedTextAndTheSecondPressSendsIt) {
    // waitForInput() compares the whole input, so these words would make it fail if dictation were
    // appended to them.
    model().setInput(QStringLiteral("typed before"));
    controls().micButton()->click();
    ASSERT_TRUE(controls().voice().listening());
    EXPECT_EQ(controls().micButton()->property("symbol").toString(), QStringLiteral("stop.fill"));
    ASSERT_TRUE(waitForInput(heard)) << model().input().toStdString();
    // Plain dictation listens on through pauses.
    QTest::qWait(2200);
    EXPECT_TRUE(controls().voice().listening());

    // Queued first, because the press below sends the message.
    answerEveryCall(QStringLiteral("Going forward."));
    controls().micButton()->click();
    EXPECT_FALSE(controls().voice().listening());
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(model().messages().first().text, heard);
    EXPECT_EQ(controls().micButton()->property("symbol").toString(), QStringLiteral("mic.fill"));
}

TEST_F(VoiceControlsTest, TalkModeSendsAtThePauseReadsTheAnswerWithoutListeningAndListensAgain) {
    // Two sentences with bold text and a link, queued before talk mode starts because the pause in
    // the speech sends the turn without another press.
    answerEveryCall(QStringLiteral("Sure, **ten metres** ahead. [Map](https://example.com/map) Go on."));
    controls().talkButton()->click();
    ASSERT_TRUE(controls().talkMode());
    ASSERT_TRUE(controls().voice().listening());
    EXPECT_TRUE(controls().talkAnimating());
    ASSERT_TRUE(waitForAnswer());
    EXPECT_EQ(model().messages().first().text, heard);

    // The answer is read sentence by sentence without its link and bold marks, and nothing
    // listens meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !output().played().isEmpty(); }, 10000));
    // The link is gone but the spaces on both its sides stay, and both belong to the first
    // sentence. The second one starts cleanly at "Go on."
    EXPECT_EQ(output().played().first().text, QStringLiteral("Sure, ten metres ahead.  "));
    EXPECT_EQ(output().played().first().voice, QStringLiteral("English (Great Britain)"));
    EXPECT_TRUE(Speaker::shared().speakingID());
    EXPECT_FALSE(controls().voice().listening());
    EXPECT_FALSE(microphone()->isRunning());
    // When the speech has ended the chat listens again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controls().voice().listening(); }, 10000));
    // One start for the talk button, one after the speech.
    EXPECT_EQ(microphone()->starts(), 2);
    ASSERT_EQ(output().played().size(), 2);
    EXPECT_EQ(output().played().last().text, QStringLiteral("Go on."));

    controls().talkButton()->click();
    EXPECT_FALSE(controls().talkMode());
    EXPECT_FALSE(controls().voice().listening());
    EXPECT_FALSE(controls().talkAnimating());
}

TEST_F(VoiceControlsTest, SpeechStartedDuringTalkModeListeningPausesTheMicrophone) {
    controls().talkButton()->click();
    ASSERT_TRUE(controls().voice().listening());
    // Goes straight to the shared Speaker, not through an answer in the chat. The next check runs
    // without the event loop, so the microphone has to pause within say().
    Speaker::shared().say(QStringLiteral("Something read aloud"), QStringLiteral("en-GB"));
    EXPECT_FALSE(controls().voice().listening());
    EXPECT_TRUE(controls().talkMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return controls().voice().listening(); }, 10000));
}

TEST_F(VoiceControlsTest, TheMicButtonWhileTalkModeSpeaksStopsTheSpeechAndListensOnce) {
    controls().talkButton()->click();
    Speaker::shared().say(QStringLiteral("An answer being read aloud for a while."), QStringLiteral("en-GB"));
    // The speech must have paused the microphone by now, or the click would end a dictation
    // instead of interrupting the speech.
    ASSERT_FALSE(controls().voice().listening());
    controls().micButton()->click();
    EXPECT_EQ(Speaker::shared().speakingID(), std::nullopt);
    EXPECT_TRUE(controls().voice().listening());
    // The talk button's start and this press. Talk mode also listens again when speech ends, and
    // the press has just ended it, so the 200 ms that follow give a second, late start time to
    // show up.
    EXPECT_EQ(microphone()->starts(), 2);
    QTest::qWait(200);
    EXPECT_EQ(microphone()->starts(), 2);
    EXPECT_TRUE(controls().talkMode());
}

TEST_F(VoiceControlsTest, AStartThatFailsEndsTalkModeAndShowsWhy) {
    // Recognition has no German in this setup, so the start fails. The interface stays English,
    // which is why the line is English but names the language as Deutsch.
    model().setLang(Lang::de);
    controls().talkButton()->click();
    EXPECT_FALSE(controls().talkMode());
    EXPECT_FALSE(controls().voice().listening());
    QLabel* error = view.inputBar()->dictationError();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Speech recognition isn't available for Deutsch."));
    model().setLang(Lang::en);
    controls().micButton()->click();
    EXPECT_FALSE(error->isVisible());
}

TEST_F(VoiceControlsTest, AFailureLineClearsWithTheNextMessageAndANewChat) {
    QLabel* error = view.inputBar()->dictationError();
    model().setLang(Lang::de);
    controls().micButton()->click();
    ASSERT_TRUE(error->isVisible());
    answerEveryCall(QStringLiteral("Sure."));
    model().setInput(QStringLiteral("Hello there, how are you today?"));
    model().send();
    // After a send the line may take a while to go; newChat() below has to clear it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !error->isVisible(); }, 5000));
    ASSERT_TRUE(waitForAnswer());

    model().setLang(Lang::de);
    controls().micButton()->click();
    ASSERT_TRUE(error->isVisible());
    model().newChat();
    EXPECT_FALSE(error->isVisible());
}

TEST_F(VoiceControlsTest, ReadAloudWithoutASoundCardSaysSoUntilANewChat) {
    // The Speaker takes ownership of an output that acts as a missing device. The failure shows
    // only once something is to be read.
    Speaker::shared().setOutput(std::make_unique<HeldAudioOutput>(false));
    ChatMessage question(true, QStringLiteral("Hi"));
    ChatMessage answer(false, QStringLiteral("Hello there, how can I help you today?"));
    model().setMessages({question, answer});
    view.messageList()->row(answer.id())->readAloudButton()->click();
    QLabel* error = view.inputBar()->dictationError();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 10000));
    EXPECT_EQ(error->text(), QStringLiteral("No audio output found."));
    EXPECT_EQ(Speaker::shared().speakingID(), std::nullopt);
    EXPECT_EQ(view.messageList()->row(answer.id())->readAloudButton()->property("symbol").toString(),
              QStringLiteral("speaker.wave.2"));
    model().newChat();
    EXPECT_FALSE(error->isVisible());
}

// The line speaks of the last try only: the bar's next action clears it, as the next
// message clears the chat's error line.
TEST_F(VoiceControlsTest, TheBarsNextActionClearsItsFailureLine) {
    // The replaced dialogs return an empty list and an empty path at once, so no action waits for
    // a user.
    view.setDialogs({[](QWidget*) { return QList<QUrl>{}; }, [](QWidget*, const GeneratedFile&) { return QString(); }});
    Speaker::shared().setOutput(std::make_unique<HeldAudioOutput>(false));
    const ChatMessage answer(false, QStringLiteral("Hello there, how can I help you today?"));
    model().setMessages({ChatMessage(true, QStringLiteral("Hi")), answer});
    QLabel* error = view.inputBar()->dictationError();
    const std::vector<std::pair<const char*, std::function<void()>>> actions{
        {"attach", [&] { view.inputBar()->attachButton()->click(); }},
        {"photo", [&] { view.inputBar()->scanMenu()->actions().at(1)->trigger(); }},
        {"microphone", [&] { controls().micButton()->click(); }},
    };
    for (const auto& [name, act] : actions) {
        view.messageList()->row(answer.id())->readAloudButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisible(); }, 10000)) << name;
        act();
        EXPECT_FALSE(error->isVisible()) << name;
    }
    // The microphone action ran last and left dictation on.
    controls().voice().stop();
}

TEST_F(VoiceControlsTest, TheSpokenAnswerLosesOnlyLinksAndBoldMarks) {
    // A link goes together with its title, and the spaces on both its sides stay, hence two before
    // *hier*. Single asterisks are kept.
    EXPECT_EQ(VoiceControls::spokenText(QStringLiteral("**Wichtig**: siehe [Quelle](https://a.example) *hier*")),
              QStringLiteral("Wichtig: siehe  *hier*"));
    EXPECT_EQ(VoiceControls::spokenText(QStringLiteral("# Titel\n**fett**")), QStringLiteral("# Titel\nfett"));
    EXPECT_EQ(VoiceControls::spokenText(QString()), QString());
}

TEST_F(VoiceControlsTest, TheReadAloudButtonOfAnAnswerStartsAndStopsItsSpeech) {
    ChatMessage question(true, QStringLiteral("Hi"));
    ChatMessage answer(false, QStringLiteral("Hello there, how can I help you today with anything at all?"));
    ChatMessage other(false, QStringLiteral("A second answer that is long enough to be read for a while."));
    model().setMessages({question, answer, other});
    MessageRow* row = view.messageList()->row(answer.id());
    MessageRow* otherRow = view.messageList()->row(other.id());
    ASSERT_NE(row, nullptr);
    // The user's own messages have no such button, so callers must expect null for them.
    EXPECT_EQ(view.messageList()->row(question.id())->readAloudButton(), nullptr);
    QToolButton* button = row->readAloudButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Read aloud"));

    button->click();
    // The Speaker carries the message's id, which ties the speech to one row.
    EXPECT_EQ(Speaker::shared().speakingID(), answer.id());
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Stop reading aloud"));
    // Only one text is read at a time: the second row takes over, and the first goes back to its
    // speaker symbol without being clicked.
    otherRow->readAloudButton()->click();
    EXPECT_EQ(button->property("symbol").toString(), QStringLiteral("speaker.wave.2"));
    EXPECT_EQ(otherRow->readAloudButton()->property("symbol").toString(), QStringLiteral("stop.circle.fill"));
    otherRow->readAloudButton()->click();
    EXPECT_EQ(Speaker::shared().speakingID(), std::nullopt);
}

// The microphone stayed grey after the first answer: its icon took the ink of the button
// while the button was still disabled.
TEST(VoiceControlsLook, TheMicrophoneTakesItsInkAgainWhenATurnEnds) {
    // This test has no speech fixture, so it installs the scripted model itself, before the view
    // is built.
    const auto scripted = ScriptedModel::install();
    ChatView view;
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QToolButton* mic = view.voiceControls()->micButton();
    const QColor ink = mic->palette().color(QPalette::Active, QPalette::WindowText);
    // The colour of the icon's most opaque pixel.
    const auto drawnInk = [mic] {
        const QImage image = mic->icon().pixmap(16, QIcon::Normal).toImage();
        QColor strongest(Qt::transparent);
        // Edge pixels can be partly transparent, so the most opaque one comes closest to the
        // colour that was painted.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = image.pixelColor(x, y);
            }
        }
        return strongest;
    };
    // The channel differences are added up: grey 30 against grey 36 gives 18 and passes, against
    // grey 40 it gives 30 and fails.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
    };
    ASSERT_TRUE(near(drawnInk(), ink));

    // Going busy disables the button. The end of it must also redraw the icon, which the last
    // check reads from the pixels.
    view.model().setBusy(true);
    EXPECT_FALSE(mic->isEnabled());
    view.model().setBusy(false);
    EXPECT_TRUE(mic->isEnabled());
    EXPECT_TRUE(near(drawnInk(), ink)) << drawnInk().name().toStdString() << " instead of " << ink.name().toStdString();
}
