/*
 * Drives the speech synthesiser with an audio output that holds each part until the test ends it,
 * so the test decides when playing moves on. A text is split into parts, which are synthesised in
 * the background and handed to the output one after another. An utterance ends in a finished,
 * cancelled or failed signal, and three spies count these. Waiting has to run the event loop,
 * which is why the tests use Qt's waits and not a sleep.
 */
#include "platform/speech/SpeechSynthesizer.h"
#include "support/HeldAudioOutput.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The number makes each sentence unique, so a lost or swapped one shows. The trailing space
// belongs to the sentence, so the parts joined together give back the exact text.
QString sentence(int number) {
    return QStringLiteral("Dies ist der Satz Nummer %1 eines langen Textes zum Vorlesen. ").arg(number);
}

QString sentences(int count) {
    QString text;
    for (int number = 1; number <= count; ++number)
        text += sentence(number);
    return text;
}

class SpeechSynthesizerTest : public ::testing::Test {
protected:
    // The synthesiser takes ownership and `output` stays as a plain pointer to look through.
    // `output` must be declared before `synth`, since members are initialised in that order.
    SpeechSynthesizerTest() : synth(std::unique_ptr<AudioOutput>(output)) {}

    bool waitForPlayed(qsizetype count) {
        return QTest::qWaitFor([&] { return output->played().size() >= count; }, 10000);
    }
    // Ends each part as it comes until the utterance is over.
    QString playThrough() {
        QString heard;
        // `played()` keeps earlier parts, so counting from 0 also picks up a part that was already
        // playing before this was called.
        for (qsizetype part = 0; synth.isSpeaking(); ++part) {
            // A part that never comes ends the loop, and the caller's comparison fails instead of
            // the test hanging.
            if (!waitForPlayed(part + 1))
                break;
            heard += output->played().at(part).text;
            output->endPart();
        }
        return heard;
    }

    HeldAudioOutput* output = new HeldAudioOutput;
    SpeechSynthesizer synth;
    QSignalSpy finished{&synth, &SpeechSynthesizer::didFinish};
    QSignalSpy cancelled{&synth, &SpeechSynthesizer::didCancel};
    QSignalSpy failed{&synth, &SpeechSynthesizer::didFail};
};
}

TEST_F(SpeechSynthesizerTest, ALongTextStartsWithItsFirstSentenceAndPlaysTheRestInOrder) {
    const QString text = sentences(200);
    synth.speak(text, QStringLiteral("de-DE"));
    ASSERT_TRUE(waitForPlayed(1));
    // The first sentence plays before the rest is synthesised; the next one waits ready
    // while it plays, and nothing beyond it is played early.
    EXPECT_EQ(output->played().first().text, sentence(1));
    EXPECT_EQ(output->played().first().voice, QStringLiteral("German"));
    EXPECT_GT(output->played().first().seconds(), 1.0);
    // Time for a second part to be played wrongly while the first is still held.
    QTest::qWait(300);
    EXPECT_EQ(output->played().size(), 1);
    EXPECT_TRUE(synth.isSpeaking());

    EXPECT_EQ(playThrough(), text);
    // One part for each sentence.
    EXPECT_EQ(output->played().size(), 200);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
}

TEST_F(SpeechSynthesizerTest, ASentenceWithoutEndIsCutBetweenWordsIntoShortParts) {
    const QString text = QStringLiteral("wort ").repeated(400);
    synth.speak(text, QStringLiteral("de-DE"));
    EXPECT_EQ(playThrough(), text);
    // The text has 400 x 5 = 2000 characters, so parts of at most 400 need at least five.
    EXPECT_GE(output->played().size(), 5);
    for (const SpokenAudio& part : output->played()) {
        EXPECT_LE(part.text.size(), 400);
        // A part that starts with the first letter of the word was cut after a space, not inside a
        // word.
        EXPECT_TRUE(part.text.startsWith(u'w')) << part.text.toStdString();
    }
}

TEST_F(SpeechSynthesizerTest, StoppingSilencesAtOnceAndPlaysNothingMore) {
    synth.speak(sentences(20), QStringLiteral("de-DE"));
    ASSERT_TRUE(waitForPlayed(1));
    output->endPart();
    ASSERT_TRUE(waitForPlayed(2));
    synth.stopSpeaking();
    EXPECT_FALSE(synth.isSpeaking());
    EXPECT_FALSE(output->isPlaying());
    // The signal has already been sent when `stopSpeaking` returns.
    EXPECT_EQ(cancelled.count(), 1);
    // A late end of the stopped part, or a synthesis still running, plays nothing.
    output->endPart();
    QTest::qWait(300);
    EXPECT_EQ(output->played().size(), 2);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(SpeechSynthesizerTest, AnEmptyTextEndsAtOnce) {
    synth.speak(QString(), QStringLiteral("en-GB"));
    // Even an empty text goes through the output as one part, so it ends by the same path as any
    // other.
    ASSERT_TRUE(waitForPlayed(1));
    output->endPart();
    EXPECT_FALSE(synth.isSpeaking());
    EXPECT_EQ(finished.count(), 1);
}

TEST(SpeechSynthesizer, WithoutAnOutputDeviceSpeakingFailsAndEnds) {
    SpeechSynthesizer synth(std::make_unique<HeldAudioOutput>(false));
    QSignalSpy finished(&synth, &SpeechSynthesizer::didFinish);
    QSignalSpy failed(&synth, &SpeechSynthesizer::didFail);
    synth.speak(QStringLiteral("Hello there. How are you?"), QStringLiteral("en-GB"));
    // The failure has to come after `speak` has returned, as `wait` does not count earlier
    // signals.
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_FALSE(synth.isSpeaking());
    // The text has two sentences; the pause would let a second failure show.
    QTest::qWait(200);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(finished.count(), 0);
}
