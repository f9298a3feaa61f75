/*
 * Sorts a message by asking the language model for a JSON record. decide() puts the shortened
 * message behind a fixed label, opens a session with the few-shot instructions, and awaits an
 * answer bound to Routing's schema, which Routing::fromJson then turns into a Routing. A failed
 * call and an unusable record both reach the caller as an empty optional.
 */
#include "engine/Router.h"

#include "platform/lm/LanguageModelSession.h"
#include "platform/text/Graphemes.h"

namespace {
// Tied to Routing::maxRecordTokens: the record may repeat the message's text word for word, so a
// longer prompt needs a higher token limit or the JSON could be cut off.
constexpr qsizetype promptChars = 400;

const char* const instructionLines[] = {
    "Du sortierst Anfragen eines Nutzers. Beispiele:",
    "\"Wer ist der aktuelle Bundeskanzler?\" -> aktuell, Suchanfrage \"aktueller Bundeskanzler\"",
    "\"Was kostet ein iPhone 17?\" -> aktuell, Suchanfrage \"iPhone 17 Preis\"",
    "\"Wie viele Einwohner hat Deutschland?\" -> nachschlagen, Suchanfrage \"Deutschland\", Thema \"Einwohnerzahl\"",
    "\"Wann wurde Anton Brask geboren?\" -> nachschlagen, Suchanfrage \"Anton Brask\", Thema \"Geburtsdatum\"",
    "\"Wie funktioniert ein Verbrennungsmotor?\" -> antwort",
    "\"Wie wird das Wetter morgen?\" -> antwort",
    "\"Ich heiße Mika.\" -> antwort",
    "\"Mir geht es gut, und dir?\" -> antwort",
    "\"Danke, das war hilfreich!\" -> antwort",
    "\"Fasse zusammen: Das Wetter war schön und wir gingen spazieren.\" -> zusammenfassen, Text \"Das Wetter war schön und wir gingen spazieren.\"",
    "\"Fasse das bitte zusammen\" -> zusammenfassen, Text leer",
    "\"Übersetze ins Schwedische: Guten Morgen\" -> uebersetzen, Zielsprache Schwedisch, Text \"Guten Morgen\"",
    "\"Wie sagt man danke auf Englisch?\" -> uebersetzen, Zielsprache Englisch, Text \"danke\"",
    "\"Gib mir Stichwörter zu: Die App hilft beim Lernen von Vokabeln.\" -> stichwoerter, Text \"Die App hilft beim Lernen von Vokabeln.\"",
    "\"Formuliere freundlicher: Das geht so nicht.\" -> umformulieren, Text \"Das geht so nicht.\"",
    "\"Zeig mir ein Café in der Nähe, das offen hat\" -> suchfilter",
};
}

namespace Router {
QString instructions() {
    QStringList lines;
    for (const char* line : instructionLines)
        lines.append(QString::fromUtf8(line));
    return lines.join(QLatin1Char('\n'));
}

// The text is taken by value because the coroutine's frame must own it: a reference could dangle
// once the caller moves on during a suspension.
QCoro::Task<std::optional<Routing>> decide(QString text) {
    const QString prompt = QStringLiteral("Anfrage: ") + Graphemes::prefix(text, promptChars);
    try {
        // A session per call: no earlier judgement leaks into the next one.
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, instructions());
        // Greedy sampling takes the likeliest token at each step, which suits a classification,
        // where variety is of no use.
        const GenerationOptions options = GenerationOptions::greedySampling().limitedTo(Routing::maxRecordTokens);
        // Awaited inside the try, so an error raised while the model is answering ends in the
        // catch below, like one from opening the session.
        const QJsonObject record = co_await session.respond(prompt, Routing::schema(), options, true);
        co_return Routing::fromJson(record);
    } catch (...) {
        co_return std::nullopt;
    }
}
}
