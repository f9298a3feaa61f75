/*
 * Checks the speaker that reads texts aloud: which utterance counts as current, how a new one
 * replaces it and which voice is chosen. The tests drive the one shared speaker and observe it
 * through its speaking id and through the list of utterances the fixture's output has played.
 * Speech reports back asynchronously, so the tests wait for playback to begin and let late
 * callbacks arrive before they look at the id again.
 */
#include "platform/speech/Espeak.h"
#include "support/QtPrinters.h"
#include "support/SpeechFixture.h"
#include "support/UiLanguage.h"
#include "translator/Speaker.h"
#include "translator/TranslatorLanguage.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Repeated three times so that it is still being spoken when a test interrupts it.
const QString longText =
    QStringLiteral("Dies ist ein langer Satz, der einige Sekunden dauert, bis er ganz gesprochen ist. ").repeated(3);

class SpeakerTest : public SpeechFixture {
protected:
    SpeakerTest() : SpeechFixture(1.0) {}

    Speaker& speaker = Speaker::shared();

    // Lets the synthesiser's callbacks arrive.
    static void settle() { QTest::qWait(100); }
    // The count is the total played so far in the test, not the number of new utterances. After
    // ten seconds the wait gives up and returns false.
    bool waitUntilPlayed(qsizetype count) {
        return QTest::qWaitFor([&] { return output().played().size() >= count; }, 10000);
    }
};
}

TEST_F(SpeakerTest, SayGivesEachUtteranceANewIdAndCutsOffTheOneBefore) {
    speaker.say(longText, QStringLiteral("de-DE"));
    const std::optional<QUuid> first = speaker.speakingID();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntilPlayed(1));
    speaker.say(QStringLiteral("Hej då"), QStringLiteral("sv-SE"));
    const std::optional<QUuid> second = speaker.speakingID();
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    // The interrupted utterance may report its end only now, when the second id is already set.
    settle();
    // The first one's cancellation does not clear the second id.
    EXPECT_EQ(speaker.speakingID(), second);
    ASSERT_TRUE(waitUntilPlayed(2));
    EXPECT_EQ(output().played().at(1).voice, QStringLiteral("Swedish"));
    // It plays to its end, and then the speaker is silent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !speaker.speakingID(); }, 10000));
}

TEST_F(SpeakerTest, ToggleStopsTheMessageThatPlaysAndSwitchesToAnother) {
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    speaker.toggle(longText, a);
    EXPECT_EQ(speaker.speakingID(), a);
    ASSERT_TRUE(waitUntilPlayed(1));
    // Another id switches over at once, without a stop in between; the same id a few lines below
    // stops instead.
    speaker.toggle(longText, b);
    EXPECT_EQ(speaker.speakingID(), b);
    settle();
    EXPECT_EQ(speaker.speakingID(), b);
    ASSERT_TRUE(waitUntilPlayed(2));
    speaker.toggle(longText, b);
    EXPECT_EQ(speaker.speakingID(), std::nullopt);
    // Checked before the event loop runs again, so stopping must silence the output immediately
    // and not through a later callback.
    EXPECT_FALSE(output().isPlaying());
    settle();
    EXPECT_EQ(speaker.speakingID(), std::nullopt);
}

TEST_F(SpeakerTest, ToggleReadsInTheVoiceOfTheTextsLanguage) {
    // Pins the UI language, since the expected voice for "Hej" would otherwise depend on the
    // machine that runs the test.
    UiLanguage german(Lang::de);
    struct Case {
        const char* text;
        const char* voice;
    };
    const Case cases[] = {
        {"Det här är en svensk mening om vädret i Stockholm i morgon.", "Swedish"},
        {"This is an English sentence about the weather in London tomorrow.", "English (Great Britain)"},
        {"Hej", "German"},  // too short to tell: the UI language's voice
    };
    for (const Case& c : cases) {
        // A new id each round makes toggle() start the text; repeating the id would stop it.
        speaker.toggle(QString::fromUtf8(c.text), QUuid::createUuid());
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !output().played().isEmpty() && output().played().last().text == QString::fromUtf8(c.text);
        }, 10000));
        EXPECT_EQ(output().played().last().voice, QString::fromUtf8(c.voice)) << c.text;
    }
}

TEST_F(SpeakerTest, EveryTranslatorLanguageIsReadInItsOwnVoice) {
    for (const TranslatorLanguage& language : TranslatorLanguage::all()) {
        // Earlier rounds stay in the list, so the wait is for one more than before.
        const qsizetype before = output().played().size();
        speaker.say(language.name, language.id);
        ASSERT_TRUE(waitUntilPlayed(before + 1)) << language.id.toStdString();
        const QString voice = output().played().last().voice;
        // An unknown language yields an empty voice, so without this check a language missing from
        // the voice table would pass the comparison below with two empty names.
        EXPECT_FALSE(voice.isEmpty()) << language.id.toStdString();
        EXPECT_EQ(voice, Espeak::voiceFor(language.id));
    }
}

TEST_F(SpeakerTest, StopWhileSilentChangesNothing) {
    QSignalSpy changes(&speaker, &Speaker::speakingIDChanged);
    speaker.stop();
    settle();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(output().played().isEmpty());
}

TEST_F(SpeakerTest, AnUnknownLanguageSpeaksInTheDefaultVoice) {
    speaker.say(QStringLiteral("Hello"), QStringLiteral("xx-XX"));
    EXPECT_TRUE(speaker.speakingID());
    ASSERT_TRUE(waitUntilPlayed(1));
    // An empty voice name leaves the choice to the synthesiser, so the text is still spoken rather
    // than dropped.
    EXPECT_EQ(output().played().last().voice, QString());
}
