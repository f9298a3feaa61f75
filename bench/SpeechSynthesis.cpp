// Speech output against the espeak-ng command. A 200-word answer spoken into a WAV file, ours
// (voice lookup, synthesis and the file, in process) and `espeak-ng -w` in alternating rounds;
// the figures are medians and a ratio below 1 means ours is faster. Then reading long texts
// aloud as the app does: the time until the first sound reaches the output and the growth of
// the peak memory while the first parts play (each part ends as soon as it arrives).
#include "platform/speech/Espeak.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/WavFileOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {
QTemporaryDir folder;

const QString sentence = QStringLiteral(
    "Der Zug nach Hamburg fährt heute um halb neun von Gleis drei ab und braucht etwa zwei Stunden. ");

// 200 words: twelve sentences of sixteen words and eight more.
QString answer() {
    return sentence.repeated(12) + QStringLiteral("Bitte denk an deine Fahrkarte und steig rechtzeitig ein.");
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

double ourSeconds(const QString& text) {
    QElapsedTimer timer;
    timer.start();
    const std::atomic<bool> running{false};
    const SpokenAudio audio = Espeak::synthesize(text, Espeak::voiceFor(QStringLiteral("de-DE")), running);
    QFile file(folder.filePath(QStringLiteral("ours.wav")));
    file.open(QIODevice::WriteOnly);
    file.write(WavFileOutput::wavBytes(audio));
    file.close();
    return timer.nsecsElapsed() / 1e9;
}

double peerSeconds(const QString& text) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("espeak-ng"),
                  {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"),
                   folder.filePath(QStringLiteral("peer.wav")), text});
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

std::vector<double> ours;
std::vector<double> peer;

void answerToWav(benchmark::State& state) {
    const QString text = answer();
    ourSeconds(text);  // the library's start, once per process
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst)
            ours.push_back(ourSeconds(text));
        peer.push_back(peerSeconds(text));
        if (!oursFirst)
            ours.push_back(ourSeconds(text));
        oursFirst = !oursFirst;
    }
    state.counters["ours_ms"] = median(ours) * 1e3;
    state.counters["peer_ms"] = median(peer) * 1e3;
    state.counters["ratio"] = median(ours) / median(peer);
}

// An output whose parts end as soon as they arrive.
class InstantOutput : public AudioOutput {
public:
    void play(const SpokenAudio&) override {
        ++parts;
        QTimer::singleShot(0, this, &AudioOutput::finished);
    }
    void stop() override {}
    int parts = 0;
};

long peakKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct ReadAloud {
    double firstSoundSeconds = 0;
    long peakGrowthKilobytes = 0;
};

ReadAloud readAloud(const QString& text, int parts) {
    auto* output = new InstantOutput;
    SpeechSynthesizer synth{std::unique_ptr<AudioOutput>(output)};
    resetPeak();
    const long before = peakKilobytes();
    QElapsedTimer timer;
    timer.start();
    synth.speak(text, QStringLiteral("de-DE"));
    ReadAloud result;
    while (output->parts == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    result.firstSoundSeconds = timer.nsecsElapsed() / 1e9;
    while (output->parts < parts && synth.isSpeaking())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    synth.stopSpeaking();
    result.peakGrowthKilobytes = peakKilobytes() - before;
    return result;
}

void readLongText(benchmark::State& state) {
    const qsizetype bytes = state.range(0);
    const QString text = sentence.repeated(bytes / sentence.toUtf8().size());
    ReadAloud last;
    for (auto _ : state)
        last = readAloud(text, 20);
    state.counters["first_sound_ms"] = last.firstSoundSeconds * 1e3;
    state.counters["peak_growth_MB"] = last.peakGrowthKilobytes / 1024.0;
}
}

BENCHMARK(answerToWav)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(readLongText)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!ours.empty())
        std::printf("\n200-word answer to WAV: ours %.1f ms, espeak-ng -w %.1f ms, ratio %.2f\n", median(ours) * 1e3,
                    median(peer) * 1e3, median(ours) / median(peer));
    return 0;
}
