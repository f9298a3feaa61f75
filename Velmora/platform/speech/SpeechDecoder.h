#pragma once

#include "platform/speech/SpeechRecognizer.h"

#include <QByteArray>
#include <functional>
#include <optional>

// Decodes the audio of one recognition into text with a speech model. Implemented in the
// speech recognition module (over PocketSphinx), so inline throughout: the module links none
// of the app's code.
class SpeechDecoder {
public:
    // The next block of 16 kHz samples, waiting for one; none once the audio ended.
    using NextBlock = std::function<std::optional<QByteArray>()>;
    using IsCancelled = std::function<bool()>;

    virtual ~SpeechDecoder() = default;

    // Blocking, on the recognition's own thread: every change of the best hypothesis goes to
    // `onText`; `onError` once when the model does not load or decoding fails.
    virtual void recognise(const SpeechRecognizer::Model& model, const NextBlock& nextBlock,
                           const IsCancelled& isCancelled, const SpeechRecognizer::TextHandler& onText,
                           const SpeechRecognizer::ErrorHandler& onError) = 0;
};
