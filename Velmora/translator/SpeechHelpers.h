#pragma once

#include "platform/speech/AudioCapture.h"
#include "platform/speech/SpeechRecognizer.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The steps of listening that dictation and the translator share: the microphone, the
// permission, the tap and the recognition.
namespace SpeechHelpers {
using CaptureFactory = std::function<std::unique_ptr<AudioCapture>()>;

// The microphone, or what a test put in its place.
std::unique_ptr<AudioCapture> makeCapture();
void setCaptureFactoryForTesting(CaptureFactory factory);  // empty: the microphone again
// The recogniser for a BCP-47 tag over the installed models.
SpeechRecognizer recognizer(const QString& localeID);
void setModelsFolderForTesting(const QString& folder);  // empty: the system's folder

AudioCapture::Access requestAuthorization(AudioCapture& engine);
// Every block the engine captures goes to the request.
void installTap(AudioCapture& engine, const std::shared_ptr<RecognitionRequest>& request);
// Starts recognition; the texts and a failure reach `receiver` on the main thread, and
// nothing does once it is gone.
std::unique_ptr<RecognitionTask> recognize(const SpeechRecognizer& recognizer,
                                           const std::shared_ptr<RecognitionRequest>& request, QObject* receiver,
                                           std::function<void(const QString&)> onText, std::function<void()> onError);

// A start of listening: why it failed, or the audio it records and the recognition.
struct Listening {
    std::optional<QString> error;
    std::shared_ptr<RecognitionRequest> request;
    std::unique_ptr<RecognitionTask> task;
};
// Asks for the microphone (none: the no-microphone text; refused: `notAllowedText`), makes the recogniser for the tag
// (none: the not-available text naming `languageName`), taps the engine and starts it, and
// recognises what it hears as `recognize` does.
Listening listen(AudioCapture& engine, const QString& localeID, const QString& languageName,
                 const QString& notAllowedText, QObject* receiver, std::function<void(const QString&)> onText,
                 std::function<void()> onError);

// The failures of a start, in the UI language. The language is named by its own name.
QString dictationNotAllowedText();
QString translatorNotAllowedText();
QString notAvailableText(const QString& languageName);
// The device is named when the desktop names it.
QString microphoneText(const QString& deviceName);
QString noMicrophoneText();
}
