#include "documents/ColumnHeader.h"

#include "platform/text/TextFold.h"

#include <algorithm>

namespace {
const QStringList amountWords{"betrag", "umsatz", "summe", "preis", "kosten", "ausgaben", "einnahmen", "soll",
                              "haben", "amount", "price", "total", "cost", "costs", "debit", "credit",
                              "expense", "expenses", "income", "belopp", "summa", "pris", "kostnad",
                              "utgift", "utgifter", "inkomst", "debet", "kredit"};
// Beside one of these an amount word counts something else: "Total Pages", "Summe Stück".
const QStringList countWords{"pages", "seiten", "sidor", "anzahl", "count", "stuck", "stk", "menge",
                             "quantity", "qty", "antal", "items"};
const QStringList balanceEndings{"saldo", "kontostand", "balance", "balans"};
const QStringList checksumEndings{"prufsumme", "kontrollsumme", "checksumme", "checksum", "kontrollsumma",
                                  "prufziffer"};
// Currency codes and units a header names beside its subject ("Betrag in EUR").
const QStringList unitWords{"eur", "usd", "chf", "gbp", "sek", "nok", "dkk", "kr", "in", "i"};

bool endsWithAny(const QString& word, const QStringList& endings) {
    return std::any_of(endings.begin(), endings.end(), [&word](const QString& end) { return word.endsWith(end); });
}

bool anyWord(const QString& header, const auto& test) {
    const QStringList words = ColumnHeader::wordsOf(header);
    return std::any_of(words.begin(), words.end(), test);
}

// "investitionen" names investition, "gesamtbetrag" names betrag; short words only as they stand.
bool wordNames(const QString& requestWord, const QString& headerWord) {
    if (requestWord == headerWord)
        return true;
    return headerWord.size() >= 4 && (requestWord.startsWith(headerWord) || requestWord.endsWith(headerWord));
}
}

namespace ColumnHeader {
QStringList wordsOf(const QString& text) {
    QStringList words;
    QString word;
    for (const QChar c : TextFold::fold(text)) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool namesAnAmount(const QString& header) {
    const QStringList words = wordsOf(header);
    const bool amount =
        std::any_of(words.begin(), words.end(), [](const QString& word) { return endsWithAny(word, amountWords); });
    const bool counted =
        std::any_of(words.begin(), words.end(), [](const QString& word) { return countWords.contains(word); });
    return amount && !counted && !isChecksum(header) && !isBalance(header);
}

bool isBalance(const QString& header) {
    return anyWord(header, [](const QString& word) { return word == u"stand" || endsWithAny(word, balanceEndings); });
}

bool isChecksum(const QString& header) {
    return anyWord(header, [](const QString& word) { return endsWithAny(word, checksumEndings); });
}

std::optional<qsizetype> namedAt(const QString& header, const QStringList& requestWords, qsizetype from) {
    QStringList words = wordsOf(header);
    words.removeIf([](const QString& word) { return unitWords.contains(word); });
    if (words.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> first;
    for (const QString& headerWord : words) {
        const auto names = [&headerWord](const QString& word) { return wordNames(word, headerWord); };
        if (std::none_of(requestWords.begin(), requestWords.end(), names))
            return std::nullopt;
        const auto found = std::find_if(requestWords.begin() + std::min(from, requestWords.size()), requestWords.end(), names);
        if (found != requestWords.end())
            first = std::min(first.value_or(requestWords.size()), qsizetype(found - requestWords.begin()));
    }
    return first;
}
}
