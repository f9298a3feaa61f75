#pragma once

#include "platform/speech/AudioOutput.h"

#include <QBuffer>
#include <memory>

class QAudioSink;

// Plays through the desktop's default audio output (PulseAudio or PipeWire).
class SoundCardOutput : public AudioOutput {
    Q_OBJECT
public:
    explicit SoundCardOutput(QObject* parent = nullptr);
    ~SoundCardOutput() override;

    void play(const SpokenAudio& audio) override;
    void stop() override;

private:
    void signalLater(void (AudioOutput::*signal)());
    void release();

    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
    quint64 m_generation = 0;
};
