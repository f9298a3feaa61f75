#pragma once

#include "platform/speech/AudioOutput.h"

#include <functional>
#include <memory>

class SoundSink;

// Plays through the desktop's default audio output (PulseAudio or PipeWire), with the
// multimedia module loaded on first use; without the module it fails as with no output device.
class SoundCardOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit SoundCardOutput(QObject* parent = nullptr);
    ~SoundCardOutput() override;

    void play(const SpokenAudio& audio) override;
    void stop() override;

private:
    std::function<void()> later(void (AudioOutput::*signal)());

    std::unique_ptr<SoundSink> m_sink;
    quint64 m_generation = 0;
};
