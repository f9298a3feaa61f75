/*
 * Checks speech synthesis from language tag to sound file: a tag is mapped to a voice name, the
 * voice speaks a text into 16-bit samples, and the samples are written out as a WAV file.
 * Synthesis takes a flag that cancels it when true. The lengths are compared as ranges or ratios,
 * while the file's header is checked byte by byte.
 */
#include "platform/speech/Espeak.h"
#include "platform/speech/WavFileOutput.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(Espeak, EveryTranslatorLanguageHasAVoiceOfThatLanguage) {
    struct Case {
        const char* tag;
        const char* voice;
    };
    const Case cases[] = {
        {"de-DE", "German"}, {"en-GB", "English (Great Britain)"}, {"sv-SE", "Swedish"}, {"da-DK", "Danish"},
        {"nb-NO", "Norwegian Bokmål"}, {"fi-FI", "Finnish"}, {"nl-NL", "Dutch"}, {"fr-FR", "French (France)"},
        {"es-ES", "Spanish (Spain)"}, {"it-IT", "Italian"}, {"pl-PL", "Polish"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Espeak::voiceFor(QString::fromUtf8(c.tag)), QString::fromUtf8(c.voice)) << c.tag;
    // The region matters where a language has several voices: en-US and en-GB give different ones.
    EXPECT_EQ(Espeak::voiceFor(QStringLiteral("en-US")), QStringLiteral("English (America)"));
    // An unknown language gives an empty name, not a substitute voice.
    EXPECT_EQ(Espeak::voiceFor(QStringLiteral("xx-XX")), QString());
}

TEST(Espeak, SynthesisGivesSecondsOfSoundInTheVoiceAskedFor) {
    // This is the cancel flag; false lets the synthesis run to its end.
    const std::atomic<bool> running{false};
    const SpokenAudio audio = Espeak::synthesize(QStringLiteral("Guten Morgen, wie geht es dir?"),
                                                 QStringLiteral("German"), running);
    EXPECT_EQ(audio.voice, QStringLiteral("German"));
    EXPECT_EQ(audio.sampleRate, 22050);
    EXPECT_GT(audio.seconds(), 1.0);
    EXPECT_LT(audio.seconds(), 5.0);
    // Not silence.
    const auto* samples = reinterpret_cast<const qint16*>(audio.samples.constData());
    // The buffer counts bytes and a sample takes two, hence half its size as the end of the range.
    const qint16 loudest = *std::max_element(samples, samples + audio.samples.size() / 2);
    // Full scale for a 16-bit sample is 32767, so this asks only for clearly audible sound.
    EXPECT_GT(loudest, 1000);
}

TEST(Espeak, AnUnknownVoiceSpeaksInTheDefaultVoiceAndACancelledOneStopsEarly) {
    const std::atomic<bool> running{false};
    const SpokenAudio unknown = Espeak::synthesize(QStringLiteral("Hello"), QStringLiteral("No Such Voice"), running);
    // The voice is left empty when the asked one was not found, though sound is still made.
    EXPECT_EQ(unknown.voice, QString());
    EXPECT_GT(unknown.seconds(), 0.2);

    const QString longText = QStringLiteral("This sentence is long enough to take several seconds to say. ").repeated(6);
    // The flag is already set before the call, so the cut does not depend on timing.
    const std::atomic<bool> cancelled{true};
    const SpokenAudio cut = Espeak::synthesize(longText, QStringLiteral("English (Great Britain)"), cancelled);
    const SpokenAudio whole = Espeak::synthesize(longText, QStringLiteral("English (Great Britain)"), running);
    // A cancelled synthesis may still return a little sound, so the test compares it with the
    // whole rather than asking for none.
    EXPECT_LT(cut.seconds(), whole.seconds() / 4);
}

TEST(WavFileOutput, WritesAPlayableWaveFileAndFinishesAfterTheSound) {
    ScratchFolder folder;
    WavFileOutput output(folder.path(), 0.0);
    QSignalSpy finished(&output, &AudioOutput::finished);
    // 22050 samples of two bytes at 22050 Hz are exactly one second of mono sound.
    const SpokenAudio audio{.text = QStringLiteral("Hej"), .voice = QStringLiteral("Swedish"),
                            .samples = QByteArray(22050 * 2, '\x01'), .sampleRate = 22050};
    output.play(audio);
    ASSERT_EQ(output.played().size(), 1);
    QFile file(output.played().first().path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // In the plain 44-byte WAV header the sample rate stands at byte 24 and the size of the sound
    // data at byte 40, both little-endian.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(audio.samples.size()));
    EXPECT_EQ(bytes.size(), 44 + audio.samples.size());
    EXPECT_DOUBLE_EQ(output.played().first().seconds, 1.0);
    // `wait` counts only signals that come after it is called, so `finished` must not be sent from
    // inside `play`.
    EXPECT_TRUE(finished.wait(1000));
}
