#pragma once

#include "platform/speech/AudioOutput.h"

#include <QList>
#include <QTimer>

// Writes every utterance to a WAV file in a folder instead of a sound card, and takes as
// long to "play" as the audio lasts, scaled by a factor (0 ends at once).
class WavFileOutput : public AudioOutput {
    Q_OBJECT
public:
    struct Played {
        QString text;
        QString voice;
        QString path;
        double seconds = 0;
    };

    explicit WavFileOutput(QString folder, double timeScale = 1.0, QObject* parent = nullptr);

    void play(const SpokenAudio& audio) override;
    void stop() override;

    QList<Played> played() const { return m_played; }
    bool isPlaying() const { return m_playing.isActive(); }

    // The 44-byte RIFF header and the samples of a 16-bit mono WAV file.
    static QByteArray wavBytes(const SpokenAudio& audio);

private:
    QString m_folder;
    double m_timeScale;
    QList<Played> m_played;
    QTimer m_playing;
};
