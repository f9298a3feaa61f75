/*
 * Puts one speech synthesiser behind a single shared object and remembers the id of the utterance
 * it plays. A start stops the synthesiser, hands it the new text and then records the id. The end,
 * the cancellation or the failure of an utterance arrives through queued signals and clears that
 * id later, so listeners follow one property.
 */
#include "translator/Speaker.h"

#include "platform/speech/SoundCardOutput.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "translator/Properties.h"

Speaker& Speaker::shared() {
    // Never deleted, so no static destructor runs for it at exit, when the Qt application may
    // already be gone.
    static Speaker* speaker = new Speaker(std::make_unique<SoundCardOutput>());
    return *speaker;
}

Speaker::Speaker(std::unique_ptr<AudioOutput> output) {
    setOutput(std::move(output));
}

Speaker::~Speaker() = default;

void Speaker::setOutput(std::unique_ptr<AudioOutput> output) {
    // Null only on the first call, from the constructor; the other methods rely on a synthesiser
    // being there.
    if (m_synth)
        m_synth->stopSpeaking();
    m_synth = std::make_unique<SpeechSynthesizer>(std::move(output));
    // Handled later, as the synthesiser's callbacks would be: a cancellation that a newer
    // utterance caused finds the synthesiser speaking again and leaves the newer id alone.
    connect(m_synth.get(), &SpeechSynthesizer::didFinish, this, [this] { setSpeakingID(std::nullopt); },
            Qt::QueuedConnection);
    SpeechSynthesizer* synth = m_synth.get();
    connect(synth, &SpeechSynthesizer::didCancel, this, [this, synth] {
        // The pointers are compared first: a cancellation queued before a replacement can arrive
        // after the old synthesiser is destroyed, and then `synth` must not be dereferenced.
        if (m_synth.get() == synth && !synth->isSpeaking())
            setSpeakingID(std::nullopt);
    }, Qt::QueuedConnection);
    connect(synth, &SpeechSynthesizer::didFail, this, [this] {
        // Copied before it is cleared, because the signal goes out once speakingID is already
        // none.
        const std::optional<QUuid> id = m_speakingID;
        setSpeakingID(std::nullopt);
        if (id)
            emit failed(*id);
    });
    setSpeakingID(std::nullopt);
}

AudioOutput& Speaker::output() {
    return m_synth->output();
}

void Speaker::toggle(const QString& text, const QUuid& id) {
    m_synth->stopSpeaking();
    // With A playing, toggle(A) ends silent with no id, while toggle(B) goes on to speak B.
    if (m_speakingID == id) {
        setSpeakingID(std::nullopt);
        return;
    }
    m_synth->speak(text, voiceLanguage(Lang::detect(text, Lang::ui())));
    setSpeakingID(id);
}

void Speaker::say(const QString& text, const QString& language) {
    m_synth->stopSpeaking();
    m_synth->speak(text, language);
    setSpeakingID(QUuid::createUuid());
}

void Speaker::stop() {
    m_synth->stopSpeaking();
    setSpeakingID(std::nullopt);
}

QString Speaker::voiceLanguage(Lang lang) {
    switch (lang) {
    case Lang::de:
        return QStringLiteral("de-DE");
    case Lang::en:
        return QStringLiteral("en-GB");
    case Lang::sv:
        return QStringLiteral("sv-SE");
    }
    return QStringLiteral("de-DE");
}

QString Speaker::noOutputText() {
    return Lang::t(QStringLiteral("Kein Audioausgang gefunden."), QStringLiteral("No audio output found."),
                   QStringLiteral("Ingen ljudutgång hittades."));
}

void Speaker::setSpeakingID(std::optional<QUuid> id) {
    Properties::assign(this, m_speakingID, id, &Speaker::speakingIDChanged);
}
