/*
 * Each utterance becomes a numbered WAV file, and a single-shot timer stands in for the time its
 * sound would last. Running out, the timer raises finished; stop() and a newer play() halt it
 * first, so an utterance cut short does not report its end.
 */
#include "platform/speech/WavFileOutput.h"

#include "platform/store/AtomicFile.h"

#include <QDir>
#include <QtEndian>

namespace {
template <typename Number>
void appendLittleEndian(QByteArray& bytes, Number value) {
    char raw[sizeof(Number)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(Number));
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
    // Milliseconds: 1.5 seconds at a scale of 0.5 run for 750.
    m_playing.start(int(audio.seconds() * m_timeScale * 1000));
}

void WavFileOutput::stop() {
    m_playing.stop();
}

QByteArray WavFileOutput::wavBytes(const SpokenAudio& audio) {
    const auto dataSize = quint32(audio.samples.size());
    QByteArray bytes("RIFF");
    // The RIFF size counts the bytes after itself, so 1000 bytes of samples give 1036.
    appendLittleEndian<quint32>(bytes, 36 + dataSize);
    bytes.append("WAVEfmt ");
    appendLittleEndian<quint32>(bytes, 16);
    appendLittleEndian<quint16>(bytes, 1);  // PCM
    appendLittleEndian<quint16>(bytes, 1);  // mono
    appendLittleEndian<quint32>(bytes, quint32(audio.sampleRate));
    // Bytes per second, two for each sample: 22050 Hz gives 44100.
    appendLittleEndian<quint32>(bytes, quint32(audio.sampleRate) * 2);
    appendLittleEndian<quint16>(bytes, 2);
    appendLittleEndian<quint16>(bytes, 16);
    bytes.append("data");
    appendLittleEndian<quint32>(bytes, dataSize);
    return bytes + audio.samples;
}
