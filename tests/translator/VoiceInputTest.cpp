/*
 * Checks VoiceInput on its own, fed by the fixture's recorded microphone. start() takes a language
 * and two callbacks, which the fixture uses to collect each text and count the pauses, while
 * error(), listening() and the microphone's state show how a start or a recognition ended. Results
 * and time limits arrive through the event loop, so the tests wait for them there.
 */
#include "support/BrokenSpeechModel.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/UiLanguage.h"
#include "translator/SpeechHelpers.h"
#include "translator/VoiceInput.h"

#include <QElapsedTimer>
#include <QTest>

namespace {
using namespace std::chrono_literals;

class VoiceInputTest : public SpeechFixture {
protected:
    // The callbacks write into the fixture, which outlives the VoiceInput that each test keeps as
    // a local variable.
    void start(VoiceInput& voice, Lang language = Lang::en) {
        voice.start(language, [this](const QString& text) { texts.append(text); }, [this] { ++pauses; });
    }
    // Compares only the latest text, since shorter partial results may come before the full
    // sentence.
    bool waitForText(const QString& text, int ms = 60000) {
        return QTest::qWaitFor([&] { return !texts.isEmpty() && texts.last() == text; }, ms);
    }

    UiLanguage english{Lang::en};
    QStringList texts;
    int pauses = 0;
};
}

TEST_F(VoiceInputTest, WhatIsSaidReachesTheTextAndTheCallbackAndAPauseIsReportedOnce) {
    VoiceInput voice;
    start(voice);
    ASSERT_TRUE(voice.listening());
    EXPECT_EQ(voice.error(), std::nullopt);
    ASSERT_TRUE(waitForText(QStringLiteral("go forward ten meters"))) << texts.join(u'|').toStdString();
    EXPECT_EQ(voice.text(), QStringLiteral("go forward ten meters"));
    // 1.6 seconds without a further result count as a pause; listening goes on.
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pauses == 1; }, 5000));
    // The bound is 1000 ms and not the full 1600, because this timer starts only once the polling
    // loop has noticed the last text, some time after the pause began to count.
    EXPECT_GE(quiet.elapsed(), 1000);
    // Longer than the 1.6 seconds of a pause, so a pause reported again and again would have
    // reached 2 by now.
    QTest::qWait(2000);
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(voice.listening());
    EXPECT_TRUE(microphone()->isRunning());

    EXPECT_EQ(voice.stop(), QStringLiteral("go forward ten meters"));
    EXPECT_FALSE(voice.listening());
    EXPECT_FALSE(microphone()->isRunning());
    // Stopping twice is allowed, and the second call still returns the text.
    EXPECT_EQ(voice.stop(), QStringLiteral("go forward ten meters"));
}

TEST_F(VoiceInputTest, NothingSaidAtTheStartEndsListeningWithoutAPause) {
    useMicrophone({.recording = QByteArray(16000 * 2, '\0')});
    // A recording of zeros is silence, so no words ever come. The limit for the first words is cut
    // to 300 ms to keep the wait short.
    VoiceInput voice(VoiceInput::Timing{.firstWords = 300ms});
    start(voice);
    ASSERT_TRUE(voice.listening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.listening(); }, 5000));
    EXPECT_FALSE(microphone()->isRunning());
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(texts.isEmpty());
}

TEST_F(VoiceInputTest, AStartThatCannotListenSaysWhyAndLeavesTheMicrophoneClosed) {
    // The language to be heard and the interface language are separate: the first chooses the
    // recogniser, the second the wording of the error. Swedish speech is therefore refused in
    // English or in Swedish, depending on the interface.
    struct Case {
        const char* what;
        RecordedMicrophone::Setup microphone;
        Lang language;
        Lang ui;
        const char* error;
    };
    const Case cases[] = {
        {"refused", {.accessible = false}, Lang::en, Lang::en,
         "Speech recognition isn't allowed (Settings → Privacy → Speech Recognition)."},
        {"German", {}, Lang::de, Lang::en, "Speech recognition isn't available for Deutsch."},
        {"Swedish", {}, Lang::sv, Lang::en, "Speech recognition isn't available for Svenska."},
        {"Swedish, Swedish UI", {}, Lang::sv, Lang::sv, "Taligenkänning finns inte för Svenska."},
        {"German, German UI", {}, Lang::de, Lang::de, "Für Deutsch gibt es keine Spracherkennung."},
        {"no start", {.starts = false}, Lang::en, Lang::en, "Couldn't start the microphone."},
        {"no start, named", {.name = QStringLiteral("USB Headset"), .starts = false}, Lang::en, Lang::en,
         "Couldn't start the microphone “USB Headset”."},
        {"no microphone", {.present = false}, Lang::en, Lang::en, "No microphone found."},
        {"no microphone, German UI", {.present = false}, Lang::en, Lang::de, "Kein Mikrofon gefunden."},
    };
    for (const Case& c : cases) {
        UiLanguage ui(c.ui);
        // Replaced before the VoiceInput is built, so that each case meets its own microphone.
        useMicrophone(c.microphone);
        VoiceInput voice;
        start(voice, c.language);
        EXPECT_FALSE(voice.listening()) << c.what;
        EXPECT_EQ(voice.error(), QString::fromUtf8(c.error)) << c.what;
        EXPECT_FALSE(microphone()->isRunning()) << c.what;
    }
}

TEST_F(VoiceInputTest, AFailingRecogniserFreesTheMicrophone) {
    // Declared before the VoiceInput and so destroyed after it, which keeps the folder in place
    // while the recogniser may still use it.
    const BrokenSpeechModel broken;
    SpeechHelpers::setModelsFolderForTesting(broken.path());
    VoiceInput voice;
    start(voice);
    ASSERT_TRUE(voice.listening());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !voice.listening(); }, 30000));
    EXPECT_FALSE(microphone()->isRunning());
}

TEST_F(VoiceInputTest, AStartWhileListeningKeepsTheFirstCallbacks) {
    VoiceInput voice;
    start(voice);
    QStringList others;
    // A second start is ignored as a whole: the microphone is not started again and the new
    // callbacks never receive a text.
    voice.start(Lang::en, [&](const QString& text) { others.append(text); }, [] {});
    EXPECT_EQ(microphone()->starts(), 1);
    ASSERT_TRUE(waitForText(QStringLiteral("go forward ten meters")));
    EXPECT_TRUE(others.isEmpty());
    voice.stop();
    // What the recogniser still delivers after the stop changes nothing.
    const qsizetype seen = texts.size();
    // Gives late results half a second to arrive; none of them may reach the callback after
    // stop().
    QTest::qWait(500);
    EXPECT_EQ(texts.size(), seen);
}
