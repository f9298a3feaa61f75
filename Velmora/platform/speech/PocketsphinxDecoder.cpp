/*
 * Turns a stream of audio blocks into text by feeding them to a PocketSphinx decoder created for
 * the call. Blocks are pulled with `nextBlock`, which may wait, and decoded in turn; after each
 * one the text is read back and handed on if it differs from the last one delivered. When the
 * blocks run out, the utterance is closed and the text is read one last time, unless the
 * recognition was cancelled.
 */
#include "platform/speech/PocketsphinxDecoder.h"

#include <pocketsphinx.h>

namespace {
// One decoder for one recognition; null when the model does not load.
struct Decoder {
    explicit Decoder(const SpeechRecognizer::Model& model) {
        const QByteArray acoustic = model.acoustic.toUtf8();
        const QByteArray language = model.language.toUtf8();
        const QByteArray dictionary = model.dictionary.toUtf8();
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm", language.constData(),
                             "-dict", dictionary.constData(), "-logfn", "/dev/null", nullptr);
        if (config)
            decoder = ps_init(config);
    }
    ~Decoder() {
        // Released in reverse order of creation; either may be null when loading stopped halfway.
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    QString hypothesis() const {
        const char* text = ps_get_hyp(decoder, nullptr);
        return text ? QString::fromUtf8(text) : QString();
    }

    cmd_ln_t* config = nullptr;
    ps_decoder_t* decoder = nullptr;
};
}

void PocketsphinxDecoder::recognise(const SpeechRecognizer::Model& model, const NextBlock& nextBlock,
                                    const IsCancelled& isCancelled, const SpeechRecognizer::TextHandler& onText,
                                    const SpeechRecognizer::ErrorHandler& onError) {
    Decoder decoder(model);
    if (!decoder.decoder || ps_start_utt(decoder.decoder) < 0) {
        if (!isCancelled())
            onError();
        return;
    }
    QString delivered;
    auto deliverChange = [&] {
        const QString text = decoder.hypothesis();
        if (text != delivered && !isCancelled()) {
            delivered = text;
            onText(text);
        }
    };
    while (const std::optional<QByteArray> block = nextBlock()) {
        const auto* samples = reinterpret_cast<const int16*>(block->constData());
        // Halved because a sample takes two bytes: a block of 3200 bytes holds 1600 samples, a
        // tenth of a second at 16 kHz.
        if (ps_process_raw(decoder.decoder, samples, size_t(block->size() / 2), FALSE, FALSE) < 0) {
            onError();
            return;
        }
        deliverChange();
    }
    if (isCancelled())
        return;
    // Ending the utterance completes the search over the audio heard so far, which can change the
    // text once more.
    ps_end_utt(decoder.decoder);
    deliverChange();
}

// The module's factory.
extern "C" Q_DECL_EXPORT SpeechDecoder* velmoraSpeechDecoder() {
    return new PocketsphinxDecoder;
}
