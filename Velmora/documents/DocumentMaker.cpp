#include "documents/DocumentMaker.h"

#include "documents/BriefEntwurf.h"
#include "documents/ColumnHeader.h"
#include "documents/ColumnNumbers.h"
#include "documents/DokumentEntwurf.h"
#include "documents/Exporter.h"
#include "documents/TabellenEntwurf.h"
#include "documents/TableRequest.h"
#include "documents/TableSorter.h"
#include "engine/ChatModel.h"
#include "engine/RequestReading.h"
#include "platform/lm/GenerationOptions.h"
#include "platform/process/Workers.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/Spaces.h"
#include "platform/text/TextFold.h"

#include <QCoroFuture>
#include <QJsonObject>
#include <functional>
#include <QSet>
#include <algorithm>

namespace {
constexpr qsizetype commandLength = 160;
constexpr qsizetype sourceLength = 4000;

bool containsAny(const QString& text, const QStringList& phrases) {
    return std::any_of(phrases.begin(), phrases.end(),
                       [&text](const QString& phrase) { return text.contains(phrase); });
}

// Where `phrase` first stands at the start of a word ("nach " in "sortiert nach", never
// in "danach "), at or after `from`; -1 when nowhere.
qsizetype wordStartIndex(const QString& text, const QString& phrase, qsizetype from = 0) {
    for (qsizetype at = text.indexOf(phrase, from); at >= 0; at = text.indexOf(phrase, at + 1)) {
        if (at == 0 || !phrase.front().isLetterOrNumber() || !text.at(at - 1).isLetterOrNumber())
            return at;
    }
    return -1;
}

bool containsAnyAtWordStart(const QString& text, const QStringList& phrases) {
    return std::any_of(phrases.begin(), phrases.end(),
                       [&text](const QString& phrase) { return wordStartIndex(text, phrase) >= 0; });
}

const QStringList createPhrases{
    "erstell", "mach", "schreib", "generier", "erzeug", "bau ", "gib mir", "als pdf",
    "als word", "in word", "als datei", "als tabelle", "als csv", "speicher", "create", "make",
    "write", "generate", "give me", "as pdf", "as a pdf", "as word", "as a word", "save",
    "as a table", "as table", "build", "skapa", "gör ", "skriv", "generera", "ge mig",
    "som pdf", "som word", "spara", "som tabell", "som en tabell"};
const QStringList tableWords{"tabelle", "table", "tabell", "csv", "excel"};
const QStringList previousPhrases{
    "daraus", "davon", "das ", "dies", "die antwort", "die zusammenfassung", "oben", "letzte",
    "dem text", "den text", "from that", "from this", "of that", "out of", "above",
    "the answer", "the summary", "this text", "the text", " it ", "av det", "av detta", "ovan",
    "svaret", "sammanfattningen", "texten"};
const QStringList letterPhrases{
    "einen brief", "ein brief", "den brief", "brief an", "brief für", "brief schreiben",
    "anschreiben", "e-mail", "email", "mail an", "schreiben an", "kündigung", "entschuldigung",
    "letter", "cover letter", "mail to", "resignation", "apology", "brev", "mejl", "e-post",
    "uppsägning", "ursäkt"};
const QStringList verbatimMarkers{
    "folgend", "inhalt", "diesen text", "diesem text", "dieser text", "wörtlich", "following",
    "content", "this text", "verbatim", "följande", "innehåll", "denna text", "ordagrant"};
const QStringList groupingMarkers{" pro ", " je ", "nach ", " per ", " by ", " for each ",
                                  " för varje ", " efter "};
// These also say how to sort ("sortiert nach Betrag") or who did it ("written by hand"):
// they group only by a column they name, and never beside a word of sorting.
const QStringList looseMarkers{"nach ", " by ", " efter "};
const QStringList sortingStems{"sortier", "sort", "order", "ordne", "geordnet", "sorter", "ordna", "aufsteigend",
                               "absteigend", "ascending", "descending", "stigande", "fallande", "rangier", "rank"};
// Of the sorting words, those that put the largest first.
const QStringList descendingStems{"absteigend", "fallend", "abnehmend", "descending", "decreasing", "fallande",
                                  "sjunkande"};
// Stems, so that every form of the verb counts: "gruppiere", "gruppiert", "gruppera", "grupperad".
const QStringList groupingWords{"gruppier", "grouped", "gruppera"};

const QString writingInstructions = QStringLiteral(
    "Du schreibst Dokumente in der Sprache des Auftrags: klar gegliedert, in ganzen Sätzen, "
    "höchstens etwa eine Seite. Aufzählungen nur, wo es wirklich eine Liste ist. Übernimm alle "
    "Namen, Daten und Angaben aus dem Auftrag wörtlich. Erfinde keine Fakten, Namen, Daten oder "
    "Zahlen. Nur wo eine nötige Angabe fehlt, setze einen Platzhalter in eckigen Klammern, zum "
    "Beispiel [Datum].");
const QString letterNote = QStringLiteral(
    "Der Brief ist aus Sicht des Absenders in der Ich-Form geschrieben (ich, mein, meine "
    "Tochter), nie in der dritten Person.");
const QString senderHeading = QStringLiteral(
    "Bekannt über den Absender (nur verwenden, was für das Dokument nötig ist, nie als Liste "
    "abschreiben): ");
const QString sourceHeading = QStringLiteral("Grundlage (nur diese Angaben verwenden):");

using Result = DocumentMaker::Result;

QString withoutPunctuationAtEnds(QString word) {
    while (!word.isEmpty() && word.front().isPunct())
        word.remove(0, 1);
    while (!word.isEmpty() && word.back().isPunct())
        word.chop(1);
    return word;
}

// The cells of a column in the rows that reach it, empty cells included.
QStringList columnValues(const CSVTable& table, qsizetype column) {
    QStringList values;
    for (const QStringList& row : table.rows) {
        if (column < row.size())
            values.append(row.at(column));
    }
    return values;
}

bool isSortingWord(const QString& word) {
    return std::any_of(sortingStems.begin(), sortingStems.end(),
                       [&word](const QString& stem) { return word.startsWith(stem); });
}

// Words between a marker and the column it names: "sorted by the date", "nach der Spalte Betrag".
const QStringList articles{"the", "der", "die", "das", "dem", "den", "des", "det", "a", "an", "their", "its",
                           "ihrem", "ihrer", "ihren", "seinem", "seiner", "spalte", "column", "kolumn",
                           "kolumnen", "feld", "field"};

// The word a marker at `at` is followed by, past the articles: "by the date" names date.
QString wordAfter(const QString& lowered, qsizetype at, const QString& marker, QStringList* rest = nullptr) {
    const QStringList after = lowered.mid(at + marker.size()).split(u' ', Qt::SkipEmptyParts);
    qsizetype word = 0;
    while (word + 1 < after.size() && word < 3 && articles.contains(withoutPunctuationAtEnds(after.at(word))))
        ++word;
    if (rest)
        *rest = after.mid(word);
    return withoutPunctuationAtEnds(after.value(word));
}

// The column a marker at `at` names by the words after it: a header written out whole
// ("last_name", "Betrag brutto") before one named by a single word, by whole words.
std::optional<qsizetype> columnAfter(const QString& lowered, qsizetype at, const QString& marker,
                                     const CSVTable& table) {
    QStringList rest;
    const QString word = wordAfter(lowered, at, marker, &rest);
    if (const auto whole = TableRequest::columnWrittenOut(rest.join(u' '), table))
        return whole;
    return TableRequest::columnNamedBy(word, table);
}

// A sorting word stands right before the marker at `at` ("sortiert nach Betrag") or right
// after the word it names ("nach Datum sortiert").
bool besideSortingWord(const QString& lowered, qsizetype at, const QString& marker) {
    const QStringList before = lowered.left(at).split(u' ', Qt::SkipEmptyParts);
    const QStringList after = lowered.mid(at + marker.size()).split(u' ', Qt::SkipEmptyParts);
    const auto unbroken = [](const QString& word) { return word == withoutPunctuationAtEnds(word); };
    const bool sortedBefore = !before.isEmpty() && unbroken(before.last()) && isSortingWord(before.last());
    const bool sortedAfter = unbroken(after.value(0)) && isSortingWord(after.value(1));
    return sortedBefore || sortedAfter;
}

// The column a grouping marker names. A loose marker groups only in a request for sums,
// counts or averages ("Summe nach Kategorie"; "Tabelle nach Datum" sorts), and never beside
// a sorting word.
std::optional<qsizetype> namedGroupColumn(const QString& lowered, const CSVTable& table) {
    for (const QString& marker : groupingMarkers) {
        const bool loose = looseMarkers.contains(marker);
        for (qsizetype at = wordStartIndex(lowered, marker); at >= 0; at = wordStartIndex(lowered, marker, at + 1)) {
            // The sum is asked before the column it is taken per: "sorted by Total" sorts.
            if (loose && !TableRequest::asksForTotals(lowered.left(at)))
                continue;
            const auto column = columnAfter(lowered, at, marker, table);
            if (column && !(loose && besideSortingWord(lowered, at, marker)))
                return column;
        }
    }
    return std::nullopt;
}

const QStringList sortedWords{"sortier", "sorter", "sorted", "sorting", "sort "};

bool namesASort(const QString& lowered) {
    return containsAnyAtWordStart(lowered, sortedWords) || containsAnyAtWordStart(lowered, sortingStems);
}

// A sort without "nach", "by" or "efter" names its column by its whole name wherever it
// stands: "sort from highest to lowest tip", "Trinkgeld absteigend sortieren".
std::optional<qsizetype> columnNamedAnywhere(const QString& lowered, const CSVTable& table) {
    const bool marked = std::any_of(looseMarkers.begin(), looseMarkers.end(),
                                    [&lowered](const QString& marker) { return wordStartIndex(lowered, marker) >= 0; });
    if (marked || !namesASort(lowered))
        return std::nullopt;
    const QStringList words = lowered.split(u' ', Qt::SkipEmptyParts);
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (const auto whole = TableRequest::columnWrittenOut(words.mid(at).join(u' '), table))
            return whole;
    }
    return std::nullopt;
}

// The word a sorting phrase names when no column answers to it ("sortiert nach Farbe"), as
// the request writes it; nothing when it names a column or there is no sorting phrase.
std::optional<QString> unknownSortColumn(const QString& request, const CSVTable& table) {
    const QString lowered = TextFold::lower(request);
    if (!namesASort(lowered))
        return std::nullopt;
    for (const QString& marker : looseMarkers) {
        for (qsizetype at = wordStartIndex(lowered, marker); at >= 0; at = wordStartIndex(lowered, marker, at + 1)) {
            QString word = wordAfter(lowered, at, marker);
            qsizetype from = at;
            // "der Farbe nach sortiert"
            if (isSortingWord(word)) {
                const QStringList before = lowered.left(at).split(u' ', Qt::SkipEmptyParts);
                word = withoutPunctuationAtEnds(before.value(before.size() - 1));
                from = 0;
            }
            if (word.isEmpty() || articles.contains(word) || TableRequest::columnNamedBy(word, table))
                continue;
            const qsizetype written = request.indexOf(word, from, Qt::CaseInsensitive);
            return written >= 0 ? request.mid(written, word.size()) : word;
        }
    }
    return std::nullopt;
}

// The column a sorting phrase names: "sortiert nach Betrag", "nach Datum sortiert",
// "sorted by Amount", "sorterad efter belopp", "der Größe nach sortiert".
std::optional<qsizetype> namedSortColumn(const QString& lowered, const CSVTable& table) {
    for (const QString& marker : looseMarkers) {
        for (qsizetype at = wordStartIndex(lowered, marker); at >= 0; at = wordStartIndex(lowered, marker, at + 1)) {
            const QStringList before = lowered.left(at).split(u' ', Qt::SkipEmptyParts);
            const QStringList after = lowered.mid(at + marker.size()).split(u' ', Qt::SkipEmptyParts);
            if (!before.isEmpty() && isSortingWord(withoutPunctuationAtEnds(after.value(0)))) {
                if (const auto column = TableRequest::columnNamedBy(withoutPunctuationAtEnds(before.last()), table))
                    return column;
            }
            if (!besideSortingWord(lowered, at, marker))
                continue;
            if (const auto column = columnAfter(lowered, at, marker, table))
                return column;
        }
    }
    // A sorting word elsewhere: "Erstelle eine sortierte Tabelle nach Betrag", unless the
    // column is grouped by ("Tabelle sortiert, nach Betrag gruppiert"); or none, where no
    // sums are asked: "Tabelle nach Kategorie" is in its order.
    if (!containsAnyAtWordStart(lowered, sortedWords) && TableRequest::asksForTotals(lowered))
        return std::nullopt;
    for (const QString& marker : looseMarkers) {
        for (qsizetype at = wordStartIndex(lowered, marker); at >= 0; at = wordStartIndex(lowered, marker, at + 1)) {
            const QStringList after = lowered.mid(at + marker.size()).split(u' ', Qt::SkipEmptyParts);
            const QString next = withoutPunctuationAtEnds(after.value(1));
            if (containsAnyAtWordStart(next, groupingWords))
                continue;
            if (const auto column = columnAfter(lowered, at, marker, table))
                return column;
        }
    }
    return columnNamedAnywhere(lowered, table);
}

// Whether `test` holds for any cell of the column, in the rows that reach it.
template <typename Test>
bool anyCell(const CSVTable& table, qsizetype column, const Test& test) {
    return std::any_of(table.rows.begin(), table.rows.end(),
                       [column, &test](const QStringList& row) { return column < row.size() && test(row.at(column)); });
}

// No cell holds a word beside its number but a currency ("EUR 12", "7 kr"): an IBAN or a
// note with a number in it ("Zeile 12") does.
bool withoutWords(const CSVTable& table, qsizetype column) {
    static const Regex currency(QStringLiteral("\\b(?:[A-Z]{3}|kr)\\b"));
    const auto hasLetter = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    };
    return !anyCell(table, column, [&hasLetter](const QString& value) {
        return hasLetter(value) && hasLetter(currency.replaceAll(value, QString()));
    });
}

// An amount has cents: "-17,22", "1.234,5", "3.50 €"; an account number, a reference or a
// count has none.
bool carriesDecimals(const CSVTable& table, qsizetype column) {
    static const Regex decimals(QStringLiteral("\\d[.,]\\d{1,2}(?![\\d.,])"));
    return anyCell(table, column, [](const QString& value) {
        return (value.contains(u',') || value.contains(u'.')) && decimals.matches(value)
            && CSVTable::number(value).has_value();
    });
}

// d.m.yy to dd.mm.yyyy: a date, though it may read as a number ("1.2.24" does not, "12.05.2024" neither).
bool isDottedDate(const QString& value) {
    static const Regex date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$"));
    return value.size() >= 5 && value.size() <= 10 && value.count(u'.') == 2 && date.matches(value);
}

// The numbers of a column of which at least 80 percent of the filled cells read as numbers,
// and none is a date; nothing for another column. A debit or credit column of a bank
// export is empty where the other one holds the amount.
std::optional<ColumnNumbers> numbersOf(const CSVTable& table, qsizetype column) {
    qsizetype filled = 0;
    for (const QStringList& row : table.rows) {
        if (column >= row.size())
            continue;
        if (isDottedDate(row.at(column)))
            return std::nullopt;
        filled += !row.at(column).isEmpty();
    }
    ColumnNumbers numbers(table.rows, column, table.decimalSeparator);
    if (numbers.count() == 0 || numbers.count() * 10 < filled * 8)
        return std::nullopt;
    return numbers;
}

bool looksLikeCategory(const CSVTable& table, qsizetype column) {
    const qsizetype rows = table.rows.size();
    const qsizetype limit = rows < 16 ? 8 : rows / 2;
    const QStringList values = columnValues(table, column);
    const QSet<QString> distinct(values.begin(), values.end());
    if (distinct.size() < 2 || distinct.size() > limit)
        return false;
    return std::none_of(distinct.begin(), distinct.end(),
                        [](const QString& value) { return CSVTable::number(value).has_value(); });
}

QString modelPrompt(const QString& prompt, const std::optional<QString>& source,
                    const QString& context, bool letter, bool aboutMe) {
    QString text = QStringLiteral("Auftrag: ") + prompt;
    if (letter)
        text += QStringLiteral("\n\n") + letterNote;
    if (!context.isEmpty() && (letter || aboutMe))
        text += QStringLiteral("\n\n") + senderHeading + context;
    if (source) {
        text += QStringLiteral("\n\n") + sourceHeading + u'\n' + Graphemes::prefix(*source, sourceLength);
        if (Graphemes::longerThan(*source, sourceLength))
            text += QStringLiteral("\n(Das ist nur der Anfang eines längeren Textes.)");
    }
    return text;
}

QString sourceNote(Lang lang) {
    switch (lang) {
    case Lang::en:
        return QStringLiteral("Note: only the beginning of the text (about 4,000 characters) was used; the rest "
                              "is not in it.");
    case Lang::sv:
        return QStringLiteral("Obs: bara början av texten (cirka 4 000 tecken) användes, resten finns inte med.");
    default:
        return QStringLiteral("Hinweis: Verwendet wurde nur der Anfang des Textes (etwa 4.000 Zeichen), der Rest ist "
                              "nicht eingeflossen.");
    }
}

// A draft made from the beginning of a longer text says so, rather than passing for one
// made from the whole.
Result withSourceNote(Result result, const std::optional<QString>& source, Lang lang) {
    if (source && Graphemes::longerThan(*source, sourceLength))
        result.preview += QStringLiteral("\n\n") + sourceNote(lang);
    return result;
}

// The draft as a record of the schema; a guardrail refusal is asked once more of the
// permissive model, whose outcome then stands.
QCoro::Task<QJsonObject> draft(QJsonObject schema, QString prompt, Lang lang) {
    try {
        LanguageModelSession session(SystemLanguageModel::defaultModel(), {},
                                     DocumentMaker::instructions(lang));
        auto first = session.respond(prompt, schema, GenerationOptions{}, true);
        const QJsonObject record = co_await first;
        co_return record;
    } catch (const std::exception& error) {
        if (!ChatModel::isGuardrail(error))
            throw;
    }
    const std::unique_ptr<LanguageModelSession> relaxed = DocumentMaker::relaxedSession(lang);
    auto retry = relaxed->respond(prompt, schema, GenerationOptions{}, true);
    const QJsonObject record = co_await retry;
    co_return record;
}

// The requested format, then a PDF beside it when that was something else.
QList<GeneratedFile> formatPair(ExportFormat format, const std::optional<QString>& title,
                                const QString& body) {
    QList<GeneratedFile> files;
    if (auto file = Exporter::file(format, title, body, std::nullopt))
        files.append(*file);
    if (format != ExportFormat::pdf) {
        if (auto file = Exporter::file(ExportFormat::pdf, title, body, std::nullopt))
            files.append(*file);
    }
    return files;
}

QString logLine(const QString& beginning, const QList<GeneratedFile>& files, const QString& fallback) {
    return beginning + (files.isEmpty() ? fallback : files.first().name);
}

QString withoutHeadingMarks(QString text) {
    return text.remove(QStringLiteral("## "));
}

QString markedHeading(const QString& line) {
    static const Regex numberedHeading(QStringLiteral("^\\d+\\.\\s+\\S"));
    const QString trimmed = Spaces::trimmed(line);
    if (Graphemes::count(trimmed) <= 60 && numberedHeading.matches(trimmed)
        && !trimmed.endsWith(u'.'))
        return QStringLiteral("## ") + trimmed;
    return line;
}

// "## Überschrift" as a title is the heading's words: the marks belong to the body's lines.
QString withoutLeadingHashes(const QString& line) {
    qsizetype marks = 0;
    while (marks < line.size() && line.at(marks) == u'#')
        ++marks;
    return marks > 0 ? Spaces::trimmed(line.mid(marks)) : line;
}

Result verbatimResult(const QString& text, ExportFormat format) {
    QStringList lines = text.split(u'\n');
    std::optional<QString> title;
    const QString firstLine = withoutLeadingHashes(Spaces::trimmed(lines.first()));
    if (lines.size() >= 2 && !firstLine.isEmpty() && Graphemes::count(firstLine) <= 80) {
        title = firstLine;
        lines.removeFirst();
    }
    for (QString& line : lines)
        line = markedHeading(line);
    const QString body = lines.join(u'\n');
    const QList<GeneratedFile> files = formatPair(format, title, body);
    const QString lead = title ? QStringLiteral("**") + *title + QStringLiteral("**\n\n") : QString();
    return Result{lead + withoutHeadingMarks(body), files, std::nullopt,
                  logLine(QStringLiteral("Erstellt (Text wörtlich übernommen): "), files,
                          QStringLiteral("Dokument"))};
}

QString letterPlace(const QString& context, Lang lang) {
    static const Regex place(QStringLiteral("(wohnt in|lives in|bor i) ([A-ZÄÖÜÅ][\\wäöüßå-]+)"));
    static const Regex leadIn(QStringLiteral("^(wohnt in|lives in|bor i) "));
    if (const auto match = place.firstMatch(context))
        return leadIn.replaceFirst(match->text(), QString());
    return lang.placePlaceholder();
}

Result letterResult(const BriefEntwurf& draft, ExportFormat format, const QString& context,
                    Lang lang, QDate today) {
    const QString date = DateFormatter::withSkeleton(QDateTime(today, QTime(12, 0)),
                                                     QStringLiteral("dMMMMy"), lang.locale());
    const QString text = letterPlace(context, lang) + QStringLiteral(", ") + date
        + QStringLiteral("\n\n**") + lang.subject() + QStringLiteral(": ") + draft.betreff
        + QStringLiteral("**\n\n") + draft.anrede + QStringLiteral("\n\n")
        + draft.absaetze.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + draft.gruss
        + QStringLiteral("\n\n") + DocumentMaker::senderName(draft.absender, context, lang);
    const QString stem = Exporter::safeName(lang.letter() + u' ' + draft.betreff);
    QList<GeneratedFile> files;
    for (const GeneratedFile& made : formatPair(format, std::nullopt, text))
        files.append(GeneratedFile{QUuid::createUuid(), stem + u'.' + extension(made.format),
                                   made.data, made.format});
    return Result{text, files, std::nullopt,
                  logLine(QStringLiteral("Erstellt: "), files, QStringLiteral("Brief"))};
}

Result documentResult(const DokumentEntwurf& draft, ExportFormat format) {
    QStringList sections;
    for (const Abschnitt& section : draft.abschnitte) {
        if (section.ueberschrift.isEmpty())
            sections.append(section.text);
        else
            sections.append(QStringLiteral("## ") + section.ueberschrift + u'\n' + section.text);
    }
    const QString body = sections.join(QStringLiteral("\n\n"));
    const QList<GeneratedFile> files = formatPair(format, draft.titel, body);
    return Result{QStringLiteral("**") + draft.titel + QStringLiteral("**\n\n") + withoutHeadingMarks(body),
                  files, std::nullopt,
                  logLine(QStringLiteral("Erstellt: "), files, QStringLiteral("Dokument"))};
}

Result draftedTableResult(const TabellenEntwurf& draft) {
    const qsizetype columns = draft.spalten.size();
    QList<QStringList> rows;
    for (const Zeile& zeile : draft.zeilen) {
        QStringList row = zeile.werte.mid(0, columns);
        while (row.size() < columns)
            row.append(QString());
        rows.append(row);
    }
    return DocumentMaker::tableResult(TableData{draft.titel, draft.spalten, rows},
                                      QStringLiteral("Erstellt: Tabelle ") + draft.titel, ExportFormat::csv);
}

QString inLanguage(Lang lang, const QString& de, const QString& en, const QString& sv) {
    switch (lang) {
    case Lang::de:
        return de;
    case Lang::en:
        return en;
    case Lang::sv:
        return sv;
    }
    return de;
}

QString sortedTitle(const QString& column, bool descending, Lang lang) {
    switch (lang) {
    case Lang::de:
        return QStringLiteral("Sortiert nach ") + column + (descending ? QStringLiteral(", absteigend") : QString());
    case Lang::en:
        return QStringLiteral("Sorted by ") + column + (descending ? QStringLiteral(", descending") : QString());
    case Lang::sv:
        return QStringLiteral("Sorterad efter ") + column + (descending ? QStringLiteral(", fallande") : QString());
    }
    return column;
}

QString filteredTitle(const TableRequest::Filter& filter, Lang lang) {
    if (filter.excludes)
        return inLanguage(lang, QStringLiteral("Ohne "), QStringLiteral("Without "), QStringLiteral("Utan ")) + filter.value;
    return inLanguage(lang, QStringLiteral("Nur "), QStringLiteral("Only "), QStringLiteral("Bara ")) + filter.value;
}

QString noSuchRows(const QString& value, Lang lang) {
    return inLanguage(lang, QStringLiteral("Keine Zeile der Tabelle enthält „") + value + QStringLiteral("“."),
                      QStringLiteral("No row of the table holds “") + value + QStringLiteral("”."),
                      QStringLiteral("Ingen rad i tabellen innehåller ”") + value + QStringLiteral("”."));
}

bool isGroupingWordAt(const QString& word) {
    static const QStringList markers{"pro", "je", "per", "by", "nach", "efter", "each", "varje", "jede", "jeden",
                                     "jedes", "gruppiert", "grouped", "grupperad"};
    return markers.contains(word);
}

// The column to sum and its numbers, read once.
struct SumColumn {
    qsizetype index;
    ColumnNumbers numbers;
};

std::optional<SumColumn> sumColumn(const QString& request, const CSVTable& table, qsizetype group) {
    const QStringList words = ColumnHeader::wordsOf(request);
    static const QStringList sumWords{"summe", "summen", "sum", "sums", "total", "totals", "summa", "summan", "summor"};
    const auto sumWord = std::find_if(words.begin(), words.end(), [](const QString& word) { return sumWords.contains(word); });
    const qsizetype afterSum = sumWord == words.end() ? words.size() : sumWord - words.begin() + 1;
    std::optional<SumColumn> best;
    qsizetype bestRank = -1;
    for (qsizetype column = table.header.size() - 1; column >= 0; --column) {
        const QString& header = table.header.at(column);
        if (column == group || ColumnHeader::isBalance(header))
            continue;
        const auto named = ColumnHeader::namedAt(header, words);
        if (!named && ColumnHeader::isChecksum(header))
            continue;
        std::optional<ColumnNumbers> numbers = numbersOf(table, column);
        if (!numbers)
            continue;
        // Named right after "Summe", "sum of", "summan av" first, then named anywhere, the
        // earlier the better, then one of its words named ("Summe netto" for Betrag netto).
        const auto namedAfterSum = ColumnHeader::namedAt(header, words, afterSum);
        const auto partly = ColumnHeader::partlyNamedAt(header, words);
        const qsizetype count = words.size();
        const qsizetype naming = namedAfterSum ? 3 * count - *namedAfterSum
            : named                            ? 2 * count - *named
            : partly                           ? count - *partly
                                               : 0;
        const qsizetype rank = 8 * naming + (ColumnHeader::namesAnAmount(header) ? 4 : 0)
            + (carriesDecimals(table, column) ? 2 : 0) + (withoutWords(table, column) ? 1 : 0);
        if (rank > bestRank) {
            best = SumColumn{column, std::move(*numbers)};
            bestRank = rank;
        }
    }
    return best;
}

// The request names a column besides the one it groups by: "Anzahl Personen pro Tag" sums
// Personen, "Anzahl pro Tag" counts rows.
bool namesAnotherColumn(const QString& request, const CSVTable& table, qsizetype group) {
    const QStringList words = ColumnHeader::wordsOf(request);
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        if (column != group && ColumnHeader::namedAt(table.header.at(column), words))
            return true;
    }
    return false;
}

// The word a request names the column to sum by ("Summe von Gewicht", "sum of the fees",
// "summan av vikt") when no column of the table answers to it; nothing when it names none
// or a column answers.
std::optional<QString> unknownSumColumn(const QString& request, const CSVTable& table) {
    static const QStringList sumWords{"summe", "sum", "total", "summa", "summan", "gesamtsumme"};
    static const QStringList fillers{"von", "der", "des", "die", "dem", "den", "aller", "alle", "of", "the", "all",
                                     "av", "det", "de", "samtliga", "a", "an", "uber", "over", "for", "fur"};
    // Words that ask for the amounts without naming one column.
    static const QStringList generic{"betrag", "betrage", "amount", "amounts", "belopp", "beloppen", "beloppet",
                                     "zahlen", "werte", "values", "numbers", "ausgaben", "einnahmen", "kosten",
                                     "expenses", "costs", "income", "umsatz", "umsatze", "spalte", "spalten",
                                     "column", "columns", "kolumn", "alles", "everything", "allt", "tabelle",
                                     "table", "tabell", "tabellen", "zeilen", "rows", "rader", "posten", "items"};
    const QStringList words = ColumnHeader::wordsOf(request);
    const auto sum = std::find_if(words.begin(), words.end(), [](const QString& word) { return sumWords.contains(word); });
    if (sum == words.end())
        return std::nullopt;
    auto named = sum + 1;
    while (named != words.end() && fillers.contains(*named))
        ++named;
    // Only a word that names columns of tables ("Gewicht", "fees") is taken for one: "Summe
    // aller Einkäufe" names what the rows are.
    if (named == words.end() || generic.contains(*named) || isGroupingWordAt(*named)
        || !ColumnHeader::isColumnName(*named))
        return std::nullopt;
    const QStringList one{*named};
    for (const QString& header : table.header) {
        if (ColumnHeader::partlyNamedAt(header, one))
            return std::nullopt;
    }
    // The word as the user wrote it.
    static const Regex betweenWords(QStringLiteral("[^\\p{L}\\p{N}]+"));
    for (const QString& word : betweenWords.split(request)) {
        if (TextFold::fold(word) == *named)
            return word;
    }
    return *named;
}

QString noSuchColumn(const QString& word, const CSVTable& table, Lang lang) {
    const QString names = table.header.join(QStringLiteral(", "));
    return inLanguage(lang, QStringLiteral("Die Tabelle hat keine Spalte „") + word + QStringLiteral("“. Spalten: ") + names + u'.',
                     QStringLiteral("The table has no column “") + word + QStringLiteral("”. Columns: ") + names + u'.',
                     QStringLiteral("Tabellen har ingen kolumn ”") + word + QStringLiteral("”. Kolumner: ") + names + u'.');
}

QString whichSortColumn(const CSVTable& table, Lang lang) {
    const QString names = table.header.join(QStringLiteral(", "));
    return inLanguage(lang, QStringLiteral("Nach welcher Spalte soll ich sortieren? Spalten: ") + names + u'.',
                      QStringLiteral("Which column shall I sort by? Columns: ") + names + u'.',
                      QStringLiteral("Efter vilken kolumn ska jag sortera? Kolumner: ") + names + u'.');
}

// Files are drawn on a worker: the PDF of a long table or text takes seconds, and the
// window stays usable meanwhile.
QCoro::Task<Result> onWorker(std::function<Result()> make) {
    QFuture<Result> making = Workers::run(std::move(make));
    const Result result = co_await making;
    co_return result;
}
}

namespace DocumentMaker {
QString commandPart(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    return colon >= 0 ? text.left(colon) : Graphemes::prefix(text, commandLength);
}

// A pasted text that says "create a table" asks for nothing: only the request counts, and
// after a long text its last line ("… \n\nMach daraus eine Tabelle").
std::optional<Request> detect(const QString& text) {
    const RequestReading::Reading reading = RequestReading::read(text);
    QString asked = commandPart(reading.request);
    if (reading.handsOverText())
        asked += u'\n' + Graphemes::suffix(reading.request, commandLength);
    const QString command = TextFold::lower(asked);
    if (!containsAnyAtWordStart(command, createPhrases))
        return std::nullopt;
    if (command.contains(QStringLiteral("pdf")))
        return Request::document(ExportFormat::pdf);
    if (command.contains(QStringLiteral("word")) || command.contains(QStringLiteral("docx")))
        return Request::document(ExportFormat::word);
    if (containsAnyAtWordStart(command, tableWords))
        return Request::table();
    if (isLetter(command))
        return Request::document(ExportFormat::pdf);
    return std::nullopt;
}

bool refersToPrevious(const QString& text) {
    return containsAny(TextFold::lower(text), previousPhrases);
}

// "a newsletter" names no letter: a phrase counts where it starts a word.
bool isLetter(const QString& text) {
    return containsAnyAtWordStart(TextFold::lower(text), letterPhrases);
}

std::optional<QString> verbatimContent(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString head = TextFold::lower(text.left(colon));
    const QString body = TextFold::trimmedWhitespace(text.mid(colon + 1));
    const qsizetype needed = containsAny(head, verbatimMarkers) ? 40 : 401;
    if (Graphemes::count(body) < needed)
        return std::nullopt;
    return body;
}

QString senderName(const QString& drafted, const QString& context, Lang lang) {
    static const Regex statedName(QStringLiteral(
        "(Der Nutzer heißt|The user is called|The user's name is|Användaren heter) "
        "([A-ZÄÖÜÅ][\\wäöüßå-]+(?: [A-ZÄÖÜÅ][\\wäöüßå-]+)?)"));
    static const Regex statedLead(QStringLiteral(
        "^(Der Nutzer heißt|The user is called|The user's name is|Användaren heter) "));
    const QString name = Spaces::trimmed(drafted);
    if (!name.isEmpty() && !name.startsWith(u'[')) {
        if (context.contains(name))
            return name;
        if (name.split(u' ', Qt::SkipEmptyParts).size() <= 3
            && !TextFold::lower(name).contains(QStringLiteral("name")))
            return name;
    }
    if (const auto match = statedName.firstMatch(context))
        return statedLead.replaceFirst(match->text(), QString());
    return lang.namePlaceholder();
}

QString instructions(Lang lang) {
    return writingInstructions + QStringLiteral(" Schreibe auf ") + lang.name() + u'.';
}

std::unique_ptr<LanguageModelSession> relaxedSession(Lang lang) {
    const SystemLanguageModel permissive(SystemLanguageModel::UseCase::general,
                                         SystemLanguageModel::Guardrails::permissiveContentTransformations);
    return std::make_unique<LanguageModelSession>(permissive, ToolList{}, instructions(lang));
}

std::optional<qsizetype> groupColumn(const QString& request, const CSVTable& table) {
    const QString lowered = TextFold::lower(request);
    if (const auto named = namedGroupColumn(lowered, table))
        return named;
    const auto strict = [&lowered](const QString& marker) {
        return !looseMarkers.contains(marker) && wordStartIndex(lowered, marker) >= 0;
    };
    if (std::none_of(groupingMarkers.begin(), groupingMarkers.end(), strict)
        && !containsAnyAtWordStart(lowered, groupingWords))
        return std::nullopt;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        if (looksLikeCategory(table, column))
            return column;
    }
    return std::nullopt;
}

std::optional<qsizetype> numberColumn(const QString& request, const CSVTable& table, qsizetype group) {
    const std::optional<SumColumn> chosen = sumColumn(request, table, group);
    return chosen ? std::optional<qsizetype>(chosen->index) : std::nullopt;
}

std::optional<TableData> groupedTable(const QString& request, const std::optional<CSVTable>& table, Lang lang) {
    if (!table)
        return std::nullopt;
    const auto group = groupColumn(request, *table);
    if (group && TableRequest::asksForCount(request) && !namesAnotherColumn(request, *table, *group))
        return table->counted(*group, lang);
    const auto sum = group ? sumColumn(request, *table, *group) : std::nullopt;
    if (!sum)
        return std::nullopt;
    const auto measure = TableRequest::asksForAverage(request) ? CSVTable::Measure::average : CSVTable::Measure::sum;
    return table->grouped(*group, sum->index, sum->numbers, lang, measure);
}

std::optional<TableData> sortedTable(const QString& request, const std::optional<CSVTable>& table, Lang lang) {
    if (!table)
        return std::nullopt;
    const QString lowered = TextFold::lower(request);
    const auto column = namedSortColumn(lowered, *table);
    if (!column)
        return std::nullopt;
    const bool descending = TableRequest::isDescending(lowered);
    const auto direction = descending ? TableSorter::Direction::descending : TableSorter::Direction::ascending;
    return TableData{sortedTitle(table->header.at(*column), descending, lang), table->header,
                     TableSorter::sorted(*table, *column, direction, lang.locale())};
}

std::optional<TableData> tableOfFile(const QString& request, const std::optional<CSVTable>& table, Lang lang) {
    if (!table)
        return std::nullopt;
    const std::optional<TableRequest::Filter> filter = TableRequest::filtered(request, *table);
    const CSVTable& rows = filter ? filter->table : *table;
    if (std::optional<TableData> grouped = groupedTable(request, rows, lang)) {
        if (filter)
            grouped->title = filteredTitle(*filter, lang) + QStringLiteral(", ") + grouped->title;
        return grouped;
    }
    if (std::optional<TableData> sorted = sortedTable(request, rows, lang)) {
        // "Nur Bonn, sortiert nach Datum"
        if (filter)
            sorted->title = filteredTitle(*filter, lang) + QStringLiteral(", ") + TextFold::lower(sorted->title.left(1))
                + sorted->title.mid(1);
        return sorted;
    }
    if (filter)
        return TableData{filteredTitle(*filter, lang), rows.header, rows.rows};
    if (!TableRequest::asksOfTable(request, *table))
        return std::nullopt;
    return TableData{inLanguage(lang, QStringLiteral("Tabelle"), QStringLiteral("Table"), QStringLiteral("Tabell")), rows.header,
                     rows.rows};
}

std::optional<QString> tableRefusal(const QString& request, const std::optional<CSVTable>& table, Lang lang) {
    if (!table)
        return std::nullopt;
    // A grouped sum of a column the table lacks says so rather than summing another.
    if (groupColumn(request, *table)) {
        if (const std::optional<QString> unknown = unknownSumColumn(request, *table))
            return noSuchColumn(*unknown, *table, lang);
        return std::nullopt;
    }
    if (const std::optional<TableRequest::Filter> filter = TableRequest::filtered(request, *table); filter && !filter->found)
        return noSuchRows(filter->value, lang);
    if (namedSortColumn(TextFold::lower(request), *table))
        return std::nullopt;
    if (const std::optional<QString> unknown = unknownSortColumn(request, *table))
        return noSuchColumn(*unknown, *table, lang);
    // A sort that names no column asks for one rather than showing the rows unsorted.
    if (TableRequest::asksToSort(request))
        return whichSortColumn(*table, lang);
    return std::nullopt;
}

Result tableResult(const TableData& table, const QString& log, ExportFormat asked) {
    QList<GeneratedFile> files;
    // A Word file when asked for, before the table's own two.
    if (asked == ExportFormat::word) {
        if (auto file = Exporter::file(ExportFormat::word, table.title, QString(), table))
            files.append(*file);
    }
    for (ExportFormat format : {ExportFormat::csv, ExportFormat::pdf}) {
        if (auto file = Exporter::file(format, table.title, QString(), table))
            files.append(*file);
    }
    return Result{QStringLiteral("**") + table.title + QStringLiteral("**"), files, table, log};
}

QCoro::Task<Result> handle(Request request, QString prompt, std::optional<QString> source,
                           std::optional<CSVTable> table, QString context, Lang lang, QDate today) {
    const bool letter = isLetter(commandPart(prompt));
    static const Regex aboutMePattern(QStringLiteral(
        "(?i)\\b(über mich|meine daten|mein(en)? lebenslauf|bewerbung|steckbrief|about me|"
        "my (cv|resume)|om mig|mitt cv)\\b"));
    const bool aboutMe = !letter && aboutMePattern.matches(prompt);
    const QString forModel = modelPrompt(prompt, source, context, letter, aboutMe);

    if (request.kind == Request::Kind::table) {
        // A column or rows the table lacks are said rather than replaced by others.
        if (const std::optional<QString> refusal = tableRefusal(prompt, table, lang))
            co_return Result{*refusal, {}, std::nullopt, QStringLiteral("Tabelle aus Datei berechnet: ") + *refusal};
        const std::optional<TableData> computed = tableOfFile(prompt, table, lang);
        if (computed) {
            auto rendering = onWorker([computed = *computed, format = request.format] {
                return tableResult(computed, QStringLiteral("Tabelle aus Datei berechnet: ") + computed.title, format);
            });
            co_return co_await rendering;
        }
        auto drafting = draft(TabellenEntwurf::schema(), forModel, lang);
        const QJsonObject record = co_await drafting;
        const TabellenEntwurf drafted = TabellenEntwurf::fromJson(record);
        auto rendering =
            onWorker([drafted, source, lang] { return withSourceNote(draftedTableResult(drafted), source, lang); });
        co_return co_await rendering;
    }
    if (const std::optional<QString> verbatim = verbatimContent(prompt)) {
        auto rendering = onWorker([text = *verbatim, format = request.format] { return verbatimResult(text, format); });
        co_return co_await rendering;
    }
    if (letter) {
        auto drafting = draft(BriefEntwurf::schema(), forModel, lang);
        const QJsonObject record = co_await drafting;
        const BriefEntwurf drafted = BriefEntwurf::fromJson(record);
        auto rendering = onWorker([drafted, format = request.format, context, lang, today, source] {
            return withSourceNote(letterResult(drafted, format, context, lang, today), source, lang);
        });
        co_return co_await rendering;
    }
    auto drafting = draft(DokumentEntwurf::schema(), forModel, lang);
    const QJsonObject record = co_await drafting;
    const DokumentEntwurf drafted = DokumentEntwurf::fromJson(record);
    auto rendering = onWorker([drafted, format = request.format, source, lang] {
        return withSourceNote(documentResult(drafted, format), source, lang);
    });
    co_return co_await rendering;
}
}
