#pragma once

#include "platform/speech/SpokenAudio.h"

#include <QString>
#include <atomic>

// The espeak-ng library, from the speech module loaded on first use: voices by language and
// blocking synthesis. Every call is serialised; call `synthesize` off the main thread.
namespace Espeak {
// The voice for a BCP-47 tag such as "sv-SE": one listing the whole tag, else one listing
// its primary language, the voice that ranks the language highest; empty when none does.
QString voiceFor(const QString& languageTag);
// The audio of the text in the voice (the default voice when `voice` is empty or unknown).
// Stops early with what it has when `cancelled` turns true.
SpokenAudio synthesize(const QString& text, const QString& voice, const std::atomic<bool>& cancelled);
}
