#pragma once

#include <QByteArray>
#include <QString>

// One synthesised utterance: signed 16-bit mono samples and what they say.
struct SpokenAudio {
    QString text;
    QString voice;  // the synthesiser's voice identifier; empty for its default voice
    QByteArray samples;
    int sampleRate = 0;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / 2 / sampleRate : 0; }
};
