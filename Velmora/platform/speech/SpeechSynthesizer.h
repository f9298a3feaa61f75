#pragma once

#include "platform/speech/AudioOutput.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <optional>

// Text to speech over espeak-ng: one utterance at a time, synthesised on a worker thread
// and played through an audio output, part by part: a part plays while the next one is
// synthesised, so speech starts after the first sentence and a long text never holds more
// than two parts of audio. Lives on the main thread; its signals come from it.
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

    // The parts a text is spoken in: its sentences, a long one cut between words.
    static QStringList parts(const QString& text);

signals:
    void didFinish();
    void didCancel();
    // The output could not play; speaking has ended.
    void didFail();

private:
    struct Utterance;

    void synthesizeNext();
    void received(const std::shared_ptr<Utterance>& utterance, const SpokenAudio& audio);
    void play(const SpokenAudio& audio);
    void partPlayed();
    void playFailed();
    void end();

    std::unique_ptr<AudioOutput> m_output;
    QThreadPool m_worker;
    bool m_speaking = false;
    std::shared_ptr<Utterance> m_utterance;
};
