#include "platform/speech/SoundCardOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

SoundCardOutput::SoundCardOutput(QObject* parent) : AudioOutput(parent) {}

SoundCardOutput::~SoundCardOutput() {
    release();
}

void SoundCardOutput::play(const SpokenAudio& audio) {
    release();
    QAudioFormat format;
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || audio.samples.isEmpty()) {
        // Nothing to play on: the utterance ends at once, as a silent one would.
        QTimer::singleShot(0, this, &AudioOutput::finished);
        return;
    }
    m_buffer.setData(audio.samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = m_sink.get();
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        const bool drained = state == QAudio::IdleState;
        const bool failed = state == QAudio::StoppedState && sink->error() != QAudio::NoError;
        if (m_sink.get() != sink || !(drained || failed))
            return;
        // Released later: this runs inside the sink's own signal.
        QTimer::singleShot(0, this, [this, sink] {
            if (m_sink.get() == sink)
                release();
        });
        emit finished();
    });
    sink->start(&m_buffer);
    if (sink->error() != QAudio::NoError && m_sink.get() == sink) {
        release();
        QTimer::singleShot(0, this, &AudioOutput::finished);
    }
}

void SoundCardOutput::stop() {
    release();
}

void SoundCardOutput::release() {
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}
