#pragma once

#include "platform/speech/SoundSink.h"

#include <QBuffer>
#include <QObject>
#include <memory>

class QAudioSink;

// Plays through the desktop's default audio output (PulseAudio or PipeWire), built into the
// multimedia module (SoundCardOutput loads it).
class QtSoundSink final : public SoundSink {
public:
    ~QtSoundSink() override;

    void play(const QByteArray& samples, int sampleRate, Done finished, Done failed) override;
    void stop() override;

private:
    void release();

    QObject m_context;
    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
};
