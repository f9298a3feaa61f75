/*
 * Rewrites a follow-up message from a chat as a question that can be understood alone, using a
 * language model whose reply is accepted only after several text checks. needsContext judges from
 * the message alone whether a rewrite is worth asking for; resolve does not call it. resolve
 * cleans the previous answer, prompts the model with the last exchange and passes the reply to
 * checkedRewrite. A failed request, a malformed record and a refused rewrite all give nullopt. The
 * content checks compare folded words by their stems.
 */
#include "memory/ContextResolver.h"

#include "engine/MessageText.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/lm/ToolSchema.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QSet>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

// Longer messages are taken to stand on their own, even when they hold a pronoun.
constexpr int maxWords = 8;
constexpr int shortQuestionWords = 2;
constexpr qsizetype maxRewriteLength = 250;
// With three added words, one unsupported passes (0.33); with two, one unsupported is too many
// (0.5).
constexpr double maxUnsupportedShare = 0.34;

// Looked up in lower-cased but unfolded text, so entries must be lower case and keep their
// umlauts.
const QSet<QString> pronouns{
    u"er"_s,    u"ihn"_s,     u"ihm"_s,    u"ihr"_s,    u"ihre"_s,   u"ihren"_s,   u"ihrem"_s,  u"ihrer"_s,
    u"sein"_s,  u"seine"_s,   u"seinen"_s, u"seinem"_s, u"seiner"_s, u"dort"_s,    u"dorthin"_s, u"dahin"_s,
    u"da"_s,    u"davon"_s,   u"dazu"_s,   u"dafür"_s,  u"darüber"_s, u"daran"_s,  u"damit"_s,  u"darauf"_s,
    u"dabei"_s, u"denen"_s,   u"deren"_s,  u"dessen"_s, u"he"_s,     u"she"_s,     u"him"_s,    u"her"_s,
    u"his"_s,   u"it"_s,      u"its"_s,    u"they"_s,   u"them"_s,   u"their"_s,   u"there"_s,  u"han"_s,
    u"hon"_s,   u"honom"_s,   u"henne"_s,  u"hans"_s,   u"hennes"_s, u"deras"_s,   u"där"_s,    u"dit"_s,
    u"dess"_s,  u"denna"_s,   u"detta"_s,  u"dessa"_s};

// Words of the message that a rewrite may drop without counting as lost content.
const QStringList fillerWords{u"und"_s, u"and"_s,  u"och"_s,   u"aber"_s, u"but"_s, u"men"_s,  u"also"_s,
                              u"sonst"_s, u"auch"_s, u"noch"_s, u"mal"_s,  u"denn"_s, u"doch"_s, u"what"_s,
                              u"about"_s, u"how"_s,  u"was"_s,   u"ist"_s,  u"mit"_s, u"wie"_s,  u"hur"_s,
                              u"det"_s,   u"med"_s,  u"vad"_s,   u"sägs"_s};

// Words a rewrite may add although the exchange does not contain them.
const QStringList commonWords{
    u"wird"_s,    u"werden"_s,   u"wurde"_s, u"welche"_s, u"welcher"_s, u"welches"_s, u"gibt"_s,   u"habe"_s,
    u"hast"_s,    u"haben"_s,    u"sind"_s,  u"kann"_s,   u"soll"_s,    u"wann"_s,    u"warum"_s,  u"wieso"_s,
    u"viel"_s,    u"viele"_s,    u"noch"_s,  u"heute"_s,  u"morgen"_s,  u"windig"_s,  u"wetter"_s, u"kommt"_s,
    u"komme"_s,   u"gehe"_s,     u"steht"_s, u"will"_s,   u"would"_s,   u"does"_s,    u"have"_s,   u"with"_s,
    u"when"_s,    u"which"_s,    u"where"_s, u"there"_s,  u"what"_s,    u"much"_s,    u"many"_s,   u"tomorrow"_s,
    u"today"_s,   u"weather"_s,  u"blir"_s,  u"finns"_s,  u"vilka"_s,   u"vilken"_s,  u"vilket"_s, u"hur"_s,
    u"mycket"_s,  u"många"_s,    u"idag"_s,  u"imorgon"_s, u"vädret"_s, u"kommer"_s,  u"också"_s,  u"auch"_s};

// Anchored at the start, and the closing \b asks for a whole word: "und Nebel?" matches, "undicht"
// does not.
const QString connectorPattern =
    u"^(und|and|och|aber|but|men|also|sonst|auch|außerdem|plus|what about|how about|was ist mit|wie ist es mit"
    u"|wie sieht es mit|hur är det med|vad sägs om)\\b"_s;

// The last line is left open on purpose: instructions() completes it with the language's name and
// a full stop, so it must stay last.
const char* const instructionLines[] = {
    "Du schreibst Nachfragen aus einem Chat so um, dass sie ohne den Verlauf verständlich sind. Ersetze er, sie, "
    "es, dort, dahin, das durch das, worauf sie sich beziehen. Bei kurzen Nachfragen wie \"Und …?\" übernimmst "
    "du die vorige Frage und tauschst nur den neuen Teil aus. Schreibe einen ganzen, natürlichen Satz in der "
    "Sprache der neuen Nachricht, ohne Klammern und ohne Zusätze. Beantworte nichts und erfinde nichts. Hat die "
    "neue Nachricht nichts mit dem Verlauf zu tun, gib sie unverändert zurück.",
    "",
    "Beispiele:",
    "Vorige Frage: Wer hat die Glühbirne erfunden? Neue Nachricht: Wann ist er gestorben? → Wann ist der Erfinder "
    "der Glühbirne gestorben?",
    "Vorige Frage: Wie teuer ist Brot in Polen? Neue Nachricht: Und in Italien? → Wie teuer ist Brot in Italien?",
    "Vorige Frage: Regnet es am Montag? Neue Nachricht: Und Nebel? → Gibt es am Montag Nebel?",
    "Vorige Frage: Wie spät ist es? Neue Nachricht: Und wer hat Rom gegründet? → Und wer hat Rom gegründet?",
    "Vorige Frage: Who built the Eiffel Tower? Neue Nachricht: Where was he born? → Where was the builder of the "
    "Eiffel Tower born?",
    "",
    "Die umgeschriebene Nachricht ist auf ",
};

// Lookups use words that were folded by words(), so the entries need the same folding or those it
// changes would never match.
QSet<QString> folded(const QStringList& entries) {
    QSet<QString> set;
    for (const QString& entry : entries)
        set.insert(TextFold::fold(entry));
    return set;
}

const QSet<QString>& filler() {
    static const QSet<QString> set = folded(fillerWords);
    return set;
}

const QSet<QString>& common() {
    static const QSet<QString> set = folded(commonWords);
    return set;
}

// Keeps five characters of words with six or more, otherwise four, so inflected forms meet: "brot"
// and "brote" both give "brot", "italien" gives "itali".
QString stem(const QString& word) {
    return Graphemes::prefix(word, Graphemes::count(word) >= 6 ? 5 : 4);
}

QString instructions(Lang lang) {
    QStringList lines;
    for (const char* line : instructionLines)
        lines.append(QString::fromUtf8(line));
    return lines.join(u'\n') + lang.name() + u"."_s;
}

QString prompt(const QString& message, const QString& previousQuestion, const QString& cleanedPreviousAnswer,
               Lang lang) {
    // The labels repeat those of the examples in the instructions. Question and answer are cut to
    // bound the prompt's length; the new message goes in whole.
    return QStringList{u"Sprache: "_s + lang.name(),
                       u"Vorige Frage: "_s + Graphemes::prefix(previousQuestion, 300),
                       u"Vorige Antwort: "_s + Graphemes::prefix(cleanedPreviousAnswer, 600),
                       u"Neue Nachricht: "_s + message}
        .join(u'\n');
}

// Every word of the message of more than three letters is kept, at least by its stem,
// unless it is a mere connector.
bool keepsContent(const QString& foldedRewrite, const QString& rewrite, const QString& message) {
    QSet<QString> stems;
    for (const QString& word : ContextResolver::words(rewrite))
        stems.insert(stem(word));
    for (const QString& word : ContextResolver::words(message)) {
        const QString wordStem = stem(word);
        // The substring test catches forms whose stems differ: "berge" gives "berg" but "bergen"
        // gives "berge", yet "berg" is still found in the rewrite's text.
        if (!filler().contains(word) && !stems.contains(wordStem) && !foldedRewrite.contains(wordStem))
            return false;
    }
    return true;
}

// The words the rewrite adds must mostly come from the exchange or be common words.
bool isSupported(const QString& rewrite, const QString& message, const QString& previousQuestion,
                 const QString& cleanedPreviousAnswer) {
    const QString foldedMessage = TextFold::fold(message);
    QStringList added;
    for (const QString& word : ContextResolver::words(rewrite)) {
        if (!foldedMessage.contains(stem(word)))
            added.append(word);
    }
    // Also keeps the division below from running with a count of zero.
    if (added.isEmpty())
        return true;
    const QString context = TextFold::fold(message + u" "_s + previousQuestion + u" "_s + cleanedPreviousAnswer);
    qsizetype unsupported = 0;
    for (const QString& word : added) {
        // For "Und in Italien?" after "Wie teuer ist Brot in Polen?", the rewrite "Wie teuer ist
        // Brot in Italien?" adds "teuer" and "brot"; both are in the previous question, so the
        // share is 0. "Gibt es in Italien Pasta?" adds "gibt", a common word, and "pasta", which
        // is unsupported: 1 of 2 fails.
        if (!context.contains(stem(word)) && !common().contains(word))
            ++unsupported;
    }
    return double(unsupported) / double(added.size()) <= maxUnsupportedShare;
}

}

namespace ContextResolver {

bool needsContext(const QString& message) {
    static const Regex connector(connectorPattern);
    if (!MessageText::fitsARequest(message))
        return false;
    // Trimming matters because the connector is anchored at the start and the question mark is
    // looked for at the very end.
    const QString text = TextFold::trimmedWhitespace(TextFold::lower(message));
    const QStringList found = MessageText::letterWords(text);
    if (found.isEmpty() || found.size() > maxWords || text.contains(u'\n'))
        return false;
    if (connector.matches(text))
        return true;
    for (const QString& word : found) {
        if (pronouns.contains(word))
            return true;
    }
    // Without connector or pronoun, only a very short question counts: "Warum?" needs context,
    // "Regnet es morgen?" with its three words does not.
    return found.size() <= shortQuestionWords && text.endsWith(u'?');
}

// Drops link targets and bold marks so that the prompt's limited room goes to readable text:
// "**[Rom](page)**" becomes "[Rom]".
QString cleanedAnswer(const QString& answer) {
    static const Regex linkTarget(uR"(\]\([^)]*\))"_s);
    return linkTarget.replaceAll(answer, u"]"_s).remove(u"**"_s);
}

// Keeps words of four characters or more, so "er" or "in" counts neither as lost nor as added in
// the checks above.
QStringList words(const QString& text) {
    QStringList longer;
    for (const QString& word : MessageText::letterWords(TextFold::fold(text))) {
        if (Graphemes::count(word) > 3)
            longer.append(word);
    }
    return longer;
}

// The key must match the one resolve reads from the record.
QJsonObject resolvedSchema() {
    return ToolSchema::strings({{u"frage"_s, u"Die neue Nachricht als vollständige, eigenständige Frage oder Bitte"_s}});
}

std::optional<QString> checkedRewrite(const QString& rewrite, const QString& message, const QString& previousQuestion,
                                      const QString& cleanedPreviousAnswer, Lang lang) {
    const QString candidate = TextFold::trimmedWhitespace(rewrite);
    const QString foldedCandidate = TextFold::fold(candidate);
    // A rewrite equal to the message after folding is refused as well: the model is told to return
    // unrelated messages unchanged, and nullopt then says there is nothing to replace. Brackets
    // are forbidden by the instructions, and the arrow belongs to the layout of their examples.
    // The word checks come last, so they run only on candidates that passed the rest.
    const bool accepted = !candidate.isEmpty() && Graphemes::count(candidate) <= maxRewriteLength
                          && foldedCandidate != TextFold::fold(message)
                          && !candidate.contains(u'(') && !candidate.contains(u'→')
                          && Lang::detect(candidate, lang) == lang
                          && keepsContent(foldedCandidate, candidate, message)
                          && isSupported(candidate, message, previousQuestion, cleanedPreviousAnswer);
    return accepted ? std::optional<QString>(candidate) : std::nullopt;
}

// The strings are taken by value because the coroutine may suspend while the model answers, and
// references to the caller's arguments could dangle by then.
QCoro::Task<std::optional<QString>> resolve(QString message, QString previousQuestion, QString previousAnswer,
                                            Lang lang) {
    // Prompt and check share this text, but only the prompt shortens it, so a word from beyond the
    // cut still counts as supported.
    const QString cleaned = cleanedAnswer(previousAnswer);
    QJsonObject record;
    try {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {}, instructions(lang));
        auto answering = session.respond(prompt(message, previousQuestion, cleaned, lang), resolvedSchema(),
                                         GenerationOptions{}.limitedTo(maxRecordTokens), true);
        // Awaited inside the try, so that an exception from the model's answer also ends in
        // nullopt.
        record = co_await answering;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    // A missing key yields an undefined value, which the isString test turns away along with other
    // types.
    const QJsonValue frage = record.value(u"frage"_s);
    if (!frage.isString())
        co_return std::nullopt;
    co_return checkedRewrite(frage.toString(), message, previousQuestion, cleaned, lang);
}

}
