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
    if (device.isNull()) {
        signalLater(&AudioOutput::failed);
        return;
    }
    if (audio.samples.isEmpty()) {
        signalLater(&AudioOutput::finished);
        return;
    }
    m_buffer.setData(audio.samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = m_sink.get();
    connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
        const bool drained = state == QAudio::IdleState;
        const bool broken = state == QAudio::StoppedState && sink->error() != QAudio::NoError;
        if (m_sink.get() != sink || !(drained || broken))
            return;
        // Released later: this runs inside the sink's own signal.
        QTimer::singleShot(0, this, [this, sink] {
            if (m_sink.get() == sink)
                release();
        });
        if (drained)
            emit finished();
        else
            emit failed();
    });
    sink->start(&m_buffer);
    if (sink->error() != QAudio::NoError && m_sink.get() == sink) {
        release();
        signalLater(&AudioOutput::failed);
    }
}

void SoundCardOutput::stop() {
    release();
}

// Dropped when something else plays or all stops before it is due.
void SoundCardOutput::signalLater(void (AudioOutput::*signal)()) {
    QTimer::singleShot(0, this, [this, signal, generation = m_generation] {
        if (generation == m_generation)
            emit(this->*signal)();
    });
}

void SoundCardOutput::release() {
    ++m_generation;
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}
