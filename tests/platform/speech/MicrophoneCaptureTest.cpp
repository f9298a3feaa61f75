#include "platform/speech/MicrophoneCapture.h"

#include "platform/process/ModuleLoader.h"

#include <gtest/gtest.h>

// The microphone comes from the multimedia module: what it grants is what starts, on this
// machine with or without an input device.
TEST(MicrophoneCapture, CaptureStartsExactlyWhenAccessIsGranted) {
    MicrophoneCapture microphone;
    const AudioCapture::Access access = microphone.requestAccess();
    EXPECT_TRUE(ModuleLoader::isLoaded(QStringLiteral("velmora-multimedia")));

    const bool started = microphone.start();

    EXPECT_EQ(started, access == AudioCapture::Access::granted);
    EXPECT_EQ(microphone.isRunning(), started);
    microphone.stop();
    EXPECT_FALSE(microphone.isRunning());
}
