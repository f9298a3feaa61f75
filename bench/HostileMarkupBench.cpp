// Text of mails and office documents full of markup that is never closed: unclosed
// comments in a mail near its size cap and unclosed tags in a document's XML. Patterns
// such as "<!--.*?-->" or "<[^>]+>" took minutes on these.
#include "documents/DocumentReader.h"
#include "platform/mail/MimeReader.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype hostileBytes = 160 * 1024;

void mailText(benchmark::State& state, const QString& piece) {
    const QString html = QStringLiteral("<p>Termin morgen</p>") + piece.repeated(hostileBytes / piece.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(MimeReader::htmlText(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size() * 2);
}

void documentText(benchmark::State& state, const QString& piece) {
    const QByteArray xml = (QStringLiteral("<w:p>Vorwort</w:p>") + piece.repeated(hostileBytes / piece.size())).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentReader::xmlText(xml, QStringLiteral("</w:p>"), QStringLiteral("<w:tab/>")));
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
}

}

BENCHMARK_CAPTURE(mailText, unclosedComments, QStringLiteral("<!--"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mailText, unclosedStyles, QStringLiteral("<style>x"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mailText, ordinaryParagraphs, QStringLiteral("<p>Ein Absatz &amp; mehr.</p>"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(documentText, unclosedTags, QStringLiteral("<a"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(documentText, ordinaryParagraphs, QStringLiteral("<w:p><w:r><w:t>Zeile</w:t></w:r></w:p>"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
