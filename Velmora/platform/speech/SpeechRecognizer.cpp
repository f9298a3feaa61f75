/*
 * Finds an installed PocketSphinx model for a language and runs recognitions with it, each on a
 * detached thread. The model is looked up once, in the constructor, so one installed later is not
 * seen by the same object. The thread and the returned task share the request: the thread takes
 * audio from it and checks for cancellation, while the task ends or cancels it. Dropping the task
 * therefore does not wait for the thread.
 */
#include "platform/speech/SpeechRecognizer.h"

#include "platform/process/ModuleLoader.h"
#include "platform/speech/SpeechDecoder.h"

#include <QDir>
#include <QFileInfo>
#include <thread>

namespace {
QString primaryLanguage(const QString& tag) {
    // Either separator will do: "en-US" and "en_us" both give "en".
    return tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

QString firstFile(const QDir& folder, const QString& pattern, const QString& excluded = {}) {
    // Sorted by name, so that the choice among several matches does not depend on the order of the
    // directory.
    for (const QFileInfo& file : folder.entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        if (excluded.isEmpty() || !file.fileName().contains(excluded))
            return file.absoluteFilePath();
    }
    return {};
}

QString acousticFolder(const QDir& folder) {
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A subfolder counts as an acoustic model when it holds an `mdef` file.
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

// PocketSphinx from the speech recognition module, loaded on first use; null without the
// module. Never deleted: a recognition's thread may still run while the process exits.
SpeechDecoder* decoder() {
    static SpeechDecoder* const pocketsphinx =
        ModuleLoader::make<SpeechDecoder>(QStringLiteral("velmora-speech-recognition"), "velmoraSpeechDecoder");
    return pocketsphinx;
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
        // A folder with the exact name settles the search: if its model is incomplete, the result
        // is none, not a related language.
        if (folder.fileName().compare(localeID, Qt::CaseInsensitive) == 0)
            return modelIn(QDir(folder.absoluteFilePath()));
    }
    for (const QFileInfo& folder : folders) {
        // The first by name wins: with "en-au" and "en-us" installed, "en-GB" takes "en-au".
        if (primaryLanguage(folder.fileName()) == primaryLanguage(localeID))
            return modelIn(QDir(folder.absoluteFilePath()));
    }
    return std::nullopt;
}

std::unique_ptr<RecognitionTask> SpeechRecognizer::recognitionTask(std::shared_ptr<RecognitionRequest> request,
                                                                   TextHandler onText, ErrorHandler onError) const {
    auto task = std::make_unique<RecognitionTask>(request);
    // Without the module, as when the model does not load.
    SpeechDecoder* const pocketsphinx = m_model ? decoder() : nullptr;
    if (!pocketsphinx) {
        // Runs on the caller's thread, before the task is returned.
        onError();
        return task;
    }
    // The thread owns what it uses; the task handle only ends the request.
    std::thread([pocketsphinx, model = *m_model, request, onText = std::move(onText), onError = std::move(onError)] {
        // The inner lambdas may refer to the captured request, since `recognise` blocks and the
        // closure outlives the call.
        pocketsphinx->recognise(
            model, [&request] { return request->next(); }, [&request] { return request->isCancelled(); }, onText,
            onError);
    }).detach();
    return task;
}
