// Page text of bodies near the size cap, including ones full of unclosed tags, which a lazy
// "<script[^>]*>.*?</script>" pattern would scan to the end once per opening tag.
#include "tools/web/PageReader.h"

#include <benchmark/benchmark.h>

namespace {

QString bodyOf(const QString& piece) {
    const qsizetype repeats = PageReader::maxBodyBytes / piece.toUtf8().size();
    return piece.repeated(repeats);
}

void readableText(benchmark::State& state, const QString& piece) {
    const QString html = bodyOf(piece);
    for (auto _ : state)
        benchmark::DoNotOptimize(PageReader::readableText(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size() * 2);
}

}

BENCHMARK_CAPTURE(readableText, ordinaryParagraphs,
                  QStringLiteral("<p>Ein ganz gewöhnlicher Absatz mit &amp; etwas Text darin.</p>\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readableText, unclosedScripts, QStringLiteral("<script>x "))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readableText, unclosedNavigation, QStringLiteral("<nav a=1>menu "))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readableText, lessThanSigns, QStringLiteral("a < b "))->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
