#pragma once

#include "platform/speech/SpeechEngine.h"

// The espeak-ng library, built into the speech module (Espeak loads it). The library keeps
// global state, so every call is serialised.
class EspeakEngine final : public SpeechEngine {
public:
    // The voice listing the whole tag, else one listing its primary language, the voice that
    // ranks the language highest.
    QString voiceFor(const QString& languageTag) override;
    SpokenAudio synthesize(const QString& text, const QString& voice, const std::atomic<bool>& cancelled) override;
};
