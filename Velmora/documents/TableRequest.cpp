#include "documents/TableRequest.h"

#include "documents/ColumnHeader.h"
#include "engine/MessageText.h"
#include "engine/RequestReading.h"
#include "platform/text/TextFold.h"

#include <QHash>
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
    return word == u"pdf" || word == u"csv" || word == u"excel" || word == u"xlsx";
}

// "als PDF", "as a CSV", "som pdf", "in Excel"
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

bool isGroupingWord(const QString& word) {
    static const QStringList markers{"pro", "je", "per", "each", "varje"};
    static const QStringList stems{"gruppier", "group", "gruppera"};
    return markers.contains(word) || startsWithAny(word, stems);
}

const QStringList filterWords{"nur", "only", "bara", "endast", "lediglich", "ausschliesslich"};

// A question how or why ("Wie sortiere ich die Tabelle?") asks for an explanation.
bool isHowQuestion(const QString& text, const QStringList& words) {
    static const QStringList openers{"wie", "how", "hur", "warum", "why", "varfor", "wozu"};
    return text.contains(u'?') && !words.isEmpty() && openers.contains(words.first());
}
}

namespace TableRequest {
bool asksOfTable(const QString& text) {
    // What the message asks, not what it hands over or quotes.
    const QString asked = RequestReading::read(text).shortRequest;
    const QStringList words = folded(wordsAsWritten(asked));
    if (words.isEmpty() || isHowQuestion(asked, words) || asksForAText(words))
        return false;
    if (anyWord(words, isSortingWord))
        return true;
    if (!anyWord(words, isTableWord))
        return false;
    return anyWord(words, isGroupingWord) || anyWord(words, [](const QString& word) { return filterWords.contains(word); })
        || asksForAFile(words);
}

std::optional<qsizetype> columnNamedBy(const QString& word, const CSVTable& table) {
    const QString key = TextFold::fold(word);
    if (key.isEmpty())
        return std::nullopt;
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

bool isDescending(const QString& lowered) {
    static const QStringList descendingStems{"absteigend", "fallend", "abnehmend", "descending", "decreasing",
                                             "fallande", "sjunkande", "minskande"};
    // The ones to come first: "größter zuerst", "die neuesten oben", "largest first", "störst först".
    static const QStringList leadStems{"grosst", "hochst", "neuest", "neust", "jungst", "teuerst", "meist", "letzt",
                                       "spatest", "largest", "biggest", "highest", "newest", "latest", "greatest",
                                       "most", "top", "recent", "storst", "hogst", "nyast", "senast", "dyrast", "mest"};
    static const QStringList firstWords{"zuerst", "oben", "vorne", "vorn", "first", "forst", "overst"};
    const QStringList words = folded(wordsAsWritten(lowered));
    if (anyWord(words, [](const QString& word) { return startsWithAny(word, descendingStems); }))
        return true;
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (!firstWords.contains(words.at(at)))
            continue;
        for (qsizetype near = std::max<qsizetype>(0, at - 2); near < std::min(words.size(), at + 4); ++near) {
            if (near != at && startsWithAny(words.at(near), leadStems))
                return true;
        }
    }
    return false;
}

std::optional<Filter> filtered(const QString& request, const CSVTable& table) {
    static const QStringList fillers{"mit", "with", "med", "die", "der", "das", "den", "dem", "des", "the", "in",
                                     "aus", "from", "fran", "fur", "for", "von", "of", "i", "pa", "zeilen", "rows",
                                     "rader", "wo", "where", "dar", "bei", "at", "eintrage", "entries", "poster",
                                     "tage", "days", "dagar", "a", "an", "ein", "eine", "einen", "en", "ett", "those",
                                     "die", "jene", "de", "som", "that", "which"};
    const QStringList written = wordsAsWritten(request);
    const QStringList words = folded(written);
    for (qsizetype at = 0; at < words.size(); ++at) {
        if (!filterWords.contains(words.at(at)))
            continue;
        qsizetype next = at + 1;
        while (next < words.size() && next <= at + 4 && fillers.contains(words.at(next)))
            ++next;
        if (next >= words.size() || isSortingWord(words.at(next)) || isFormatWord(words.at(next)))
            continue;
        const QString value = written.at(next);
        // Each distinct cell is judged once: a column repeats its categories.
        QHash<QString, int> namings;
        const auto naming = [&](const QString& cell) {
            auto found = namings.find(cell);
            if (found == namings.end())
                found = namings.insert(cell, ColumnHeader::namingOf(cell, value));
            return *found;
        };
        for (const int least : {3, 1}) {
            qsizetype bestColumn = -1;
            qsizetype bestCount = 0;
            for (qsizetype column = 0; column < table.header.size(); ++column) {
                namings.clear();
                const qsizetype count = std::count_if(table.rows.begin(), table.rows.end(), [&](const QStringList& row) {
                    return column < row.size() && naming(row.at(column)) >= least;
                });
                if (count > bestCount) {
                    bestCount = count;
                    bestColumn = column;
                }
            }
            if (bestColumn < 0)
                continue;
            namings.clear();
            CSVTable kept{table.header, {}, table.decimalSeparator};
            for (const QStringList& row : table.rows) {
                if (bestColumn < row.size() && naming(row.at(bestColumn)) >= least)
                    kept.rows.append(row);
            }
            return Filter{value, kept};
        }
    }
    return std::nullopt;
}
}
