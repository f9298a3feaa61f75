/*
 * Feeds a recording to the capture's listeners from a timer: start() rewinds it and each tick
 * delivers one block.
 */
#include "support/RecordedMicrophone.h"

#include <QFile>

namespace {
// 1024 samples of 2 bytes, which at 16 kHz are 64 ms.
constexpr qsizetype blockBytes = 1024 * 2;
}

RecordedMicrophone::RecordedMicrophone(Setup setup, QObject* parent) : AudioCapture(parent), m_setup(std::move(setup)) {
    connect(&m_clock, &QTimer::timeout, this, &RecordedMicrophone::feed);
}

bool RecordedMicrophone::start() {
    if (!m_setup.starts)
        return false;
    ++m_starts;
    m_running = true;
    m_position = 0;
    m_clock.start(m_setup.blockMs);
    return true;
}

void RecordedMicrophone::stop() {
    m_running = false;
    m_clock.stop();
}

void RecordedMicrophone::feed() {
    if (m_position >= m_setup.recording.size()) {
        // Only the clock stops here: isRunning() stays true until stop(), as with a microphone
        // that hears nothing.
        m_clock.stop();
        return;
    }
    deliver(m_setup.recording.mid(m_position, blockBytes));
    m_position += blockBytes;
}

QByteArray RecordedMicrophone::testRecording(const QString& name) {
    QFile file(QStringLiteral("/usr/share/pocketsphinx/test/data/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
