#pragma once

#include "platform/speech/AudioOutput.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <memory>

// Text to speech over espeak-ng: one utterance at a time, synthesised on a worker thread
// and played through an audio output. Lives on the main thread; its signals come from it.
class SpeechSynthesizer : public QObject {
    Q_OBJECT
public:
    explicit SpeechSynthesizer(std::unique_ptr<AudioOutput> output, QObject* parent = nullptr);
    ~SpeechSynthesizer() override;

    // Speaks the text in the voice for a BCP-47 tag, or in the default voice when no voice
    // fits; an utterance still speaking is cancelled first.
    void speak(const QString& text, const QString& languageTag);
    // Cancels the utterance at once; nothing happens while silent.
    void stopSpeaking();
    bool isSpeaking() const { return m_speaking; }
    AudioOutput& output() { return *m_output; }

signals:
    void didFinish();
    void didCancel();

private:
    void play(quint64 utterance, const SpokenAudio& audio);
    void finishPlaying();

    std::unique_ptr<AudioOutput> m_output;
    QThreadPool m_worker;
    bool m_speaking = false;
    quint64 m_utterance = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
