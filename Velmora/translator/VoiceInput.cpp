/*
 * Runs one dictation session at a time: start opens the capture and hands its results to receive,
 * and stop closes it and gives back the text. One single-shot timer watches for silence, first
 * with the wait for opening words, then with the shorter pause. Results and timeouts that arrive
 * while m_listening is false are dropped.
 */
#include "translator/VoiceInput.h"

#include "platform/speech/AudioCapture.h"
#include "platform/speech/RecognitionRequest.h"
#include "translator/Properties.h"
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
    // A second start is ignored whole, so the running session keeps its own callbacks and text.
    if (m_listening)
        return;
    setError(std::nullopt);
    setText(QString());
    m_onText = std::move(onText);
    m_onPause = std::move(onPause);
    const QString localeID = Speaker::voiceLanguage(language);
    // A recogniser that fails frees the microphone instead of leaving it open unheard.
    SpeechHelpers::Listening listening = SpeechHelpers::listen(
        *m_engine, localeID, TranslatorLanguage::byID(localeID).name, SpeechHelpers::dictationNotAllowedText(), this,
        [this](const QString& text) { receive(text); }, [this] { stop(); });
    if (listening.error) {
        setError(listening.error);
        return;
    }
    m_request = listening.request;
    m_task = std::move(listening.task);
    setListening(true);
    armSilence(m_timing.firstWords);
}

// When nothing is listening, this only halts the timer and returns the last text, which stays
// until the next start.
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
    // Each result restarts the wait: with the default 1600 ms, results at 0 and 1000 ms put the
    // timeout at 2600 ms.
    armSilence(m_timing.pause);
}

void VoiceInput::armSilence(std::chrono::milliseconds duration) {
    m_silence.start(duration);
}

void VoiceInput::silenceEnded() {
    if (!m_listening)
        return;
    // Without any text the session ends here; after speech it stays open, and onPause decides
    // whether to call stop.
    if (m_text.isEmpty())
        stop();
    else if (m_onPause)
        m_onPause();
}

void VoiceInput::setListening(bool listening) {
    Properties::assign(this, m_listening, listening, &VoiceInput::listeningChanged);
}

void VoiceInput::setText(const QString& text) {
    Properties::assign(this, m_text, text, &VoiceInput::textChanged);
}

void VoiceInput::setError(std::optional<QString> error) {
    Properties::assign(this, m_error, error, &VoiceInput::errorChanged);
}
