#pragma once

#include "platform/speech/SpokenAudio.h"

#include <QObject>

// Where synthesised speech goes: the sound card, or a file. Lives on the main thread.
class AudioOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the audio, cutting off whatever played before.
    virtual void play(const SpokenAudio& audio) = 0;
    // Silences at once; no `finished` follows.
    virtual void stop() = 0;

signals:
    // The audio played to its end.
    void finished();
    // The audio could not be played: there is no output device, or it refused.
    void failed();
};
