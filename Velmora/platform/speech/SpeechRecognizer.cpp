#include "platform/speech/SpeechRecognizer.h"

#include <QDir>
#include <QFileInfo>
#include <pocketsphinx.h>
#include <thread>

namespace {
QString primaryLanguage(const QString& tag) {
    return tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

QString firstFile(const QDir& folder, const QString& pattern, const QString& excluded = {}) {
    for (const QFileInfo& file : folder.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        if (excluded.isEmpty() || !file.fileName().contains(excluded))
            return file.absoluteFilePath();
    }
    return {};
}

QString acousticFolder(const QDir& folder) {
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(entry.absoluteFilePath() + QStringLiteral("/mdef")))
            return entry.absoluteFilePath();
    }
    return {};
}

std::optional<SpeechRecognizer::Model> modelIn(const QDir& folder) {
    SpeechRecognizer::Model model{
        .acoustic = acousticFolder(folder),
        .language = firstFile(folder, QStringLiteral("*.lm.bin"), QStringLiteral("-phone")),
        .dictionary = firstFile(folder, QStringLiteral("*.dict")),
    };
    if (model.acoustic.isEmpty() || model.language.isEmpty() || model.dictionary.isEmpty())
        return std::nullopt;
    return model;
}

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

void recognise(const SpeechRecognizer::Model& model, const std::shared_ptr<RecognitionRequest>& request,
               const SpeechRecognizer::TextHandler& onText, const SpeechRecognizer::ErrorHandler& onError) {
    Decoder decoder(model);
    if (!decoder.decoder || ps_start_utt(decoder.decoder) < 0) {
        if (!request->isCancelled())
            onError();
        return;
    }
    QString delivered;
    auto deliverChange = [&] {
        const QString text = decoder.hypothesis();
        if (text != delivered && !request->isCancelled()) {
            delivered = text;
            onText(text);
        }
    };
    while (const std::optional<QByteArray> block = request->next()) {
        const auto* samples = reinterpret_cast<const int16*>(block->constData());
        if (ps_process_raw(decoder.decoder, samples, size_t(block->size() / 2), FALSE, FALSE) < 0) {
            onError();
            return;
        }
        deliverChange();
    }
    if (request->isCancelled())
        return;
    ps_end_utt(decoder.decoder);
    deliverChange();
}
}

SpeechRecognizer::SpeechRecognizer(const QString& localeID, const QString& modelsFolder)
    : m_model(modelFor(localeID, modelsFolder)) {}

QString SpeechRecognizer::defaultModelsFolder() {
    return QStringLiteral("/usr/share/pocketsphinx/model");
}

std::optional<SpeechRecognizer::Model> SpeechRecognizer::modelFor(const QString& localeID, const QString& modelsFolder) {
    const QDir root(modelsFolder);
    const QFileInfoList folders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& folder : folders) {
        if (folder.fileName().compare(localeID, Qt::CaseInsensitive) == 0)
            return modelIn(QDir(folder.absoluteFilePath()));
    }
    for (const QFileInfo& folder : folders) {
        if (primaryLanguage(folder.fileName()) == primaryLanguage(localeID))
            return modelIn(QDir(folder.absoluteFilePath()));
    }
    return std::nullopt;
}

std::unique_ptr<RecognitionTask> SpeechRecognizer::recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                                   TextHandler onText, ErrorHandler onError) const {
    auto task = std::make_unique<RecognitionTask>(request);
    if (!m_model) {
        onError();
        return task;
    }
    // The thread owns what it uses; the task handle only ends the request.
    std::thread([model = *m_model, request, onText = std::move(onText), onError = std::move(onError)] {
        recognise(model, request, onText, onError);
    }).detach();
    return task;
}
