/*
 * Forwards audio capture to a sound source made by a separately loaded module and passes its
 * samples on through `deliver`. Asking for access, asking for the device name or starting loads
 * the module; stopping or asking whether capture runs does not.
 */
#include "platform/speech/MicrophoneCapture.h"

#include "platform/process/ModuleLoader.h"
#include "platform/speech/SoundSource.h"

MicrophoneCapture::MicrophoneCapture(QObject* parent) : AudioCapture(parent) {}

MicrophoneCapture::~MicrophoneCapture() = default;

AudioCapture::Access MicrophoneCapture::requestAccess() {
    return source() ? source()->requestAccess() : Access::noDevice;
}

QString MicrophoneCapture::deviceName() const {
    return source() ? source()->deviceName() : QString();
}

bool MicrophoneCapture::start() {
    return source() && source()->start([this](const QByteArray& samples) { deliver(samples); });
}

void MicrophoneCapture::stop() {
    if (m_source)
        m_source->stop();
}

bool MicrophoneCapture::isRunning() const {
    return m_source && m_source->isRunning();
}

// Made on first use, so that a process that never records maps no sound library.
SoundSource* MicrophoneCapture::source() const {
    if (!m_sought) {
        // Set before the attempt, so that a module that did not load is not sought again by this
        // object.
        m_sought = true;
        m_source.reset(ModuleLoader::make<SoundSource>(QStringLiteral("velmora-multimedia"), "velmoraSoundSource"));
    }
    return m_source.get();
}
