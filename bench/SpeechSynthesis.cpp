// Speech output against the espeak-ng command: a 200-word answer spoken into a WAV file, in
// alternating rounds, compared two ways. Warm: ours in this process (the library and the
// voice loaded in an earlier round) against `espeak-ng -w` with its start-up taken out, that
// is less a run of the same command saying one word in the same round. Whole: ours as a
// process of its own (this program started again with --speak-once: it loads the library
// and the voice as the app's first sentence does) against the whole `espeak-ng -w` process.
// Each figure is the median of the rounds' time ratios; below 1 ours is faster. Then reading
// long texts aloud as the app does: the time until the first sound reaches the output and
// the growth of the peak memory while the first parts play (each part ends as soon as it
// arrives).
#include "platform/speech/Espeak.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/WavFileOutput.h"
#include "support/PairedRuns.h"
#include "support/PeakMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {
QTemporaryDir folder;

const QString sentence = QStringLiteral(
    "Der Zug nach Hamburg fährt heute um halb neun von Gleis drei ab und braucht etwa zwei Stunden. ");

// 200 words: twelve sentences of sixteen words and eight more.
QString answer() {
    return sentence.repeated(12) + QStringLiteral("Bitte denk an deine Fahrkarte und steig rechtzeitig ein.");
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

double processSeconds(const QString& program, const QStringList& arguments) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9;
}

double peerSeconds(const QString& text) {
    return processSeconds(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-w"),
                                                        folder.filePath(QStringLiteral("peer.wav")), text});
}

double ourProcessSeconds() {
    return processSeconds(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--speak-once"), folder.filePath(QStringLiteral("ours.wav"))});
}

// One round's times.
struct Round {
    double oursWarm = 0;
    double oursProcess = 0;
    double peer = 0;
    double peerOneWord = 0;
};

std::vector<Round> rounds;

void peerRound(const QString& text, Round& times) {
    times.peer = peerSeconds(text);
    times.peerOneWord = peerSeconds(QStringLiteral("Zug"));
}

void answerToWav(benchmark::State& state) {
    const QString text = answer();
    ourSeconds(text);  // the library's start, once per process
    bool oursFirst = true;
    for (auto _ : state) {
        Round times;
        if (!oursFirst)
            peerRound(text, times);
        times.oursWarm = ourSeconds(text);
        times.oursProcess = ourProcessSeconds();
        if (oursFirst)
            peerRound(text, times);
        rounds.push_back(times);
        oursFirst = !oursFirst;
    }
}

std::vector<double> column(double Round::*field) {
    std::vector<double> values;
    for (const Round& times : rounds)
        values.push_back(times.*field);
    return values;
}

void printAnswerToWav() {
    std::vector<double> peerWithoutStart;
    for (const Round& times : rounds)
        peerWithoutStart.push_back(times.peer - times.peerOneWord);
    const auto ms = [](double Round::*field) { return PairedRuns::median(column(field)) * 1e3; };
    std::printf("\n200-word answer to WAV, %zu rounds: ours %.1f ms in process, %.1f ms as a process; espeak-ng -w "
                "%.1f ms, %.1f ms for one word\n",
                rounds.size(), ms(&Round::oursWarm), ms(&Round::oursProcess), ms(&Round::peer), ms(&Round::peerOneWord));
    std::printf("  ours warm / espeak-ng less its one-word run: ");
    PairedRuns::printRatios(PairedRuns::ratios(column(&Round::oursWarm), peerWithoutStart));
    std::printf("\n  ours as a process / espeak-ng as a process: ");
    PairedRuns::printRatios(PairedRuns::ratios(column(&Round::oursProcess), column(&Round::peer)));
    std::printf("\n");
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

struct ReadAloud {
    double firstSoundSeconds = 0;
    long peakGrowthKilobytes = 0;
};

ReadAloud readAloud(const QString& text, int parts) {
    auto* output = new InstantOutput;
    SpeechSynthesizer synth{std::unique_ptr<AudioOutput>(output)};
    PeakMemory::resetPeak();
    const long before = long(PeakMemory::peakResidentBytes() / 1024);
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
    result.peakGrowthKilobytes = long(PeakMemory::peakResidentBytes() / 1024) - before;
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
    // The child of a whole-process round: speak the answer into the named file and end.
    if (argc == 3 && std::string_view(argv[1]) == "--speak-once") {
        const std::atomic<bool> running{false};
        const SpokenAudio audio = Espeak::synthesize(answer(), Espeak::voiceFor(QStringLiteral("de-DE")), running);
        QFile file(QString::fromLocal8Bit(argv[2]));
        return file.open(QIODevice::WriteOnly) && file.write(WavFileOutput::wavBytes(audio)) > 0 ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    PairedRuns::printLoad("before");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PairedRuns::printLoad("after");
    if (!rounds.empty())
        printAnswerToWav();
    return 0;
}
