/*
 * Builds a listening session from a capture engine, a recogniser and a request that carries the
 * audio between them. The engine's tap appends blocks of samples to the request, the recognition
 * task reads the request, and its texts and failure are queued to the main thread. `listen` runs
 * the steps in order and returns either an error text or the request and task, which the caller
 * keeps. The rest of the code supplies the test replacements and the messages in three languages.
 */
#include "translator/SpeechHelpers.h"

#include "engine/Lang.h"
#include "platform/speech/MicrophoneCapture.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
// Returned by reference, so the setter and `makeCapture` work on the same function object, which
// is created empty on first use.
SpeechHelpers::CaptureFactory& captureFactory() {
    static SpeechHelpers::CaptureFactory factory;
    return factory;
}

QString& modelsFolderOverride() {
    static QString folder;
    return folder;
}

// Runs `work` on the main thread if `receiver` still lives then.
void onMainThread(const QPointer<QObject>& receiver, std::function<void()> work) {
    // Posted to the application object, which belongs to the main thread, so the recogniser may
    // report from another thread. The receiver is checked when the call runs, not when it is
    // posted: one destroyed in between gets nothing.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [receiver, work = std::move(work)] {
        if (receiver)
            work();
    }, Qt::QueuedConnection);
}
}

namespace SpeechHelpers {

std::unique_ptr<AudioCapture> makeCapture() {
    // An empty std::function tests false, which selects the real microphone.
    if (captureFactory())
        return captureFactory()();
    return std::make_unique<MicrophoneCapture>();
}

void setCaptureFactoryForTesting(CaptureFactory factory) {
    captureFactory() = std::move(factory);
}

SpeechRecognizer recognizer(const QString& localeID) {
    const QString folder = modelsFolderOverride();
    return SpeechRecognizer(localeID, folder.isEmpty() ? SpeechRecognizer::defaultModelsFolder() : folder);
}

void setModelsFolderForTesting(const QString& folder) {
    modelsFolderOverride() = folder;
}

AudioCapture::Access requestAuthorization(AudioCapture& engine) {
    return engine.requestAccess();
}

void installTap(AudioCapture& engine, const std::shared_ptr<RecognitionRequest>& request) {
    // Taken off first, so an engine that is used for one listening after another feeds just the
    // newest request.
    engine.removeTap();
    // The tap shares ownership of the request, which therefore lives as long as the tap does, even
    // if the caller lets go of it.
    engine.installTap([request](const QByteArray& samples) { request->append(samples); });
}

std::unique_ptr<RecognitionTask> recognize(const SpeechRecognizer& recognizer,
                                           const std::shared_ptr<RecognitionRequest>& request, QObject* receiver,
                                           std::function<void(const QString&)> onText, std::function<void()> onError) {
    // Turned into a guarded pointer here, while the receiver is still known to exist; the
    // callbacks carry the guard instead of the raw pointer.
    const QPointer<QObject> target(receiver);
    return recognizer.recognitionTask(
        request,
        [target, onText](const QString& text) { onMainThread(target, [onText, text] { onText(text); }); },
        [target, onError] { onMainThread(target, onError); });
}

Listening listen(AudioCapture& engine, const QString& localeID, const QString& languageName,
                 const QString& notAllowedText, QObject* receiver, std::function<void(const QString&)> onText,
                 std::function<void()> onError) {
    // Permission comes before the recogniser, and the recogniser before the tap, so a refusal or a
    // missing language returns with the engine untouched.
    switch (requestAuthorization(engine)) {
    case AudioCapture::Access::noDevice:
        return {.error = noMicrophoneText()};
    case AudioCapture::Access::refused:
        return {.error = notAllowedText};
    case AudioCapture::Access::granted:
        break;
    }
    const SpeechRecognizer speech = recognizer(localeID);
    if (!speech.isAvailable())
        return {.error = notAvailableText(languageName)};
    auto request = std::make_shared<RecognitionRequest>();
    // Tapped before the start, so that the first captured blocks already have somewhere to go.
    installTap(engine, request);
    if (!engine.start())
        return {.error = microphoneText(engine.deviceName())};
    // `error` stays empty here, which is how a caller recognises success.
    return {.request = request, .task = recognize(speech, request, receiver, std::move(onText), std::move(onError))};
}

QString dictationNotAllowedText() {
    return Lang::t(QStringLiteral("Spracherkennung ist nicht erlaubt (Einstellungen → Datenschutz → Spracherkennung)."),
                   QStringLiteral("Speech recognition isn't allowed (Settings → Privacy → Speech Recognition)."),
                   QStringLiteral("Taligenkänning är inte tillåten (Inställningar → Integritet → Taligenkänning)."));
}

QString translatorNotAllowedText() {
    return Lang::t(QStringLiteral("Spracherkennung ist nicht erlaubt (Einstellungen → Datenschutz)."),
                   QStringLiteral("Speech recognition isn't allowed (Settings → Privacy)."),
                   QStringLiteral("Taligenkänning är inte tillåten (Inställningar → Integritet)."));
}

QString notAvailableText(const QString& languageName) {
    return Lang::t(QStringLiteral("Für ") + languageName + QStringLiteral(" gibt es keine Spracherkennung."),
                   QStringLiteral("Speech recognition isn't available for ") + languageName + u'.',
                   QStringLiteral("Taligenkänning finns inte för ") + languageName + u'.');
}

QString microphoneText(const QString& deviceName) {
    // Without a name the sentence is worded differently, as empty quotation marks would otherwise
    // show.
    if (deviceName.isEmpty())
        return Lang::t(QStringLiteral("Mikrofon konnte nicht gestartet werden."),
                       QStringLiteral("Couldn't start the microphone."), QStringLiteral("Kunde inte starta mikrofonen."));
    return Lang::t(QStringLiteral("Mikrofon „") + deviceName + QStringLiteral("“ konnte nicht gestartet werden."),
                   QStringLiteral("Couldn't start the microphone “") + deviceName + QStringLiteral("”."),
                   QStringLiteral("Kunde inte starta mikrofonen ”") + deviceName + QStringLiteral("”."));
}

QString noMicrophoneText() {
    return Lang::t(QStringLiteral("Kein Mikrofon gefunden."), QStringLiteral("No microphone found."),
                   QStringLiteral("Ingen mikrofon hittades."));
}

}
