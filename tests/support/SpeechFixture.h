#pragma once

#include "platform/speech/WavFileOutput.h"
#include "support/RecordedMicrophone.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

// Speech goes to WAV files that take `timeScale` times their length to play, and every
// microphone made plays the recording set up here (at first someone saying "go forward ten
// meters").
class SpeechFixture : public ::testing::Test {
protected:
    explicit SpeechFixture(double timeScale = 0.0);
    ~SpeechFixture() override;

    WavFileOutput& output();
    // For the microphones made from now on.
    void useMicrophone(RecordedMicrophone::Setup setup);
    // The microphone made last, if any.
    RecordedMicrophone* microphone() const { return m_microphone; }

    static RecordedMicrophone::Setup goForward();

private:
    ScratchFolder m_folder;
    RecordedMicrophone::Setup m_setup = goForward();
    RecordedMicrophone* m_microphone = nullptr;
};
