#include "translator/VoiceInput.h"

#include "platform/speech/AudioCapture.h"
#include "platform/speech/RecognitionRequest.h"
#include "translator/Speaker.h"
#include "translator/SpeechHelpers.h"
#include "translator/TranslatorLanguage.h"

VoiceInput::VoiceInput(QObject* parent) : VoiceInput(Timing{}, parent) {}

VoiceInput::VoiceInput(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing), m_engine(SpeechHelpers::makeCapture()) {
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &VoiceInput::silenceEnded);
}

VoiceInput::~VoiceInput() = default;

void VoiceInput::start(Lang language, std::function<void(const QString&)> onText, std::function<void()> onPause) {
    if (m_listening)
        return;
    setError(std::nullopt);
    setText(QString());
    m_onText = std::move(onText);
    m_onPause = std::move(onPause);
    if (!SpeechHelpers::requestAuthorization(*m_engine)) {
        setError(SpeechHelpers::dictationNotAllowedText());
        return;
    }
    const QString localeID = Speaker::voiceLanguage(language);
    const SpeechRecognizer recognizer = SpeechHelpers::recognizer(localeID);
    if (!recognizer.isAvailable()) {
        setError(SpeechHelpers::notAvailableText(TranslatorLanguage::byID(localeID).name));
        return;
    }
    m_request = std::make_shared<RecognitionRequest>();
    SpeechHelpers::installTap(*m_engine, m_request);
    if (!m_engine->start()) {
        setError(SpeechHelpers::microphoneText());
        return;
    }
    setListening(true);
    // A recogniser that fails frees the microphone instead of leaving it open unheard.
    m_task = SpeechHelpers::recognize(recognizer, m_request, this, [this](const QString& text) { receive(text); },
                                      [this] { stop(); });
    armSilence(m_timing.firstWords);
}

QString VoiceInput::stop() {
    m_silence.stop();
    if (m_listening) {
        m_engine->stop();
        m_engine->removeTap();
        m_request->endAudio();
        m_task->finish();
        setListening(false);
    }
    return m_text;
}

void VoiceInput::receive(const QString& text) {
    if (!m_listening)
        return;
    setText(text);
    if (m_onText)
        m_onText(text);
    armSilence(m_timing.pause);
}

void VoiceInput::armSilence(std::chrono::milliseconds duration) {
    m_silence.start(duration);
}

void VoiceInput::silenceEnded() {
    if (!m_listening)
        return;
    if (m_text.isEmpty())
        stop();
    else if (m_onPause)
        m_onPause();
}

void VoiceInput::setListening(bool listening) {
    if (m_listening == listening)
        return;
    m_listening = listening;
    emit listeningChanged();
}

void VoiceInput::setText(const QString& text) {
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void VoiceInput::setError(std::optional<QString> error) {
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}
