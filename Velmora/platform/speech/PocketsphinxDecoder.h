#pragma once

#include "platform/speech/SpeechDecoder.h"

// PocketSphinx's decoder, built into the speech recognition module (SpeechRecognizer loads
// it). Each recognition gets a decoder of its own.
class PocketsphinxDecoder final : public SpeechDecoder {
public:
    void recognise(const SpeechRecognizer::Model& model, const NextBlock& nextBlock, const IsCancelled& isCancelled,
                   const SpeechRecognizer::TextHandler& onText, const SpeechRecognizer::ErrorHandler& onError) override;
};
