/*
 * Decides what a table column is about from its header, and whether a request names it. Headers
 * are folded and split into words, and these are compared with word lists and with the request's
 * words, from exact spelling through inflections and translations to a single typing error. The
 * lists are written in folded form, so request words have to be folded too before they are passed
 * in. Units in a header are set aside for naming, so that a request need not mention them.
 */
#include "documents/ColumnHeader.h"

#include "platform/text/TextFold.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Compared as word endings, so that compounds count: "gesamtbetrag" ends in "betrag".
const QStringList amountWords{"betrag", "umsatz", "summe", "preis", "kosten", "ausgaben", "einnahmen", "soll",
                              "haben", "amount", "price", "total", "cost", "costs", "debit", "credit",
                              "expense", "expenses", "income", "belopp", "summa", "pris", "kostnad",
                              "utgift", "utgifter", "inkomst", "debet", "kredit"};
// Beside one of these an amount word counts something else: "Total Pages", "Summe Stück".
const QStringList countWords{"pages", "seiten", "sidor", "anzahl", "count", "stuck", "stk", "menge",
                             "quantity", "qty", "antal", "items"};
const QStringList balanceEndings{"saldo", "kontostand", "balance", "balans"};
// "prufsumme" also ends in the amount word "summe"; this list is what keeps such a column from
// counting as an amount.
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

// The same column names in German, English and Swedish, folded: a request may name a
// column in another language than its file ("sum of the fees" for Gebühr, "Steuer" for Tax).
const QList<QStringList> translations{
    {"betrag", "amount", "belopp"},
    {"datum", "date", "day", "tag", "dag"},
    {"zeit", "uhrzeit", "time", "tid", "klockslag"},
    {"name", "namn"},
    {"preis", "price", "pris"},
    {"kosten", "cost", "costs", "kostnad", "kostnader"},
    {"steuer", "steuern", "mwst", "ust", "mehrwertsteuer", "umsatzsteuer", "tax", "taxes", "vat", "skatt", "moms"},
    {"gebuhr", "gebuhren", "entgelt", "fee", "fees", "charge", "charges", "avgift", "avgifter"},
    {"netto", "net", "nett"},
    {"brutto", "gross"},
    {"gewicht", "weight", "vikt"},
    {"menge", "anzahl", "stuck", "stk", "quantity", "qty", "count", "antal", "mangd"},
    {"kategorie", "category", "kategori"},
    {"typ", "type", "art", "kind"},
    {"art", "species"},
    {"ort", "stadt", "city", "place", "town", "location", "stad", "plats"},
    {"land", "country"},
    {"grosse", "size", "storlek"},
    {"wetter", "weather", "vader"},
    {"temperatur", "temperature", "temp"},
    {"beschreibung", "description", "beskrivning", "verwendungszweck", "purpose"},
    {"kunde", "customer", "client", "kund"},
    {"konto", "account"},
    {"einnahmen", "income", "revenue", "inkomst", "intakt"},
    {"ausgaben", "expense", "expenses", "spending", "utgift", "utgifter"},
    {"umsatz", "turnover", "sales", "omsattning"},
    {"produkt", "artikel", "product", "item", "article", "vara"},
    {"saldo", "balance", "kontostand"},
    {"wahrung", "currency", "valuta"},
    {"monat", "month", "manad"},
    {"jahr", "year"},
    {"empfanger", "payee", "recipient", "mottagare"},
    {"lange", "length", "langd"},
    {"hohe", "height", "hojd"},
    {"breite", "width", "bredd"},
    {"alter", "age", "alder"},
    {"niederschlag", "precipitation", "nederbord"},
    {"wind", "vind"},
    {"einwohner", "bevolkerung", "population", "befolkning", "invanare"},
    {"farbe", "colour", "color", "farg"},
    {"status", "state"},
    {"rabatt", "discount"},
    {"zins", "zinsen", "interest", "ranta"},
    {"lohn", "gehalt", "salary", "wage", "wages", "lon"},
    {"miete", "rent", "hyra"},
    {"regen", "rain", "regn"},
    {"sonne", "sonnig", "sun", "sunny", "sol", "soligt"},
    {"schnee", "snow", "sno"},
    {"nebel", "fog", "dimma"},
    {"niesel", "nieselregen", "drizzle", "duggregn"},
};

// Endings of the plural and of cases: "nettobeträge" names Betrag, "fees" names Fee.
const QStringList inflections{"", "e", "n", "s", "en", "es", "er", "na", "ne", "ar", "or"};

// A word with an inflection's ending after `stem`, alone or as a compound's last part.
bool endsWithInflected(const QString& word, const QString& stem) {
    // The empty ending covers the bare stem. "nettobetrage" ends in "betrag" and "e", so it names
    // "betrag".
    return std::any_of(inflections.begin(), inflections.end(),
                       [&](const QString& ending) { return word.endsWith(stem + ending); });
}

// One letter off: left out, added, swapped with its neighbour or replaced ("Gebür", "Betarg").
bool oneLetterOff(const QString& a, const QString& b) {
    // Words under five letters are left out, as one changed letter there easily makes another
    // word. Equal words give false, since there is no letter off.
    if (a.size() < 5 || b.size() < 5 || std::abs(a.size() - b.size()) > 1 || a == b)
        return false;
    qsizetype start = 0;
    while (start < a.size() && start < b.size() && a.at(start) == b.at(start))
        ++start;
    qsizetype endA = a.size();
    qsizetype endB = b.size();
    // What the two words share at the front and at the back is cut away, never past start, so that
    // no letter is counted twice. The rests decide.
    while (endA > start && endB > start && a.at(endA - 1) == b.at(endB - 1)) {
        --endA;
        --endB;
    }
    const qsizetype restA = endA - start;
    const qsizetype restB = endB - start;
    // "gebur" and "gebuhr" leave nothing and "h", a letter left out; one letter on each side is a
    // replaced one.
    if (restA + restB <= 1 || (restA == 1 && restB == 1))
        return true;
    // "betarg" and "betrag" leave "ar" and "ra", two neighbours swapped.
    return restA == 2 && restB == 2 && a.at(start) == b.at(start + 1) && a.at(start + 1) == b.at(start);
}

// "investitionen" names investition, "gesamtbetrag" names betrag; short words only as they stand.
bool wordNamesAsWritten(const QString& requestWord, const QString& headerWord) {
    if (requestWord == headerWord)
        return true;
    // The request's word has to contain the header's, not the other way round. The minimum of four
    // letters keeps "artikel" from naming a column "Art".
    return headerWord.size() >= 4 && (requestWord.startsWith(headerWord) || endsWithInflected(requestWord, headerWord));
}

// A word may stand in more than one row, as "art" does for a type and for a species, so the search
// goes on after a hit. The result includes the word itself and is empty only for a word in no row.
QStringList translationsOf(const QString& word) {
    QStringList found;
    for (const QStringList& names : translations) {
        if (names.contains(word))
            found += names;
    }
    return found;
}

// A header word is named as written, inflected, in a compound, in one of the other two
// languages, or with one letter off.
bool wordNames(const QString& requestWord, const QString& headerWord) {
    if (wordNamesAsWritten(requestWord, headerWord))
        return true;
    // The header's word is translated and the request's word compared with each translation,
    // inflections and compounds included: "gesamtkosten" names a column "Cost" through "kosten".
    const QStringList others = translationsOf(headerWord);
    if (std::any_of(others.begin(), others.end(),
                    [&](const QString& other) { return wordNamesAsWritten(requestWord, other); }))
        return true;
    // Typing errors are forgiven against the header's own word only, not against its translations.
    return oneLetterOff(requestWord, headerWord);
}

// A header's words without the unit it gives in brackets ("Gewicht (g)", "Preis [€]") or
// beside it ("Betrag in EUR").
QStringList subjectWordsOf(const QString& header) {
    QString subject;
    // Counts open brackets, so nested ones are skipped whole. A closing bracket without an opening
    // one is kept as text and later only separates words.
    int depth = 0;
    for (const QChar c : header) {
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (depth == 0)
            subject.append(c);
    }
    QStringList words = ColumnHeader::wordsOf(subject);
    words.removeIf([](const QString& word) { return unitWords.contains(word); });
    // A header that is nothing but a unit, such as "EUR" or "(kg)", keeps its words; otherwise no
    // request could ever name that column.
    return words.isEmpty() ? ColumnHeader::wordsOf(header) : words;
}
}

namespace ColumnHeader {
// Anything but letters and digits separates words, so "total_cost" gives "total" and "cost". Runs
// of separators make no empty words.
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
    // The last word has no separator after it and would be lost without this.
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool namesAnAmount(const QString& header) {
    const QStringList words = wordsOf(header);
    const bool amount =
        std::any_of(words.begin(), words.end(), [](const QString& word) { return endsWithAny(word, amountWords); });
    // Count words must match whole, unlike the amount words: "Total Pages" is no amount because of
    // "pages".
    const bool counted =
        std::any_of(words.begin(), words.end(), [](const QString& word) { return countWords.contains(word); });
    return amount && !counted && !isChecksum(header) && !isBalance(header);
}

bool isBalance(const QString& header) {
    // "stand" counts only as a word of its own; as an ending it would turn "Abstand" into a
    // balance.
    return anyWord(header, [](const QString& word) { return word == u"stand" || endsWithAny(word, balanceEndings); });
}

bool isChecksum(const QString& header) {
    return anyWord(header, [](const QString& word) { return endsWithAny(word, checksumEndings); });
}

// Each subject word of the header must be named somewhere in the request, even before `from`, but
// the position returned is the earliest naming at or after it. For "Betrag netto" and the words
// summe, betrag, netto this is 1 from 0, and 2 from 2. Nothing also when the header is named only
// before `from`, which must not be negative.
std::optional<qsizetype> namedAt(const QString& header, const QStringList& requestWords, qsizetype from) {
    const QStringList words = subjectWordsOf(header);
    if (words.isEmpty())
        return std::nullopt;
    std::optional<qsizetype> first;
    for (const QString& headerWord : words) {
        const auto names = [&headerWord](const QString& word) { return wordNames(word, headerWord); };
        if (std::none_of(requestWords.begin(), requestWords.end(), names))
            return std::nullopt;
        // A `from` beyond the end is cut to the size, so the search finds nothing instead of
        // starting outside the list.
        const auto found = std::find_if(requestWords.begin() + std::min(from, requestWords.size()), requestWords.end(), names);
        // The size is larger than any index, so the first hit always replaces it.
        if (found != requestWords.end())
            first = std::min(first.value_or(requestWords.size()), qsizetype(found - requestWords.begin()));
    }
    return first;
}

// Like namedAt, but one named subject word is enough: "netto" alone finds "Betrag netto". Words
// named only before `from` do not count.
std::optional<qsizetype> partlyNamedAt(const QString& header, const QStringList& requestWords, qsizetype from) {
    std::optional<qsizetype> first;
    for (const QString& headerWord : subjectWordsOf(header)) {
        const auto found = std::find_if(requestWords.begin() + std::min(from, requestWords.size()), requestWords.end(),
                                        [&headerWord](const QString& word) { return wordNames(word, headerWord); });
        if (found != requestWords.end())
            first = std::min(first.value_or(requestWords.size()), qsizetype(found - requestWords.begin()));
    }
    return first;
}

// Ranks how closely a single word names the header, the strictest test first, so that callers can
// prefer the better column. For "Betrag in EUR", "Betrag" gives 4, "Beträge" 2, "amount" 1 and
// "Datum" 0; for "Betrag netto", "netto" gives 3. The word is folded here but not split.
int namingOf(const QString& header, const QString& word) {
    const QString folded = TextFold::fold(word);
    if (folded.isEmpty())
        return 0;
    const QStringList words = subjectWordsOf(header);
    if (words == QStringList{folded} || wordsOf(header) == QStringList{folded})
        return 4;
    if (words.contains(folded))
        return 3;
    if (std::any_of(words.begin(), words.end(), [&](const QString& headerWord) { return wordNamesAsWritten(folded, headerWord); }))
        return 2;
    if (std::any_of(words.begin(), words.end(), [&](const QString& headerWord) { return wordNames(folded, headerWord); }))
        return 1;
    return 0;
}

// Only a whole entry of the translations counts: "Betrag" is a column name, "Gesamtbetrag" is not.
bool isColumnName(const QString& word) {
    return !translationsOf(TextFold::fold(word)).isEmpty();
}
}
