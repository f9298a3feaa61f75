/*
 * Records mono 16-bit audio from the default input and hands over whatever has arrived each time
 * the stream has something to read. Holding `m_source` is what counts as running, so it is dropped
 * on stop and after a failed start. The default device is looked up afresh on each start, after
 * the previous capture has ended.
 */
#include "platform/speech/QtSoundSource.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

namespace {
QAudioFormat speechFormat() {
    QAudioFormat format;
    format.setSampleRate(AudioCapture::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}
}

QtSoundSource::~QtSoundSource() {
    stop();
}

// A device that the sound server (or its portal) refuses fails to open.
AudioCapture::Access QtSoundSource::requestAccess() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return AudioCapture::Access::noDevice;
    // A capture already held needs no second source opened beside it.
    if (m_source)
        return AudioCapture::Access::granted;
    // A trial start shows whether the device opens; its samples are not read.
    QAudioSource probe(device, speechFormat());
    probe.start();
    const bool opened = probe.error() == QAudio::NoError;
    probe.stop();
    return opened ? AudioCapture::Access::granted : AudioCapture::Access::refused;
}

QString QtSoundSource::deviceName() const {
    return QMediaDevices::defaultAudioInput().description();
}

bool QtSoundSource::start(Deliver deliver) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    m_source = std::make_unique<QAudioSource>(device, speechFormat());
    QIODevice* stream = m_source->start();
    if (!stream || m_source->error() != QAudio::NoError) {
        m_source.reset();
        return false;
    }
    // The lambda runs only on the stream's own signal, so the captured pointer is valid whenever
    // it is used.
    QObject::connect(stream, &QIODevice::readyRead, &m_context,
                     [stream, deliver = std::move(deliver)] { deliver(stream->readAll()); });
    return true;
}

void QtSoundSource::stop() {
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
}

extern "C" Q_DECL_EXPORT SoundSource* velmoraSoundSource() {
    return new QtSoundSource;
}
