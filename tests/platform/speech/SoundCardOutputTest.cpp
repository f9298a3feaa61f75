#include "platform/speech/SoundCardOutput.h"

#include "platform/process/ModuleLoader.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A tenth of a second of silence.
SpokenAudio silence() {
    return SpokenAudio{.samples = QByteArray(3200, '\0'), .sampleRate = 16000};
}
}

// The sound card comes from the multimedia module: whether this machine has an output device
// or not, each play ends in exactly one signal, given from the event loop, never inside `play`.
TEST(SoundCardOutput, APlayEndsInExactlyOneSignalFromTheEventLoop) {
    for (const SpokenAudio& audio : {silence(), SpokenAudio{.sampleRate = 16000}}) {
        SoundCardOutput output;
        QSignalSpy finished(&output, &AudioOutput::finished);
        QSignalSpy failed(&output, &AudioOutput::failed);

        output.play(audio);

        EXPECT_EQ(finished.size() + failed.size(), 0);
        EXPECT_TRUE(ModuleLoader::isLoaded(QStringLiteral("velmora-multimedia")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 5000));
        QTest::qWait(300);
        EXPECT_EQ(finished.size() + failed.size(), 1) << audio.samples.size();
    }
}

TEST(SoundCardOutput, AStopRightAfterPlayLeavesNoSignal) {
    SoundCardOutput output;
    QSignalSpy finished(&output, &AudioOutput::finished);
    QSignalSpy failed(&output, &AudioOutput::failed);

    output.play(silence());
    output.stop();

    QTest::qWait(500);
    EXPECT_EQ(finished.size() + failed.size(), 0);
}
