// The CPU time of a whole turn over a pasted megabyte against a short ask: intake, reading
// the request, the keyword chain, the notes and the answer's finish. The model stands in for
// itself and answers at once, so everything measured is the app's own text handling.
#include "engine/ChatModel.h"
#include "platform/lm/LanguageModelBackend.h"
#include "support/InstantModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <qcoro/qcorotask.h>
#include <string>
#include <vector>

namespace {

// Counted in UTF-16 units, as QString sizes are, not in bytes.
constexpr qsizetype megabyte = 1'000'000;
const QString framing = QStringLiteral("Fasse das zusammen:\n");

// The piece must not be empty, since its size is the divisor. The division rounds down, so one
// more copy is added and the surplus cut: a 20-character piece gives 50,001 copies, cut to
// 1,000,000. The framing comes on top of that.
QString filled(const QString& piece) {
    return framing + piece.repeated(megabyte / piece.size() + 1).left(megabyte);
}

QString prose() {
    return filled(QStringLiteral("Am Montag fuhr Anna mit dem Zug nach Lübeck, rief ihre Mutter an und schrieb "
                                 "abends eine Mail über das Wetter, die Termine der Woche und den Einkauf. "));
}

QString quotedSpans() {
    QString text = framing;
    // The framing counts towards the size here, unlike in filled(). The running number keeps the
    // quoted spans from being identical.
    for (int i = 0; text.size() < megabyte; ++i)
        text += QStringLiteral("Sie sagte „Erinnere mich morgen an Nummer %1“ und ging. ").arg(i % 10'000) +
                QStringLiteral("Danach las sie weiter in dem Bericht über die Stadt und ihre Brücken. ");
    return text.left(megabyte);
}

QString unbalancedQuotes() {
    return filled(QStringLiteral("„Er schrieb \"Ruf mich an und sag »Hallo zu Bob, dann ‚trag den Termin ein "));
}

QString longLines() {
    const QString line = QStringLiteral("wort ").repeated(40'000);  // 200,000 characters
    // Five lines of 200,000 characters and their line breaks make 1,000,005, plus the framing.
    return framing + (line + u'\n').repeated(5);
}

QString manyLines() {
    return filled(QStringLiteral("Eine Zeile mit Text\n"));  // 50,000 lines
}

QString zeroWidthJoiners() {
    return filled(QStringLiteral("W\u200Do\u200Dr\u200Dt\u200D \u200Dund\u200D Mail \u200D"));
}

// Short asks padded with what shows nothing: the reading must not walk the padding.
QString reminderWithJoiners() {
    return QStringLiteral("Erinnere mich morgen an Milch") + QString(480'000, QChar(0x200D));
}

QString reminderWithOneClusterOfMarks() {
    // U+0301 is a combining accent, so the whole run attaches to the last letter of "Milch" and
    // forms a single grapheme cluster.
    return QStringLiteral("Erinnere mich morgen an Milch") + QString(1'000'000, QChar(0x0301));
}

std::map<std::string, double>& medians() {
    static std::map<std::string, double> byName;
    return byName;
}

double cpuSeconds() {
    timespec now{};
    // The process clock adds up the CPU time of all threads, so work handed to other threads
    // counts, while time spent waiting does not.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void turnCpuTime(benchmark::State& state, const std::string& name, const QString& message) {
    auto model = std::make_shared<InstantModel>(QStringLiteral("Der Text handelt von einem Ausflug nach Lübeck."));
    LanguageModelBackend::install(model);
    ChatModel chat;
    chat.setSuppressAutoUpdate(true);
    std::vector<double> samples;
    for (auto _ : state) {
        // A new chat and its input are set up before the clock is read, which keeps their cost out
        // of the sample.
        chat.newChat();
        chat.setInput(message);
        const double start = cpuSeconds();
        QCoro::waitFor(chat.send());
        const double seconds = cpuSeconds() - start;
        samples.push_back(seconds);
        // Registration asks for manual time, so the library reports what is handed over here
        // instead of its own wall-clock measurement.
        state.SetIterationTime(seconds);
    }
    std::sort(samples.begin(), samples.end());
    // With 3 samples this is the middle one, with 20 the upper of the two middle ones. The fixed
    // iteration counts keep the list from being empty.
    const double median = samples[samples.size() / 2];
    state.counters["cpu_median_ms"] = median * 1e3;
    medians()[name] = median * 1e3;
}

void registerShapes() {
    const std::vector<std::pair<std::string, QString>> shapes{
        {"short ask", QStringLiteral("Wie wird das Wetter morgen in Lübeck?")},
        {"prose", prose()},
        {"10,000 quoted spans", quotedSpans()},
        {"unbalanced quotes", unbalancedQuotes()},
        {"200,000-character lines", longLines()},
        {"50,000 lines", manyLines()},
        {"zero-width joiners", zeroWidthJoiners()},
        {"ask + 480,000 joiners", reminderWithJoiners()},
        {"ask + 1,000,000 marks", reminderWithOneClusterOfMarks()},
    };
    for (const auto& [name, message] : shapes) {
        // The name and text are captured by copy because the benchmarks run only after this
        // function has returned and its list is gone.
        benchmark::RegisterBenchmark(name.c_str(), [name, message](benchmark::State& state) {
            // The name is also the key in medians(), where the report looks up "short ask" by
            // exactly that spelling.
            turnCpuTime(state, name, message);
        })->Iterations(name == "short ask" ? 20 : 3)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

void printAgainstShortAsk() {
    // If a filter left the short ask out, the baseline is 0 and each difference equals the full
    // median. Checking with count() first avoids inserting an empty entry that the loop below
    // would meet.
    const double shortAsk = medians().count("short ask") ? medians()["short ask"] : 0.0;
    std::printf("\nCPU time of a turn (median ms), against a short ask of %.1f ms; goal: at most 1000 ms more\n", shortAsk);
    for (const auto& [name, median] : medians()) {
        if (name == "short ask")
            continue;
        std::printf("  %-26s %9.1f  +%8.1f%s\n", name.c_str(), median, median - shortAsk,
                    median - shortAsk <= 1000.0 ? "  meets the goal" : "  MISSES the goal");
    }
}

}

int main(int argc, char** argv) {
    // The turns archive their exchanges: keep them out of the user's memory.
    QTemporaryDir home;
    // The XDG variables take precedence over HOME where they are set, so all four must point to
    // the temporary folder, before anything looks up a path.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    // Takes the library's own flags, such as a filter, out of the arguments.
    benchmark::Initialize(&argc, argv);
    registerShapes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must follow the run, which fills the medians.
    printAgainstShortAsk();
    return 0;
}
