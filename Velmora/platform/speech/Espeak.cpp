#include "platform/speech/Espeak.h"

#include "platform/process/ModuleLoader.h"
#include "platform/speech/SpeechEngine.h"

namespace {
// espeak-ng from the speech module, loaded on first use; null without the module. Never
// deleted: a part may still be synthesised on a worker thread while the process exits.
SpeechEngine* engine() {
    static SpeechEngine* const espeak =
        ModuleLoader::make<SpeechEngine>(QStringLiteral("velmora-speech"), "velmoraSpeechEngine");
    return espeak;
}
}

namespace Espeak {

QString voiceFor(const QString& languageTag) {
    return engine() ? engine()->voiceFor(languageTag) : QString();
}

// Without the module, as when the library cannot start: no samples.
SpokenAudio synthesize(const QString& text, const QString& voice, const std::atomic<bool>& cancelled) {
    return engine() ? engine()->synthesize(text, voice, cancelled) : SpokenAudio{.text = text, .voice = voice};
}

}
