#pragma once

#include "platform/speech/RecognitionRequest.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A running recognition. Dropping the handle cancels it.
class RecognitionTask {
public:
    explicit RecognitionTask(std::shared_ptr<RecognitionRequest> request) : m_request(std::move(request)) {}
    ~RecognitionTask() { cancel(); }
    RecognitionTask(const RecognitionTask&) = delete;
    RecognitionTask& operator=(const RecognitionTask&) = delete;

    // Recognises what was appended, delivers the last text and ends.
    void finish() { m_request->endAudio(); }
    void cancel() { m_request->cancel(); }

private:
    std::shared_ptr<RecognitionRequest> m_request;
};

// Speech recognition with PocketSphinx (the speech recognition module, loaded on first
// use) for one language, on a thread of its own. A
// language is available when an acoustic model, a language model and a dictionary for it
// are installed (Debian's pocketsphinx-en-us gives English).
class SpeechRecognizer {
public:
    struct Model {
        QString acoustic;
        QString language;
        QString dictionary;
    };
    // Called on the recogniser's thread: every change of the best hypothesis so far, and
    // once when the recogniser fails.
    using TextHandler = std::function<void(const QString& text)>;
    using ErrorHandler = std::function<void()>;

    explicit SpeechRecognizer(const QString& localeID, const QString& modelsFolder = defaultModelsFolder());

    static QString defaultModelsFolder();
    // The model for a BCP-47 tag: the folder named after the whole tag, else one of the
    // same primary language ("en-GB" takes "en-us").
    static std::optional<Model> modelFor(const QString& localeID, const QString& modelsFolder);

    bool isAvailable() const { return m_model.has_value(); }
    std::unique_ptr<RecognitionTask> recognitionTask(std::shared_ptr<RecognitionRequest> request, TextHandler onText,
                                                     ErrorHandler onError) const;

private:
    std::optional<Model> m_model;
};
