#pragma once

#include "platform/speech/AudioOutput.h"

#include <QList>
#include <QTimer>

// An audio output whose parts play until the test ends them; or one without a device,
// where every play fails as the sound card's does.
class HeldAudioOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit HeldAudioOutput(bool hasDevice = true) : m_hasDevice(hasDevice) {}

    void play(const SpokenAudio& audio) override {
        if (!m_hasDevice) {
            QTimer::singleShot(0, this, &AudioOutput::failed);
            return;
        }
        m_played.append(audio);
        m_playing = true;
    }
    void stop() override { m_playing = false; }

    // The part that plays comes to its end.
    void endPart() {
        m_playing = false;
        emit finished();
    }

    const QList<SpokenAudio>& played() const { return m_played; }
    bool isPlaying() const { return m_playing; }

private:
    bool m_hasDevice;
    bool m_playing = false;
    QList<SpokenAudio> m_played;
};
