#pragma once

#include <QByteArray>
#include <functional>

// The sound card as speech output uses it: mono signed 16-bit samples played once. Implemented
// in the multimedia module (over Qt Multimedia), so inline throughout: the module links none of
// the app's code. Main thread.
class SoundSink {
public:
    using Done = std::function<void()>;

    virtual ~SoundSink() = default;

    // Plays the samples, cutting off whatever played before; then exactly one of the two is
    // called, perhaps before `play` returns: `failed` when there is no output device or it refuses.
    virtual void play(const QByteArray& samples, int sampleRate, Done finished, Done failed) = 0;
    // Silences at once; neither callback of what played follows.
    virtual void stop() = 0;
};
