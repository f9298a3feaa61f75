#include "documents/TableRequest.h"

#include "documents/CellDate.h"
#include "documents/ColumnHeader.h"
#include "engine/ClauseReader.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "platform/text/TextFold.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {
// The words of a text as written; a mark stays with its letter.
QStringList wordsAsWritten(const QString& text) {
    return MessageText::wordsOf(text, [](char32_t c) { return MessageText::isLetter(c) || QChar::isLetterOrNumber(c); });
}

QStringList folded(const QStringList& words) {
    QStringList folds;
    for (const QString& word : words)
        folds.append(TextFold::fold(word));
    return folds;
}

bool startsWithAny(const QString& word, const QStringList& stems) {
    return std::any_of(stems.begin(), stems.end(), [&word](const QString& stem) { return word.startsWith(stem); });
}

bool anyWord(const QStringList& words, const auto& test) {
    return std::any_of(words.begin(), words.end(), test);
}

const QStringList sortingStems{"sortier", "sorter"};
const QStringList sortingWords{"sort", "sorts", "sorted", "sorting", "ordered", "ordne", "ordnen", "geordnet",
                               "ordna", "ordnad", "ordnade", "aufsteigend", "absteigend", "ascending",
                               "descending", "stigande", "fallande"};

bool isSortingWord(const QString& word) {
    return sortingWords.contains(word) || startsWithAny(word, sortingStems);
}

bool isTableWord(const QString& word) {
    static const QStringList words{"table", "tables", "csv", "datei", "file", "fil", "filen", "zeilen", "rows",
                                   "rader", "raderna", "liste", "list", "listan", "excel"};
    return word.startsWith(QStringLiteral("tabell")) || words.contains(word);
}

bool isFormatWord(const QString& word) {
    static const QStringList formats{"pdf", "csv", "excel", "xlsx", "word", "docx"};
    return formats.contains(word);
}

// "als PDF", "as a CSV", "som pdf", "in Excel", "als Word-Datei"
bool asksForAFormat(const QStringList& words) {
    static const QStringList leads{"als", "as", "som", "in", "zu", "into", "till"};
    static const QStringList articles{"a", "an", "ein", "eine", "einer", "en", "ett"};
    for (qsizetype at = 0; at + 1 < words.size(); ++at) {
        if (!leads.contains(words.at(at)))
            continue;
        const qsizetype next = at + 1 + (articles.contains(words.at(at + 1)) ? 1 : 0);
        if (next < words.size() && isFormatWord(words.at(next)))
            return true;
    }
    return false;
}

// A file of the table: a format word with the table a few words on ("PDF of the table",
// "CSV aus der Tabelle", "pdf av tabellen"), or an export or save word.
bool asksForAFile(const QStringList& words) {
    static const QStringList exportStems{"exportier", "export", "speicher", "save", "spara", "download",
                                         "herunterlad"};
    if (anyWord(words, [](const QString& word) { return startsWithAny(word, exportStems); }) || asksForAFormat(words))
        return true;
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (!isFormatWord(words.at(at)))
            continue;
        for (qsizetype next = at + 1; next < std::min(words.size(), at + 5); ++next) {
            if (isTableWord(words.at(next)))
                return true;
        }
    }
    return false;
}

// Words of a text about the table rather than the table itself: a summary, a report, a letter.
bool asksForAText(const QStringList& words) {
    static const QStringList stems{"zusammenfass", "summary", "summari", "sammanfatt", "bericht", "report",
                                   "rapport", "analys", "auswert", "brief", "letter", "brev", "erklar", "explain",
                                   "forklar", "beschreib", "describe", "beskriv"};
    // "Fasse die Tabelle zusammen"
    const bool summed = words.contains(QStringLiteral("zusammen"))
        && anyWord(words, [](const QString& word) { return word.startsWith(QStringLiteral("fass")); });
    return summed || anyWord(words, [](const QString& word) { return startsWithAny(word, stems); });
}

// Words between spaces, folded: "total_bill" or "Total.Amount" names a column, not a total.
QStringList wordsBetweenSpaces(const QString& text) {
    QStringList words;
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && word.back().isPunct())
            word.chop(1);
        while (!word.isEmpty() && word.front().isPunct())
            word.remove(0, 1);
        words.append(TextFold::fold(word));
    }
    return words;
}

const QStringList perMarkers{"pro", "je", "per", "each", "varje", "nach", "by", "efter"};

bool isGroupingWord(const QString& word) {
    static const QStringList markers{"pro", "je", "per", "each", "varje"};
    static const QStringList stems{"gruppier", "group", "gruppera"};
    return markers.contains(word) || startsWithAny(word, stems);
}

const QStringList filterWords{"nur", "only", "bara", "endast", "lediglich", "ausschliesslich"};
const QStringList exclusionWords{"ohne", "ausser", "ausgenommen", "except", "excluding", "without", "utom",
                                 "forutom", "utan"};
// "where day is Sat", "wo Tag Sa ist", "där dag är lör"
const QStringList whereWords{"where", "wo", "dar", "whose", "deren", "dessen"};
const QStringList isWords{"is", "ist", "ar", "equals", "gleich", "lika", "med", "=", "are", "sind"};

// A question how or why ("Wie sortiere ich die Tabelle?") asks for an explanation.
bool isHowQuestion(const QString& text, const QStringList& words) {
    static const QStringList openers{"wie", "how", "hur", "warum", "why", "varfor", "wozu"};
    return text.contains(u'?') && !words.isEmpty() && openers.contains(words.first());
}

// A statement with a verb of being or having: "Hab die Tabelle schon sortiert", "The table
// is sorted", "Jag har sorterat den". A request without a verb ("Summe pro Kategorie", "Nur
// Februar") is a statement too, but says what to make.
bool saysWhatIs(const ClauseReader::Clause& clause) {
    static const QStringList auxiliaries{"hab", "habe", "haben", "hat", "hatte", "hatten", "ist", "sind", "war",
                                         "waren", "wurde", "wurden", "have", "has", "had", "ve", "is", "are", "was",
                                         "were", "har", "hade", "ar", "var", "blev"};
    const QStringList words = folded(wordsAsWritten(clause.text));
    return clause.mood == ClauseReader::Mood::statement
        && anyWord(words, [](const QString& word) { return auxiliaries.contains(word); });
}

// "Kan du sortera tabellen efter datum?", "Kannst du sie nach Datum sortieren?", "Can you
// sort it by date?": a question that asks the assistant to sort, not whether it is sorted.
bool asksPolitely(const QString& text) {
    static const QList<QStringList> openers{{"kannst", "du"}, {"konntest", "du"}, {"wurdest", "du"}, {"can", "you"},
                                            {"could", "you"}, {"would", "you"}, {"will", "you"}, {"kan", "du"},
                                            {"kunde", "du"}, {"skulle", "du"}, {"vill", "du"}};
    static const QStringList askingWhether{"ob", "whether", "if", "om", "wie", "how", "hur", "warum", "why", "varfor"};
    const QStringList words = folded(wordsAsWritten(text));
    return std::any_of(openers.begin(), openers.end(), [&words](const QStringList& opener) { return words.mid(0, 2) == opener; })
        && anyWord(words, isSortingWord)
        && !anyWord(words, [](const QString& word) { return askingWhether.contains(word); });
}

// A question about the table ("Ist die Tabelle nach Datum sortiert?", "Är tabellen
// sorterad?"), what the user did ("Hab die Tabelle schon sortiert, danke!") or a refusal asks
// nothing of it; a polite request ("Kannst du die Tabelle sortieren?") does.
bool asksNothingOfIt(const QString& text) {
    // "Kannst du mir sagen, ob sie sortiert ist?"
    static const QStringList whether{"ob", "whether"};
    if (anyWord(folded(wordsAsWritten(text)), [](const QString& word) { return whether.contains(word); }))
        return true;
    if (asksPolitely(text))
        return false;
    const ClauseReader::MessageReading reading = ClauseReader::read(text);
    if (reading.clauses.isEmpty() || reading.asksToAct())
        return false;
    return std::any_of(reading.clauses.begin(), reading.clauses.end(), [](const ClauseReader::Clause& clause) {
        return clause.mood == ClauseReader::Mood::question || clause.negated || saysWhatIs(clause);
    });
}

// The word stands for the stem with an ending of the plural or a case at most:
// "größten" for größt, never "Höchsttemperatur" for höchst.
bool isFormOf(const QString& word, const QStringList& stems) {
    static const QStringList endings{"", "e", "en", "er", "es", "em", "n", "s", "a"};
    return std::any_of(stems.begin(), stems.end(), [&word](const QString& stem) {
        return word.startsWith(stem) && endings.contains(word.mid(stem.size()));
    });
}

// The words hold the run, one after another.
bool holdsRun(const QStringList& words, const QStringList& run) {
    for (qsizetype at = 0; at + run.size() <= words.size(); ++at) {
        if (words.mid(at, run.size()) == run)
            return true;
    }
    return false;
}

// The cells of a column read as dates, or nothing for a column that holds mostly no dates.
std::optional<QList<std::optional<QDate>>> datesOf(const CSVTable& table, qsizetype column) {
    const CellDate::SlashOrder order = CellDate::slashOrderOf(table.rows, column, CellDate::SlashOrder::dayFirst);
    QList<std::optional<QDate>> dates;
    qsizetype read = 0;
    qsizetype filled = 0;
    for (const QStringList& row : table.rows) {
        const QString cell = row.value(column);
        const std::optional<qint64> key = cell.isEmpty() ? std::nullopt : CellDate::dateKey(cell, order);
        filled += !cell.isEmpty();
        read += key.has_value();
        dates.append(key ? std::optional<QDate>(QDate::fromJulianDay(*key / (24 * 60 * 60))) : std::nullopt);
    }
    if (read == 0 || read * 10 < filled * 8)
        return std::nullopt;
    return dates;
}

// January is 1: the month's name in German, English or Swedish, folded.
std::optional<int> monthNamed(const QString& word) {
    static const QList<QStringList> months{
        {"januar", "january", "januari", "janner"}, {"februar", "february", "februari"}, {"marz", "march", "mars"},
        {"april"}, {"mai", "may", "maj"}, {"juni", "june"}, {"juli", "july"}, {"august", "augusti"},
        {"september"}, {"oktober", "october"}, {"november"}, {"dezember", "december"}};
    for (qsizetype month = 0; month < months.size(); ++month) {
        if (months.at(month).contains(word))
            return int(month + 1);
    }
    return std::nullopt;
}

// A weekday's names in German, English and Swedish as their locales write them, folded and
// without a closing point; Monday is 1.
QStringList weekdayNames(int day, QLocale::FormatType format) {
    QStringList names;
    for (const QLocale::Language language : {QLocale::German, QLocale::English, QLocale::Swedish}) {
        QString name = TextFold::fold(QLocale(language).dayName(day, format));
        if (name.endsWith(u'.'))
            name.chop(1);
        names.append(name);
    }
    return names;
}

// The weekday a word names in full, also in the plural: "Sonntag", "Sundays", "söndagar".
std::optional<int> weekdayNamed(const QString& word) {
    const QString key = TextFold::fold(word);
    for (int day = 1; day <= 7; ++day) {
        for (const QString& name : weekdayNames(day, QLocale::LongFormat)) {
            if (key.startsWith(name) && key.size() - name.size() <= 2)
                return day;
        }
    }
    return std::nullopt;
}

// A cell names the weekday by its name or the beginning of it: "So", "Sun", "Thur", "lör".
bool cellNamesWeekday(const QString& cell, int day) {
    QString key = TextFold::fold(cell.trimmed());
    if (key.endsWith(u'.'))
        key.chop(1);
    const QStringList names = weekdayNames(day, QLocale::LongFormat);
    return key.size() >= 2 && std::any_of(names.begin(), names.end(), [&key](const QString& name) { return name.startsWith(key); });
}

// The rows of a table, each kept or not.
CSVTable keptRows(const CSVTable& table, const auto& keeps) {
    CSVTable kept{table.header, {}, table.decimalSeparator};
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        if (keeps(row))
            kept.rows.append(table.rows.at(row));
    }
    return kept;
}

// The rows dated in the month, in the first column of dates; nothing without one.
std::optional<CSVTable> rowsOfMonth(const CSVTable& table, int month) {
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        if (const auto dates = datesOf(table, column)) {
            return keptRows(table, [&](qsizetype row) {
                return dates->at(row).has_value() && dates->at(row)->month() == month;
            });
        }
    }
    return std::nullopt;
}

// The rows whose cell names the weekday, in the column that names weekdays most often.
std::optional<CSVTable> rowsOfWeekday(const CSVTable& table, int day) {
    qsizetype best = -1;
    qsizetype bestCount = 0;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        const qsizetype count = std::count_if(table.rows.begin(), table.rows.end(), [column](const QStringList& row) {
            const QString cell = row.value(column);
            for (int day = 1; day <= 7; ++day) {
                if (cellNamesWeekday(cell, day))
                    return true;
            }
            return false;
        });
        if (count > bestCount) {
            best = column;
            bestCount = count;
        }
    }
    if (best < 0)
        return std::nullopt;
    return keptRows(table, [&](qsizetype row) { return cellNamesWeekday(table.rows.at(row).value(best), day); });
}

bool saysYes(const QString& cell) {
    static const QStringList yes{"ja", "yes", "true", "wahr", "sant", "1", "x", "y", "j"};
    return yes.contains(TextFold::fold(cell));
}

bool saysNo(const QString& cell) {
    static const QStringList no{"nein", "no", "false", "falsch", "falskt", "nej", "0", "n", "-", ""};
    return no.contains(TextFold::fold(cell));
}

// The rows that say yes in a yes-or-no column the value names: "Only smokers" of a column
// smoker, "nur die Raucher" of Raucher.
std::optional<CSVTable> rowsSayingYes(const CSVTable& table, const QString& value) {
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        if (ColumnHeader::namingOf(table.header.at(column), value) < 2)
            continue;
        const bool yesOrNo = std::all_of(table.rows.begin(), table.rows.end(), [column](const QStringList& row) {
            return saysYes(row.value(column)) || saysNo(row.value(column));
        });
        if (yesOrNo)
            return keptRows(table, [&](qsizetype row) { return saysYes(table.rows.at(row).value(column)); });
    }
    return std::nullopt;
}

// The column that holds the value most often, judged by how well a cell names it (the
// whole cell first, then a word of it): nothing when no cell holds it.
std::optional<qsizetype> columnHolding(const CSVTable& table, const QString& value, int least,
                                       std::optional<qsizetype> only) {
    // Each distinct cell is judged once: a column repeats its categories.
    QHash<QString, int> namings;
    qsizetype bestColumn = -1;
    qsizetype bestCount = 0;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        if (only && column != *only)
            continue;
        namings.clear();
        const qsizetype count = std::count_if(table.rows.begin(), table.rows.end(), [&](const QStringList& row) {
            if (column >= row.size())
                return false;
            auto found = namings.find(row.at(column));
            if (found == namings.end())
                found = namings.insert(row.at(column), ColumnHeader::namingOf(row.at(column), value));
            return *found >= least;
        });
        if (count > bestCount) {
            bestCount = count;
            bestColumn = column;
        }
    }
    return bestColumn < 0 ? std::nullopt : std::optional<qsizetype>(bestColumn);
}

// The rows whose cell names the value, in the column given or the one that holds it most.
std::optional<CSVTable> rowsHolding(const CSVTable& table, const QString& value, std::optional<qsizetype> only) {
    for (const int least : {3, 1}) {
        const std::optional<qsizetype> column = columnHolding(table, value, least, only);
        if (!column)
            continue;
        return keptRows(table, [&](qsizetype row) {
            return *column < table.rows.at(row).size() && ColumnHeader::namingOf(table.rows.at(row).at(*column), value) >= least;
        });
    }
    return std::nullopt;
}

// The rows the value names: of a month, of a yes-or-no column, or holding it in a cell.
std::optional<CSVTable> rowsNamed(const CSVTable& table, const QString& value, std::optional<qsizetype> column) {
    if (!column) {
        if (const std::optional<int> month = monthNamed(TextFold::fold(value))) {
            if (std::optional<CSVTable> dated = rowsOfMonth(table, *month))
                return dated;
        }
    }
    if (std::optional<CSVTable> holding = rowsHolding(table, value, column))
        return holding;
    if (column)
        return std::nullopt;
    // "Nur Sonntag" of a column that writes "So"
    if (const std::optional<int> day = weekdayNamed(value)) {
        if (std::optional<CSVTable> weekday = rowsOfWeekday(table, *day); weekday && !weekday->rows.isEmpty())
            return weekday;
    }
    return rowsSayingYes(table, value);
}

// The rows not in `left`, in table order; rows are compared by position, as both keep it.
CSVTable rowsBesides(const CSVTable& table, const CSVTable& left) {
    QList<QStringList> out = left.rows;
    return keptRows(table, [&](qsizetype row) {
        const qsizetype at = out.indexOf(table.rows.at(row));
        if (at < 0)
            return true;
        out.removeAt(at);
        return false;
    });
}

// Words that stand between a filter word and the value it names.
const QStringList filterFillers{"mit", "with", "med", "die", "der", "das", "den", "dem", "des", "the", "in", "im",
                                "aus", "from", "fran", "fur", "for", "von", "of", "i", "pa", "zeilen", "rows",
                                "rader", "raderna", "bei", "at", "eintrage", "entries", "poster",
                                "tage", "days", "dagar", "a", "an", "ein", "eine", "einen", "en", "ett", "those",
                                "jene", "de", "som", "that", "which", "alle", "all", "allt", "alles", "everything",
                                "show", "zeig", "zeige", "visa", "me", "mir", "mig", "bitte", "please", "tack",
                                "mal", "doch", "nach", "by", "efter", "on", "auf"};
// After a filter word these say what to do, not which rows: "only sort it", "nur als PDF".
bool namesNoRows(const QString& word) {
    static const QStringList words{"spalte", "spalten", "column", "columns", "kolumn", "kolumner", "kolumnen", "kurz",
                                   "briefly", "kort", "pro", "per", "je", "as", "als", "som", "it", "es", "den", "det",
                                   "eine", "einmal", "once", "noch", "still", "fragen", "ask", "wissen", "know"};
    return isSortingWord(word) || isFormatWord(word) || isTableWord(word) || words.contains(word);
}

struct Named {
    QString value;
    bool excludes = false;
    std::optional<qsizetype> column;  // the column a "where" names
};

// "where day is Sat", "wo Tag Sa ist": the column the phrase names and the value after it.
std::optional<Named> wherePhrase(const QStringList& written, const QStringList& words, const CSVTable& table) {
    for (qsizetype at = 0; at + 1 < words.size(); ++at) {
        if (!whereWords.contains(words.at(at)))
            continue;
        const QString rest = QStringList(written.mid(at + 1)).join(u' ');
        const std::optional<qsizetype> whole = TableRequest::columnWrittenOut(rest, table);
        const std::optional<qsizetype> column = whole ? whole : TableRequest::columnNamedBy(written.at(at + 1), table);
        if (!column)
            continue;
        qsizetype next = at + 1 + (whole ? ColumnHeader::wordsOf(table.header.at(*column)).size() : 1);
        while (next < words.size() && isWords.contains(words.at(next)))
            ++next;
        if (next < words.size())
            return Named{written.at(next), false, column};
    }
    return std::nullopt;
}

// What a filter phrase of the request names: "nur X", "ohne X", "filter by X", "where C is X".
std::optional<Named> filterPhrase(const QStringList& written, const QStringList& words, const CSVTable& table) {
    if (std::optional<Named> where = wherePhrase(written, words, table))
        return where;
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString& word = words.at(at);
        const bool excludes = exclusionWords.contains(word);
        const bool filters = filterWords.contains(word) || word.startsWith(QStringLiteral("filter"));
        if (!filters && !excludes)
            continue;
        qsizetype next = at + 1;
        while (next < words.size() && next <= at + 5 && (filterFillers.contains(words.at(next)) || isTableWord(words.at(next))))
            ++next;
        if (next >= words.size() || namesNoRows(words.at(next)))
            continue;
        return Named{written.at(next), excludes, std::nullopt};
    }
    return std::nullopt;
}
}

namespace TableRequest {
bool asksOfTable(const QString& text) {
    // What the message asks, not what it hands over or quotes.
    const QString asked = RequestReading::read(text).shortRequest;
    const QStringList words = folded(wordsAsWritten(asked));
    if (words.isEmpty() || isHowQuestion(asked, words) || asksForAText(words) || asksNothingOfIt(text))
        return false;
    if (anyWord(words, isSortingWord))
        return true;
    if (!anyWord(words, isTableWord))
        return false;
    return anyWord(words, isGroupingWord) || anyWord(words, [](const QString& word) { return filterWords.contains(word); })
        || asksForAFile(words);
}

bool asksOfTable(const QString& text, const CSVTable& table) {
    if (asksOfTable(text))
        return true;
    const QString asked = RequestReading::read(text).shortRequest;
    const QStringList words = folded(wordsAsWritten(asked));
    if (words.isEmpty() || isHowQuestion(asked, words) || asksForAText(words) || asksNothingOfIt(text))
        return false;
    if (const std::optional<Filter> filter = filtered(asked, table); filter && filter->found)
        return true;
    if (!asksForTotals(asked) || !anyWord(words, [](const QString& word) { return perMarkers.contains(word); }))
        return false;
    return std::any_of(table.header.begin(), table.header.end(),
                       [&words](const QString& header) { return ColumnHeader::partlyNamedAt(header, words).has_value(); });
}

bool asksForTotals(const QString& text) {
    static const QStringList totals{"summe", "summen", "sum", "sums", "total", "totals", "summa", "summan", "summor",
                                    "summera", "insgesamt", "anzahl", "count", "counts", "antal"};
    static const QStringList stems{"gesamt", "gruppier", "group", "gruppera", "totalt"};
    const QStringList words = wordsBetweenSpaces(text);
    return asksForAverage(text)
        || anyWord(words, [](const QString& word) { return totals.contains(word) || startsWithAny(word, stems); });
}

bool asksForAverage(const QString& text) {
    static const QStringList averages{"average", "averages", "mean", "means", "medel", "medelvarde", "medelvarden",
                                      "schnitt", "avg"};
    static const QStringList stems{"durchschnitt", "mittelwert", "genomsnitt"};
    static const QStringList sums{"summe", "summen", "sum", "sums", "total", "totals", "summa", "summan", "summor"};
    const QStringList words = wordsBetweenSpaces(text);
    return anyWord(words, [](const QString& word) { return averages.contains(word) || startsWithAny(word, stems); })
        && !anyWord(words, [](const QString& word) { return sums.contains(word); });
}

bool asksForCount(const QString& text) {
    static const QStringList counts{"anzahl", "count", "counts", "antal", "number"};
    static const QStringList sums{"summe", "summen", "sum", "sums", "total", "totals", "summa", "summan", "summor"};
    const QStringList words = wordsBetweenSpaces(text);
    return anyWord(words, [](const QString& word) { return counts.contains(word); }) && !asksForAverage(text)
        && !anyWord(words, [](const QString& word) { return sums.contains(word); });
}

bool asksToSort(const QString& text) {
    return anyWord(folded(wordsAsWritten(text)), isSortingWord);
}

bool asksForWord(const QString& text) {
    const QStringList words = folded(wordsAsWritten(RequestReading::read(text).shortRequest));
    return words.contains(QStringLiteral("word")) || words.contains(QStringLiteral("docx"));
}

std::optional<qsizetype> columnNamedBy(const QString& word, const CSVTable& table) {
    const QString key = TextFold::fold(word);
    if (key.isEmpty())
        return std::nullopt;
    // Words joined into one ("eol-extended", "total_bill") are one name: a header that
    // holds only a part of it is another column.
    if (const QStringList joined = ColumnHeader::wordsOf(word); joined.size() > 1) {
        for (qsizetype column = 0; column < table.header.size(); ++column) {
            if (holdsRun(ColumnHeader::wordsOf(table.header.at(column)), joined))
                return column;
        }
        return std::nullopt;
    }
    int best = 0;
    std::optional<qsizetype> found;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        const int naming = ColumnHeader::namingOf(table.header.at(column), word);
        if (naming > best) {
            best = naming;
            found = column;
        }
    }
    if (found || key.size() < 4)
        return found;
    // Cut short as people type: "nach Kateg" for Kategorie.
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        const QStringList headerWords = ColumnHeader::wordsOf(table.header.at(column));
        if (anyWord(headerWords, [&key](const QString& headerWord) { return headerWord.startsWith(key); }))
            return column;
    }
    return std::nullopt;
}

std::optional<qsizetype> columnWrittenOut(const QString& text, const CSVTable& table) {
    // The words of the text, and after which of them a word written apart begins: a name
    // ends there, "eol" is no name written out in "eol-extended".
    QStringList words;
    QSet<qsizetype> ends;
    for (const QString& written : text.split(QRegularExpression(QStringLiteral("\\s")), Qt::SkipEmptyParts)) {
        words.append(ColumnHeader::wordsOf(written));
        ends.insert(words.size());
    }
    std::optional<qsizetype> found;
    qsizetype longest = 0;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        const QStringList name = ColumnHeader::wordsOf(table.header.at(column));
        if (!name.isEmpty() && name.size() > longest && ends.contains(name.size()) && words.mid(0, name.size()) == name) {
            longest = name.size();
            found = column;
        }
    }
    return found;
}

bool isDescending(const QString& lowered) {
    static const QStringList descendingStems{"absteigend", "fallend", "abnehmend", "descending", "decreasing",
                                             "fallande", "sjunkande", "minskande", "umgekehrt", "reverse", "reversed",
                                             "omvand", "ruckwart"};
    // The ends of a scale: "vom größten zum kleinsten", "high to low", "störst till minst".
    static const QStringList highStems{"grosst", "hochst", "neuest", "neust", "jungst", "teuerst", "meist", "schwerst",
                                       "langst", "spatest", "letzt", "largest", "biggest", "highest", "newest",
                                       "latest", "greatest", "most", "heaviest", "longest", "top", "recent", "storst",
                                       "hogst", "nyast", "senast", "dyrast", "mest", "tyngst", "high", "higher",
                                       "hoch", "hoher", "gross", "grosser", "big", "large", "stor", "storre", "hog",
                                       "hogre", "max", "maximum"};
    static const QStringList lowStems{"kleinst", "niedrigst", "wenigst", "altest", "fruhest", "billigst", "leichtest",
                                      "kurzest", "smallest", "lowest", "least", "oldest", "earliest", "cheapest",
                                      "lightest", "shortest", "minst", "lagst", "aldst", "tidigast", "billigast",
                                      "lattast", "kortast", "low", "lower", "niedrig", "niedriger", "klein",
                                      "kleiner", "small", "smaller", "lag", "lagre", "liten", "mindre", "min",
                                      "minimum"};
    static const QStringList firstWords{"zuerst", "oben", "vorne", "vorn", "first", "forst", "overst"};
    static const QStringList toWords{"bis", "to", "till", "zu", "zum", "-", "nach"};
    const QStringList words = folded(wordsAsWritten(lowered));
    if (anyWord(words, [](const QString& word) { return startsWithAny(word, descendingStems); }))
        return true;
    qsizetype high = -1;
    qsizetype low = -1;
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString& word = words.at(at);
        if (high < 0 && isFormOf(word, highStems))
            high = at;
        if (low < 0 && isFormOf(word, lowStems))
            low = at;
        // "von Z bis A", "Z to A", "Ö till A"
        if ((word == u"z" || word == u"o") && at + 2 < words.size() && toWords.contains(words.at(at + 1))
            && words.at(at + 2) == u"a")
            return true;
        if (!firstWords.contains(word))
            continue;
        for (qsizetype near = std::max<qsizetype>(0, at - 3); near < std::min(words.size(), at + 4); ++near) {
            if (near != at && isFormOf(words.at(near), highStems))
                return true;
            if (near != at && isFormOf(words.at(near), lowStems))
                return false;
        }
    }
    return high >= 0 && low > high;
}

std::optional<Filter> filtered(const QString& request, const CSVTable& table) {
    const QStringList written = wordsAsWritten(request);
    const std::optional<Named> named = filterPhrase(written, folded(written), table);
    if (!named)
        return std::nullopt;
    const std::optional<CSVTable> rows = rowsNamed(table, named->value, named->column);
    if (!rows)
        return Filter{named->value, CSVTable{table.header, {}, table.decimalSeparator}, named->excludes, false};
    return Filter{named->value, named->excludes ? rowsBesides(table, *rows) : *rows, named->excludes, true};
}
}
