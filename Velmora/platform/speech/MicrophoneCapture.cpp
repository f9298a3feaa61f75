#include "platform/speech/MicrophoneCapture.h"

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

MicrophoneCapture::MicrophoneCapture(QObject* parent) : AudioCapture(parent) {}

MicrophoneCapture::~MicrophoneCapture() {
    stop();
}

// A device that the sound server (or its portal) refuses fails to open.
AudioCapture::Access MicrophoneCapture::requestAccess() {
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return Access::noDevice;
    if (m_source)
        return Access::granted;
    QAudioSource probe(device, speechFormat());
    probe.start();
    const bool opened = probe.error() == QAudio::NoError;
    probe.stop();
    return opened ? Access::granted : Access::refused;
}

QString MicrophoneCapture::deviceName() const {
    return QMediaDevices::defaultAudioInput().description();
}

bool MicrophoneCapture::start() {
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
    connect(stream, &QIODevice::readyRead, this, [this, stream] { deliver(stream->readAll()); });
    return true;
}

void MicrophoneCapture::stop() {
    if (!m_source)
        return;
    m_source->stop();
    m_source.reset();
}
