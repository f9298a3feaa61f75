/*
 * Speaks a text part by part, with one part playing while the worker synthesises the next.
 * `received` and `partPlayed` can come in either order, and whichever comes second starts the next
 * playback; audio that is early waits in `ready`. Results are matched against `m_utterance`, so
 * those of a cancelled utterance are ignored. Speech has finished when a part has played and
 * nothing is ready or being synthesised.
 */
#include "platform/speech/SpeechSynthesizer.h"

#include "platform/speech/Espeak.h"
#include "platform/text/Sentences.h"

#include <QFutureWatcher>
#include <QtConcurrent>

namespace {
// About half a minute of speech: a sentence longer than this is cut between words.
constexpr qsizetype longestPart = 400;

void appendCut(QStringList& parts, QString sentence) {
    while (sentence.size() > longestPart) {
        // After the last space that fits, else (one endless word) at the limit.
        qsizetype cut = sentence.lastIndexOf(u' ', longestPart - 1) + 1;
        if (cut <= 0)
            cut = longestPart;
        parts.append(sentence.left(cut));
        sentence.remove(0, cut);
    }
    parts.append(sentence);
}
}

// Shared with the worker, which keeps it alive while it synthesises. Of the fields the worker
// reads, only `cancelled` can change meanwhile, so only that one is atomic.
struct SpeechSynthesizer::Utterance {
    QStringList parts;
    QString languageTag;
    qsizetype next = 0;
    bool synthesizing = false;
    bool playing = false;
    std::optional<SpokenAudio> ready;
    std::atomic<bool> cancelled = false;
};

SpeechSynthesizer::SpeechSynthesizer(std::unique_ptr<AudioOutput> output, QObject* parent)
    : QObject(parent), m_output(std::move(output)) {
    // The unique pointer owns the output; a parent would delete it as well.
    m_output->setParent(nullptr);
    // One thread keeps synthesis in order: a new utterance waits until the cancelled one has
    // returned.
    m_worker.setMaxThreadCount(1);
    connect(m_output.get(), &AudioOutput::finished, this, &SpeechSynthesizer::partPlayed);
    connect(m_output.get(), &AudioOutput::failed, this, &SpeechSynthesizer::playFailed);
}

SpeechSynthesizer::~SpeechSynthesizer() {
    // Cancelled before the wait below, so that synthesis can stop early.
    if (m_utterance)
        m_utterance->cancelled = true;
    m_worker.waitForDone();
}

QStringList SpeechSynthesizer::parts(const QString& text) {
    QStringList parts;
    for (const QString& sentence : Sentences::split(text)) {
        if (!sentence.trimmed().isEmpty())
            appendCut(parts, sentence);
    }
    // An empty text is still an utterance, which ends at once.
    if (parts.isEmpty())
        parts.append(text);
    return parts;
}

void SpeechSynthesizer::speak(const QString& text, const QString& languageTag) {
    stopSpeaking();
    m_speaking = true;
    m_utterance = std::make_shared<Utterance>();
    m_utterance->parts = parts(text);
    m_utterance->languageTag = languageTag;
    synthesizeNext();
}

void SpeechSynthesizer::stopSpeaking() {
    if (!m_speaking)
        return;
    m_utterance->cancelled = true;
    m_utterance.reset();
    m_output->stop();
    m_speaking = false;
    emit didCancel();
}

// The part after the last one taken, unless all were.
void SpeechSynthesizer::synthesizeNext() {
    const std::shared_ptr<Utterance> utterance = m_utterance;
    // With no part left, `synthesizing` stays false, which tells `partPlayed` that the last part
    // has played.
    if (utterance->next >= utterance->parts.size())
        return;
    const QString text = utterance->parts.at(utterance->next++);
    utterance->synthesizing = true;
    auto* watcher = new QFutureWatcher<SpokenAudio>(this);
    connect(watcher, &QFutureWatcher<SpokenAudio>::finished, this, [this, watcher, utterance] {
        watcher->deleteLater();
        received(utterance, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&m_worker, [text, utterance] {
        return Espeak::synthesize(text, Espeak::voiceFor(utterance->languageTag), utterance->cancelled);
    }));
}

void SpeechSynthesizer::received(const std::shared_ptr<Utterance>& utterance, const SpokenAudio& audio) {
    if (utterance != m_utterance)
        return;
    utterance->synthesizing = false;
    if (utterance->playing) {
        utterance->ready = audio;
        return;
    }
    play(audio);
}

// The next part is on its way before this one can end.
void SpeechSynthesizer::play(const SpokenAudio& audio) {
    m_utterance->playing = true;
    synthesizeNext();
    m_output->play(audio);
}

void SpeechSynthesizer::partPlayed() {
    if (!m_speaking)
        return;
    m_utterance->playing = false;
    if (m_utterance->ready) {
        // Emptied before playing, as `ready` is where the audio of the following part will wait.
        const SpokenAudio audio = *std::exchange(m_utterance->ready, std::nullopt);
        play(audio);
    } else if (!m_utterance->synthesizing) {
        // The state is cleared before the signal, so a slot sees silence and may start a new
        // utterance.
        end();
        emit didFinish();
    }
}

void SpeechSynthesizer::playFailed() {
    if (!m_speaking)
        return;
    // The next part may still be in synthesis, and its audio is no longer wanted.
    m_utterance->cancelled = true;
    end();
    emit didFail();
}

void SpeechSynthesizer::end() {
    m_utterance.reset();
    m_speaking = false;
}
