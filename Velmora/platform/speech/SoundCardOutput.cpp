#include "platform/speech/SoundCardOutput.h"

#include "platform/process/ModuleLoader.h"
#include "platform/speech/SoundSink.h"

#include <QTimer>

SoundCardOutput::SoundCardOutput(QObject* parent) : AudioOutput(parent) {}

SoundCardOutput::~SoundCardOutput() = default;

void SoundCardOutput::play(const SpokenAudio& audio) {
    stop();
    if (!m_sink)
        m_sink.reset(ModuleLoader::make<SoundSink>(QStringLiteral("velmora-multimedia"), "velmoraSoundSink"));
    if (!m_sink) {
        later(&AudioOutput::failed)();
        return;
    }
    m_sink->play(audio.samples, audio.sampleRate, later(&AudioOutput::finished), later(&AudioOutput::failed));
}

void SoundCardOutput::stop() {
    ++m_generation;
    if (m_sink)
        m_sink->stop();
}

// Signalled from the event loop, as the sink may call back before `play` returns; dropped when
// something else plays or all stops before it is due.
std::function<void()> SoundCardOutput::later(void (AudioOutput::*signal)()) {
    return [this, signal, generation = m_generation] {
        QTimer::singleShot(0, this, [this, signal, generation] {
            if (generation == m_generation)
                emit(this->*signal)();
        });
    };
}
