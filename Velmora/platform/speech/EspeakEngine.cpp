#include "platform/speech/EspeakEngine.h"

#include <QHash>
#include <QMutex>
#include <espeak-ng/speak_lib.h>
#include <cstring>
#include <optional>

namespace {
// The engine's state outlives static destruction: a part may still be synthesised on a
// worker thread while the process exits.
QMutex& engineLock() {
    static auto* lock = new QMutex;
    return *lock;
}

// The sample rate, once the library is up; 0 when it could not start.
int sampleRate() {
    static const int rate = [] {
        const int result = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        return result > 0 ? result : 0;
    }();
    return rate;
}

// At the default rate a second of speech says about 15 bytes of text. Reserving the samples
// up front spares copying (and faulting in) an ever larger buffer while it grows: that cost
// as much as a third of the synthesis.
qsizetype expectedSampleBytes(qsizetype textBytes, int rate) {
    return textBytes * rate * 2 / 15;
}

struct Collecting {
    QByteArray* samples;
    const std::atomic<bool>* cancelled;
};

int collect(short* wave, int count, espeak_EVENT* events) {
    auto* target = static_cast<Collecting*>(events->user_data);
    if (wave && count > 0)
        target->samples->append(reinterpret_cast<const char*>(wave), qsizetype(count) * 2);
    return target->cancelled->load() ? 1 : 0;
}

// The priority a voice gives a language (lower ranks higher), if it lists it.
std::optional<int> priorityOf(const espeak_VOICE& voice, const QByteArray& language) {
    for (const char* entry = voice.languages; entry && *entry; entry += std::strlen(entry + 1) + 2) {
        if (language == QByteArray(entry + 1))
            return int(entry[0]);
    }
    return std::nullopt;
}

QString bestVoice(const QByteArray& language) {
    QString best;
    int bestPriority = 0;
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        const std::optional<int> priority = priorityOf(**voice, language);
        if (priority && (best.isEmpty() || *priority < bestPriority)) {
            best = QString::fromUtf8((*voice)->name);
            bestPriority = *priority;
        }
    }
    return best;
}

// Setting a voice loads it again, even the one in use: a millisecond for every sentence read.
bool useVoice(const QString& voice) {
    static auto& current = *new QString;
    if (!voice.isEmpty() && voice == current)
        return true;
    current.clear();
    if (voice.isEmpty() || espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK)
        return false;
    current = voice;
    return true;
}

QString bestVoiceForTag(const QByteArray& tag) {
    const QString whole = bestVoice(tag);
    return whole.isEmpty() ? bestVoice(tag.left(tag.indexOf('-'))) : whole;
}
}

// Listing the voices reads every voice file again, about as long as synthesising a sentence:
// each tag is looked up once per process. Guarded by the engine lock.
QString EspeakEngine::voiceFor(const QString& languageTag) {
    QMutexLocker locker(&engineLock());
    if (sampleRate() == 0)
        return {};
    static auto& voices = *new QHash<QByteArray, QString>;
    const QByteArray tag = languageTag.toLower().toUtf8();
    const auto known = voices.constFind(tag);
    if (known != voices.constEnd())
        return *known;
    return *voices.insert(tag, bestVoiceForTag(tag));
}

SpokenAudio EspeakEngine::synthesize(const QString& text, const QString& voice, const std::atomic<bool>& cancelled) {
    QMutexLocker locker(&engineLock());
    SpokenAudio audio{.text = text, .voice = voice, .sampleRate = sampleRate()};
    if (audio.sampleRate == 0)
        return audio;
    if (!useVoice(voice)) {
        audio.voice.clear();
        espeak_SetVoiceByName("default");
    }
    const QByteArray utf8 = text.toUtf8();
    audio.samples.reserve(expectedSampleBytes(utf8.size(), audio.sampleRate));
    Collecting target{&audio.samples, &cancelled};
    espeak_SetSynthCallback(collect);
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &target);
    return audio;
}

// The module's factory.
extern "C" Q_DECL_EXPORT SpeechEngine* velmoraSpeechEngine() {
    return new EspeakEngine;
}
