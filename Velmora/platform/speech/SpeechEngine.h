#pragma once

#include "platform/speech/SpokenAudio.h"

#include <QString>
#include <atomic>

// A speech synthesiser's voices and blocking synthesis. Implemented in the speech module
// (over espeak-ng), so inline throughout: the module links none of the app's code.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    // The voice for a BCP-47 tag; empty when none speaks its language.
    virtual QString voiceFor(const QString& languageTag) = 0;
    // The audio of the text in the voice (the default voice when `voice` is empty or
    // unknown); no samples and a rate of 0 when the synthesiser could not start. Stops
    // early with what it has when `cancelled` turns true.
    virtual SpokenAudio synthesize(const QString& text, const QString& voice, const std::atomic<bool>& cancelled) = 0;
};
