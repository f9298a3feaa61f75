/*
 * Makes the shared speaker write WAV files and has microphones made by a factory of its own. The
 * factory holds a pointer to the fixture, so the destructor must take it away.
 */
#include "support/SpeechFixture.h"

#include "translator/Speaker.h"
#include "translator/SpeechHelpers.h"

SpeechFixture::SpeechFixture(double timeScale) {
    Speaker::shared().setOutput(std::make_unique<WavFileOutput>(m_folder.path(QStringLiteral("speech")), timeScale));
    SpeechHelpers::setCaptureFactoryForTesting([this] {
        auto microphone = std::make_unique<RecordedMicrophone>(m_setup);
        // The caller owns the microphone, so this pointer is good only while the caller keeps it.
        m_microphone = microphone.get();
        return microphone;
    });
}

SpeechFixture::~SpeechFixture() {
    Speaker::shared().stop();
    SpeechHelpers::setCaptureFactoryForTesting({});
    SpeechHelpers::setModelsFolderForTesting({});
}

WavFileOutput& SpeechFixture::output() {
    // Holds only while the output set by the constructor is in place.
    return static_cast<WavFileOutput&>(Speaker::shared().output());
}

void SpeechFixture::useMicrophone(RecordedMicrophone::Setup setup) {
    m_setup = std::move(setup);
}

RecordedMicrophone::Setup SpeechFixture::goForward() {
    return {.recording = RecordedMicrophone::testRecording(RecordedMicrophone::goForward())};
}
