#include "platform/speech/WavFileOutput.h"

#include "platform/store/AtomicFile.h"

#include <QDir>
#include <QtEndian>

namespace {
void appendLittleEndian32(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

void appendLittleEndian16(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}
}

WavFileOutput::WavFileOutput(QString folder, double timeScale, QObject* parent)
    : AudioOutput(parent), m_folder(std::move(folder)), m_timeScale(timeScale) {
    m_playing.setSingleShot(true);
    connect(&m_playing, &QTimer::timeout, this, &AudioOutput::finished);
}

void WavFileOutput::play(const SpokenAudio& audio) {
    m_playing.stop();
    QDir().mkpath(m_folder);
    const QString path = m_folder + QStringLiteral("/utterance-") + QString::number(m_played.size() + 1)
        + QStringLiteral(".wav");
    AtomicFile::write(path, wavBytes(audio));
    m_played.append({audio.text, audio.voice, path, audio.seconds()});
    m_playing.start(int(audio.seconds() * m_timeScale * 1000));
}

void WavFileOutput::stop() {
    m_playing.stop();
}

QByteArray WavFileOutput::wavBytes(const SpokenAudio& audio) {
    const auto dataSize = quint32(audio.samples.size());
    QByteArray bytes("RIFF");
    appendLittleEndian32(bytes, 36 + dataSize);
    bytes.append("WAVEfmt ");
    appendLittleEndian32(bytes, 16);
    appendLittleEndian16(bytes, 1);  // PCM
    appendLittleEndian16(bytes, 1);  // mono
    appendLittleEndian32(bytes, quint32(audio.sampleRate));
    appendLittleEndian32(bytes, quint32(audio.sampleRate) * 2);
    appendLittleEndian16(bytes, 2);
    appendLittleEndian16(bytes, 16);
    bytes.append("data");
    appendLittleEndian32(bytes, dataSize);
    return bytes + audio.samples;
}
