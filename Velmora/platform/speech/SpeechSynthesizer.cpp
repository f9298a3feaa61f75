#include "platform/speech/SpeechSynthesizer.h"

#include "platform/speech/Espeak.h"

#include <QFutureWatcher>
#include <QtConcurrent>

SpeechSynthesizer::SpeechSynthesizer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), m_output(std::move(output)) {
    m_output->setParent(nullptr);
    m_worker.setMaxThreadCount(1);
    connect(m_output.get(), &AudioOutput::finished, this, &SpeechSynthesizer::finishPlaying);
}

SpeechSynthesizer::~SpeechSynthesizer() {
    if (m_cancelled)
        m_cancelled->store(true);
    m_worker.waitForDone();
}

void SpeechSynthesizer::speak(const QString& text, const QString& languageTag) {
    stopSpeaking();
    m_speaking = true;
    const quint64 utterance = ++m_utterance;
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    auto* watcher = new QFutureWatcher<SpokenAudio>(this);
    connect(watcher, &QFutureWatcher<SpokenAudio>::finished, this, [this, watcher, utterance] {
        watcher->deleteLater();
        play(utterance, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_worker, [text, languageTag, cancelled = m_cancelled] {
        return Espeak::synthesize(text, Espeak::voiceFor(languageTag), *cancelled);
    }));
}

void SpeechSynthesizer::stopSpeaking() {
    if (!m_speaking)
        return;
    m_cancelled->store(true);
    m_output->stop();
    m_speaking = false;
    emit didCancel();
}

void SpeechSynthesizer::play(quint64 utterance, const SpokenAudio& audio) {
    if (utterance == m_utterance && m_speaking)
        m_output->play(audio);
}

void SpeechSynthesizer::finishPlaying() {
    if (!m_speaking)
        return;
    m_speaking = false;
    emit didFinish();
}
