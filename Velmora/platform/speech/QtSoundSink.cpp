/*
 * Plays one buffer of samples through Qt's audio sink and reports how it ended through `finished`
 * or `failed`. The sink pulls from `m_buffer`, so the buffer stays open until `release` has
 * stopped the sink. State changes decide the outcome: idle means the samples ran out, stopped with
 * an error means the device gave up.
 */
#include "platform/speech/QtSoundSink.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

QtSoundSink::~QtSoundSink() {
    release();
}

void QtSoundSink::play(const QByteArray& samples, int sampleRate, Done finished, Done failed) {
    release();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        failed();
        return;
    }
    if (samples.isEmpty()) {
        finished();
        return;
    }
    m_buffer.setData(samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = m_sink.get();
    QObject::connect(sink, &QAudioSink::stateChanged, &m_context,
                     [this, sink, finished, failed](QAudio::State state) {
                         const bool drained = state == QAudio::IdleState;
                         const bool broken = state == QAudio::StoppedState && sink->error() != QAudio::NoError;
                         // Other states, such as active, are no outcome, and a sink already
                         // released or replaced must not report.
                         if (m_sink.get() != sink || !(drained || broken))
                             return;
                         // Released later: this runs inside the sink's own signal.
                         QTimer::singleShot(0, &m_context, [this, sink] {
                             // The callback below may have started another sound by then, whose
                             // sink must be left alone.
                             if (m_sink.get() == sink)
                                 release();
                         });
                         if (drained)
                             finished();
                         else
                             failed();
                     });
    sink->start(&m_buffer);
    if (sink->error() != QAudio::NoError && m_sink.get() == sink) {
        release();
        failed();
    }
}

void QtSoundSink::stop() {
    release();
}

void QtSoundSink::release() {
    if (m_sink) {
        // Disconnected first, as stopping changes the state and would otherwise call the handler
        // for a sound that was cut off.
        m_sink->disconnect(&m_context);
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}

extern "C" Q_DECL_EXPORT SoundSink* velmoraSoundSink() {
    return new QtSoundSink;
}
