/*
 * Cuts long German or other texts into pieces a small model context can take, and puts the results
 * together again. All paths start from chunks: excerpt scores the pieces against the stems of a
 * question and needs no model, condense has each section summarised and may run over its own
 * summaries again, and runInChunks hands the pieces to a job of the caller. Model calls run one
 * after another, and a piece whose call throws is left out. Sizes are counted in user-perceived
 * characters, not code units.
 */
#include "engine/LongDocs.h"

#include "engine/MessageText.h"
#include "platform/lm/LanguageModelSession.h"
#include "platform/text/GraphemeBoundaries.h"
#include "platform/text/Graphemes.h"

#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace LongDocs {

namespace {

constexpr qsizetype excerptChunkSize = 700;
constexpr qsizetype stemLength = 6;
constexpr qsizetype shortestQuestionWord = 3;
// With at most 15 sections, one pass reads about 52,500 characters of a text; the jobs below read
// about 4 times 2500, or 10,000.
constexpr qsizetype sectionSize = 3500;
constexpr int maxSections = 15;
constexpr qsizetype longSummary = 5000;
constexpr int maxRepeatedPasses = 2;
constexpr qsizetype jobChunkSize = 2500;
constexpr int maxJobChunks = 4;

// Entries must be in lower case, since they are compared with words of the lower-cased question.
const QSet<QString>& stopWords() {
    static const QSet<QString> words{
        u"welche"_s, u"welcher"_s, u"welches"_s, u"wieviel"_s, u"wie"_s,    u"was"_s,    u"wann"_s,   u"warum"_s,
        u"steht"_s,  u"stehen"_s,  u"dokument"_s, u"anhang"_s, u"datei"_s,  u"bitte"_s,  u"kannst"_s, u"über"_s,
        u"diese"_s,  u"dieser"_s,  u"dieses"_s,  u"haben"_s,   u"wird"_s,   u"wurde"_s,  u"sind"_s,   u"gibt"_s,
        u"darin"_s,  u"drin"_s,    u"nenne"_s,   u"sage"_s,    u"sag"_s,    u"mir"_s,    u"dem"_s,    u"den"_s,
        u"der"_s,    u"die"_s,     u"das"_s,     u"und"_s,     u"oder"_s,   u"eine"_s,   u"einen"_s,
    };
    return words;
}

// A line longer than `size` becomes pieces of exactly `size` characters and a shorter tail.
QStringList cutLongLine(const QString& line, qsizetype size) {
    // The boundaries include both ends of the line, so there is one more of them than characters.
    // Cutting only there never splits an accented letter or an emoji. `size` must be above 0, as
    // the loop advances by it.
    const std::vector<qsizetype> boundaries = GraphemeBoundaries::of(line);
    const qsizetype clusters = qsizetype(boundaries.size()) - 1;
    QStringList pieces;
    for (qsizetype start = 0; start < clusters; start += size) {
        const qsizetype end = std::min(start + size, clusters);
        pieces.append(line.mid(boundaries[start], boundaries[end] - boundaries[start]));
    }
    return pieces;
}

// Joining with a line feed adds one character, except after a carriage return, with which
// the line feed forms a single character.
qsizetype joinedLength(const QString& chunk, qsizetype chunkLength, qsizetype lineLength) {
    return chunkLength + lineLength + (chunk.endsWith(u'\r') ? 0 : 1);
}

bool isLetterOrDigit(char32_t c) {
    return MessageText::isLetter(c) || QChar::category(c) == QChar::Number_DecimalDigit;
}

// "Welche Kündigungsfrist gilt?" gives "kündig" and "gilt": the stop word goes, and the
// six-character stem also finds "Kündigung". Digits count as word characters, so a year can be
// searched for. A word asked twice yields its stem twice and weighs double in score.
QStringList questionStems(const QString& question) {
    QStringList stems;
    for (const QString& word : MessageText::wordsOf(MessageText::lowerCased(question), isLetterOrDigit)) {
        if (MessageText::length(word) >= shortestQuestionWord && !stopWords().contains(word))
            stems.append(Graphemes::prefix(word, stemLength));
    }
    return stems;
}

// Stems are counted anywhere, also inside longer words, so "frist" scores in "Kündigungsfrist".
qsizetype score(const QString& chunk, const QStringList& stems) {
    const QString lower = MessageText::lowerCased(chunk);
    qsizetype total = 0;
    for (const QString& stem : stems)
        total += MessageText::occurrences(lower, stem);
    return total;
}

// Indexes of the chunks chosen for the excerpt, in document order; chunk 0 is always among them.
QList<qsizetype> selectedChunks(const QStringList& pieces, const QStringList& stems, qsizetype maxChars) {
    struct Candidate {
        qsizetype index;
        qsizetype score;
    };
    QList<Candidate> candidates;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (const qsizetype s = score(pieces[i], stems); s > 0)
            candidates.append({i, s});
    }
    // The stable sort leaves chunks of equal score in document order, so the earlier one gets the
    // room first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    QList<qsizetype> selected{0};
    qsizetype used = MessageText::length(pieces[0]);
    for (const Candidate& candidate : candidates) {
        const qsizetype length = MessageText::length(pieces[candidate.index]);
        // A chunk that does not fit is passed over, not the end of the search. With 2000
        // characters allowed and 700 used, chunks of 690, 680 and 500 give 1390, then 2070, which
        // is too many, then 1890. If chunk 0 alone fills the limit, nothing is added.
        if (used + length <= maxChars) {
            selected.append(candidate.index);
            used += length;
        }
    }
    std::sort(selected.begin(), selected.end());
    return selected;
}

void report(const Progress& progress, int section, int total) {
    if (progress)
        progress(section, total);
}

// Each call opens its own session, so earlier sections take up no context. The model is held by
// reference and must outlive the await; the prompt is held by value in the coroutine.
QCoro::Task<std::optional<QString>> summary(const SystemLanguageModel& model, QString prompt) {
    static const QString instructions =
        u"Du fasst Abschnitte eines Dokuments zusammen. Behalte Namen, Zahlen, Daten und Beschlüsse. Erfinde nichts."_s;
    LanguageModelSession session(model, {}, instructions);
    try {
        co_return co_await session.respond(prompt);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// One map step over the sections, then another over the summaries while they are long,
// but only while they still shrink and at most maxRepeatedPasses times.
QCoro::Task<QString> condensePass(QString text, Progress progress, int repeatedPasses) {
    const SystemLanguageModel model(SystemLanguageModel::UseCase::general,
                                    SystemLanguageModel::Guardrails::permissiveContentTransformations);
    const QStringList sections = chunks(text, sectionSize);
    const int total = int(sections.size());
    const int sent = std::min(total, maxSections);
    QStringList summaries;
    for (int i = 1; i <= sent; ++i) {
        report(progress, i, sent);
        // The section is appended after the arg calls, so that a "%1" in the document itself is
        // not replaced.
        const QString prompt = u"Abschnitt %1 von %2. Fasse ihn in 2 bis 4 Sätzen zusammen:\n\n"_s.arg(i).arg(sent) +
                               sections[i - 1];
        if (std::optional<QString> text = co_await summary(model, prompt))
            summaries.append(*text);
    }
    QString joined = summaries.join(u'\n');
    const qsizetype length = MessageText::length(joined);
    // Here `text` is this pass's input again, not the summary of the loop above. The count starts
    // at 0, so at most three passes run in all, and progress starts again at 1 in each.
    if (length > longSummary && repeatedPasses < maxRepeatedPasses && length < MessageText::length(text))
        joined = co_await condensePass(joined, progress, repeatedPasses + 1);
    // Added after any repeated pass, so that the note is not summarised away. When every section
    // failed, the note or an empty string is all that is returned.
    if (total > maxSections)
        joined += u"\n(Nur die ersten %1 Abschnitte berücksichtigt.)"_s.arg(maxSections);
    co_return joined;
}

QString cutWithNote(const QString& text, qsizetype maxChars, qsizetype total) {
    return Graphemes::prefix(text, maxChars) + u"\n(… Dokument geht weiter, "_s + QString::number(total) +
           u" Zeichen insgesamt)"_s;
}

}

QStringList chunks(const QString& text, qsizetype size) {
    QStringList result;
    QString current;
    qsizetype currentLength = 0;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype lineLength = MessageText::length(line);
        // The joining line feed is not counted here: at size 700, lines of 300 and 400 characters
        // still share a chunk of 701.
        if (!current.isEmpty() && currentLength + lineLength > size) {
            result.append(current);
            current.clear();
            currentLength = 0;
        }
        // Whatever was in `current` has been stored just above, so it can be replaced. A line of
        // 1500 characters at size 700 gives 700, 700 and 100, and the tail of 100 stays open for
        // the next line.
        if (lineLength > size) {
            QStringList pieces = cutLongLine(line, size);
            current = pieces.takeLast();
            currentLength = MessageText::length(current);
            result.append(pieces);
        } else if (current.isEmpty()) {
            // An empty line at the start of a chunk leaves `current` empty and is dropped, so a
            // text of line feeds alone has no chunks.
            current = line;
            currentLength = lineLength;
        } else {
            // Must come before the append, because joinedLength looks at the old end of the chunk
            // for a carriage return.
            currentLength = joinedLength(current, currentLength, lineLength);
            current += u'\n' + line;
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QString excerpt(const QString& text, const QString& question, qsizetype maxChars) {
    const qsizetype total = MessageText::length(text);
    if (total <= maxChars)
        return text;
    const QStringList pieces = chunks(text, excerptChunkSize);
    if (pieces.isEmpty())
        return cutWithNote(text, maxChars, total);
    const QList<qsizetype> selected = selectedChunks(pieces, questionStems(question), maxChars);
    // Only the beginning was chosen. Cutting from the text itself uses all of maxChars instead of
    // one chunk of about 700.
    if (selected.size() == 1)
        return cutWithNote(text, maxChars, total);
    QStringList parts;
    for (qsizetype index : selected)
        parts.append(pieces[index]);
    return u"(Auszug: die zur Frage passenden Stellen aus einem Dokument mit "_s + QString::number(total) +
           u" Zeichen)\n"_s + parts.join(u"\n…\n"_s);
}

QCoro::Task<QString> condense(QString text, Progress progress) {
    co_return co_await condensePass(text, progress, 0);
}

// Of 6 chunks the first 4 are run, and the note then names 4 of 6. The note counts chunks handed
// over, including those that failed.
QCoro::Task<QString> runInChunks(Art art, QString full, QString language, Progress progress, TextJob job) {
    const QStringList pieces = chunks(full, jobChunkSize);
    const int total = int(pieces.size());
    const int sent = std::min(total, maxJobChunks);
    QStringList results;
    for (int i = 1; i <= sent; ++i) {
        report(progress, i, sent);
        try {
            results.append(co_await job(art, pieces[i - 1], language));
        } catch (const std::exception&) {
            // a failing chunk is left out; the others still count
        }
    }
    QString joined = results.join(u"\n\n"_s);
    if (total > maxJobChunks)
        joined += u"\n\n(Nur die ersten %1 von %2 Abschnitten bearbeitet.)"_s.arg(maxJobChunks).arg(total);
    co_return joined;
}

}
