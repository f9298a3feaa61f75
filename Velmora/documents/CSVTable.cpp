#include "documents/CSVTable.h"

#include "documents/CellNumber.h"
#include "documents/ColumnNumbers.h"
#include "documents/GermanNumbers.h"
#include "documents/RowSlices.h"
#include "platform/text/Spaces.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {
const QString bullet = QStringLiteral("\u2022 ");

QChar delimiterOf(QStringView firstLine) {
    QChar choice = u';';
    qsizetype best = firstLine.count(u';');
    for (const QChar candidate : {QChar(u'\t'), QChar(u',')}) {
        const qsizetype count = firstLine.count(candidate);
        if (count > best) {
            choice = candidate;
            best = count;
        }
    }
    return choice;
}

QStringView trimmedView(QStringView text) {
    while (!text.isEmpty() && Spaces::isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && Spaces::isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

qsizetype lineEnd(QStringView text, qsizetype from) {
    for (qsizetype index = from; index < text.size(); ++index) {
        if (text.at(index) == u'\n' || text.at(index) == u'\r')
            return index;
    }
    return text.size();
}

// The quote that closes a quoted part opened before `from`; a doubled quote stays inside.
qsizetype closingQuote(QStringView text, qsizetype from) {
    for (qsizetype index = from; index < text.size(); ++index) {
        if (text.at(index) != u'"')
            continue;
        if (index + 1 < text.size() && text.at(index + 1) == u'"')
            ++index;
        else
            return index;
    }
    return -1;
}

// Where the record that starts at `start` ends: at a line break outside quotes. Only a
// quote at a cell's start opens a part that may hold line breaks, so a stray quote inside
// a cell (12" Zoll) keeps to its line; a quote never closed leaves the record its line.
qsizetype recordEnd(QStringView text, qsizetype start, QChar delimiter) {
    bool cellStart = true;
    for (qsizetype index = start; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c == u'\n' || c == u'\r')
            return index;
        if (c == delimiter) {
            cellStart = true;
        } else if (cellStart && c == u'"') {
            const qsizetype closing = closingQuote(text, index + 1);
            if (closing < 0)
                return lineEnd(text, index);
            index = closing;
            cellStart = false;
        } else if (cellStart && !Spaces::isSpaceOrTab(c)) {
            cellStart = false;
        }
    }
    return text.size();
}

// The records that hold more than spaces; "\r\n", "\r" and "\n" all end one. Views into
// the text, so a large file is not held twice.
QList<QStringView> nonBlankRecords(QStringView text, QChar delimiter) {
    QList<QStringView> records;
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype end = recordEnd(text, start, delimiter);
        const QStringView record = text.sliced(start, end - start);
        if (!trimmedView(record).isEmpty())
            records.append(record);
        start = end + (end + 1 < text.size() && text.at(end) == u'\r' && text.at(end + 1) == u'\n' ? 2 : 1);
    }
    return records;
}

QStringView firstNonBlankLine(QStringView text) {
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = lineEnd(text, start);
        const QStringView line = text.sliced(start, end - start);
        if (!trimmedView(line).isEmpty())
            return line;
        start = end + 1;
    }
    return {};
}

// Short cells repeat (digits, flags, categories, dates): one shared string for each keeps
// a table of millions of small cells to the size of its lists. Bounded, so a table of
// unique values does not also fill the pool.
class CellPool {
public:
    QString cell(QStringView text) {
        text = trimmedView(text);
        if (text.size() <= maxTinyLength) {
            const quint64 key = tinyKey(text);
            if (const auto found = m_tinyCells.constFind(key); found != m_tinyCells.constEnd())
                return *found;
            return remembered(m_tinyCells, key, text.toString());
        }
        if (text.size() > maxPooledLength)
            return text.toString();
        // By the text's hash, so that a cell seen before costs no copy; a cell whose hash
        // another one holds is not pooled.
        const size_t key = qHash(text);
        const auto found = m_cells.constFind(key);
        if (found != m_cells.constEnd() && *found == text)
            return *found;
        const QString cell = text.toString();
        return found == m_cells.constEnd() ? remembered(m_cells, key, cell) : cell;
    }

private:
    // Up to three UTF-16 units and the length in one number: found without allocating.
    static quint64 tinyKey(QStringView text) {
        quint64 key = quint64(text.size());
        for (qsizetype index = 0; index < text.size(); ++index)
            key |= quint64(text.at(index).unicode()) << (16 * (index + 1));
        return key;
    }

    template <typename Key>
    static QString remembered(QHash<Key, QString>& pool, const Key& key, const QString& cell) {
        if (pool.size() < maxPooledCells)
            pool.insert(key, cell);
        return cell;
    }

    static constexpr qsizetype maxTinyLength = 3;
    static constexpr qsizetype maxPooledLength = 24;
    static constexpr qsizetype maxPooledCells = 1 << 16;
    QHash<quint64, QString> m_tinyCells;
    QHash<size_t, QString> m_cells;
};

// A quote that opens a cell, closed later in the record, quotes it: that part may hold the
// delimiter, line breaks and doubled quotes. Any other quote (27" Monitor, one never closed)
// is text, as spreadsheets and Python's csv read it.
QStringList splitQuoted(QStringView line, QChar delimiter, CellPool& pool) {
    QStringList cells;
    QString cell;
    bool cellStart = true;
    bool quoted = false;
    qsizetype unclosedFrom = line.size();
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line.at(index);
        if (quoted && c == u'"') {
            if (index + 1 < line.size() && line.at(index + 1) == u'"') {
                cell.append(u'"');
                ++index;
            } else {
                quoted = false;
            }
        } else if (cellStart && c == u'"' && index < unclosedFrom && closingQuote(line, index + 1) >= 0) {
            quoted = true;
            cellStart = false;
        } else if (c == delimiter && !quoted) {
            cells.append(pool.cell(cell));
            cell.clear();
            cellStart = true;
        } else if (c == u'\r') {
            cell.append(u'\n');
            if (index + 1 < line.size() && line.at(index + 1) == u'\n')
                ++index;
        } else {
            // A search for a closing quote that failed fails for every later quote too.
            if (cellStart && c == u'"')
                unclosedFrom = std::min(unclosedFrom, index);
            cellStart = cellStart && Spaces::isSpaceOrTab(c);
            cell.append(c);
        }
    }
    cells.append(pool.cell(cell));
    cells.squeeze();
    return cells;
}

// `expected` cells, as many as the header has, are room enough for most lines.
QStringList split(QStringView line, QChar delimiter, CellPool& pool, qsizetype expected) {
    QStringList cells;
    cells.reserve(expected);
    qsizetype start = 0;
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line.at(index);
        if (c == u'"')
            return splitQuoted(line, delimiter, pool);
        if (c == delimiter) {
            cells.append(pool.cell(line.sliced(start, index - start)));
            start = index + 1;
        }
    }
    cells.append(pool.cell(line.sliced(start)));
    if (cells.capacity() > cells.size())
        cells.squeeze();
    return cells;
}

// The cells of every record after the first, in order; each slice of a large file with a
// pool of its own, written straight to its place in the one list of rows.
QList<QStringList> splitRows(const QList<QStringView>& records, QChar delimiter, qsizetype expected) {
    QList<QStringList> rows(records.size() - 1);
    QStringList* row = rows.data();
    RowSlices::run(rows.size(), [&](qsizetype, qsizetype from, qsizetype to) {
        CellPool pool;
        for (qsizetype index = from; index < to; ++index)
            row[index] = split(records.at(index + 1), delimiter, pool, expected);
    });
    return rows;
}

// Distinct values by how often they occur, most frequent first, ties in order of appearance.
QList<std::pair<QString, int>> countsOf(const QStringList& values) {
    QList<std::pair<QString, int>> counts;
    QHash<QString, qsizetype> position;
    for (const QString& value : values) {
        const auto found = position.constFind(value);
        if (found == position.constEnd()) {
            position.insert(value, counts.size());
            counts.append({value, 1});
        } else {
            ++counts[*found].second;
        }
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return counts;
}

QString textProfile(const QStringList& values, qsizetype rowCount) {
    const QList<std::pair<QString, int>> counts = countsOf(values);
    const qsizetype distinct = counts.size();
    const bool varied = rowCount < 24 ? distinct > 8 : distinct > rowCount / 3;
    if (varied)
        return QStringLiteral("Texte, z. B. ") + values.mid(0, 4).join(QStringLiteral(", "));
    QStringList listed;
    for (const auto& [value, count] : counts)
        listed.append(QStringLiteral("%1 (%2\u00D7)").arg(value, QString::number(count)));
    return listed.join(QStringLiteral(", "));
}

// Shares of a preview's budget the profile and the header line may take, so that the
// preview stays bounded whatever the table's width; never less than a narrow table needs.
constexpr qsizetype profileShare = 2;
constexpr qsizetype headerShare = 4;
constexpr qsizetype minimumRoom = 400;
// Beyond this many UTF-16 units a row cannot be within the budget in graphemes.
constexpr qsizetype maxUnitsPerGrapheme = 8;

qsizetype roomOf(qsizetype maxChars, qsizetype share) {
    return std::max(maxChars / share, minimumRoom);
}

struct Joined {
    QString text;
    qsizetype shown = 0;
};

// The cells joined by `separator` as far as they fit into `room` UTF-16 units.
Joined joinedWithin(const QStringList& cells, const QString& separator, qsizetype room) {
    Joined joined;
    for (const QString& cell : cells) {
        const qsizetype added = (joined.shown > 0 ? separator.size() : 0) + cell.size();
        if (joined.text.size() + added > room)
            break;
        if (joined.shown > 0)
            joined.text += separator;
        joined.text += cell;
        ++joined.shown;
    }
    return joined;
}

QString moreColumnsNote(qsizetype left) {
    return left > 0 ? QStringLiteral(" \u2026 (%1 weitere Spalten)").arg(left) : QString();
}

bool mostly(qsizetype part, qsizetype whole) {
    return 10 * part >= 8 * whole;
}

struct Group {
    QString key;
    int count = 0;
    int numbers = 0;  // of the cells that hold one
    double sum = 0;

    std::optional<double> of(CSVTable::Measure measure) const {
        if (measure == CSVTable::Measure::sum)
            return sum;
        return numbers > 0 ? std::optional<double>(sum / numbers) : std::nullopt;
    }
};

QList<Group> groupsOf(const QList<QStringList>& rows, qsizetype by, qsizetype sum, const ColumnNumbers& amounts,
                      CSVTable::Measure measure) {
    QList<Group> groups;
    QHash<QString, qsizetype> position;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QStringList& row = rows.at(index);
        if (row.size() <= std::max(by, sum))
            continue;
        const QString& key = row.at(by);
        auto found = position.constFind(key);
        if (found == position.constEnd()) {
            found = position.insert(key, groups.size());
            groups.append({key});
        }
        Group& group = groups[*found];
        const std::optional<double> amount = amounts.at(index);
        group.sum += amount.value_or(0);
        group.numbers += amount.has_value();
        ++group.count;
    }
    std::stable_sort(groups.begin(), groups.end(), [measure](const Group& a, const Group& b) {
        return a.of(measure).value_or(-std::numeric_limits<double>::infinity())
            > b.of(measure).value_or(-std::numeric_limits<double>::infinity());
    });
    return groups;
}
}

namespace {
// The decimal separator a file's numbers show where a column's own cells do not ("1,799"
// beside "45,20" in another column): a comma-separated file cannot hold decimal commas; a
// semicolon-separated one is written where commas are decimal, unless its cells show only
// decimal points; a tab-separated one by what its cells show. The first rows tell.
QChar decimalSeparatorOf(const QList<QStringList>& rows, QChar delimiter) {
    if (delimiter == u',')
        return u'.';
    constexpr qsizetype sampled = 2000;
    bool point = false;
    bool comma = false;
    for (qsizetype index = 0; index < std::min(rows.size(), sampled); ++index) {
        for (const QString& cell : rows.at(index)) {
            const CellNumber::Evidence evidence = CellNumber::read(cell).evidence;
            point = point || evidence == CellNumber::Evidence::decimalPoint;
            comma = comma || evidence == CellNumber::Evidence::decimalComma;
        }
    }
    if (point != comma)
        return comma ? u',' : u'.';
    return delimiter == u';' && !point ? QChar(u',') : QChar();
}
}

std::optional<CSVTable> CSVTable::parse(const QString& text) {
    const QStringView firstLine = firstNonBlankLine(text);
    if (firstLine.isEmpty())
        return std::nullopt;
    const QList<QStringView> lines = nonBlankRecords(text, delimiterOf(firstLine));
    const QChar delimiter = delimiterOf(firstLine);
    CellPool pool;
    CSVTable table;
    table.header = split(lines.first(), delimiter, pool, lines.first().count(delimiter) + 1);
    if (table.header.size() < 2)
        return std::nullopt;
    table.rows = splitRows(lines, delimiter, table.header.size());
    table.decimalSeparator = decimalSeparatorOf(table.rows, delimiter);
    return table;
}

std::optional<double> CSVTable::number(const QString& cell) {
    return CellNumber::read(cell).value;
}

std::optional<qsizetype> CSVTable::column(const QString& name) const {
    const QString key = Spaces::trimmed(TextFold::lower(name));
    if (key.isEmpty())
        return std::nullopt;
    QStringList lowered;
    for (const QString& cell : header)
        lowered.append(TextFold::lower(cell));
    if (const qsizetype exact = lowered.indexOf(key); exact >= 0)
        return exact;
    for (qsizetype index = 0; index < lowered.size(); ++index) {
        const QString& cell = lowered.at(index);
        if (!cell.isEmpty() && (cell.contains(key) || key.contains(cell)))
            return index;
    }
    return std::nullopt;
}

QString CSVTable::overview(qsizetype maxChars) const {
    const QString start = QStringLiteral("Steckbrief der Tabelle: %1 Zeilen, Spalten: ").arg(rows.size());
    const Joined names = joinedWithin(header, QStringLiteral(", "), maxChars / 2 - start.size());
    QString text = start + names.text + moreColumnsNote(header.size() - names.shown);
    // Without rows no column has a profile; a header of millions of cells is not walked.
    for (qsizetype index = 0; !rows.isEmpty() && index < header.size(); ++index) {
        const QString profile = columnProfile(index);
        if (profile.isEmpty())
            continue;
        const QString line = u'\n' + bullet + header.at(index) + QStringLiteral(": ") + profile + u'.';
        if (text.size() + line.size() > maxChars) {
            text += QStringLiteral("\n(\u2026 %1 weitere Spalten nicht beschrieben.)").arg(header.size() - index);
            break;
        }
        text += line;
    }
    return text;
}

QString CSVTable::columnProfile(qsizetype index) const {
    static const Regex date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$|^\\d{4}-\\d{2}-\\d{2}$"));
    const ColumnNumbers read(rows, index, decimalSeparator);
    QStringList values;
    QList<double> numbers;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (index >= rows.at(row).size() || rows.at(row).at(index).isEmpty())
            continue;
        values.append(rows.at(row).at(index));
        if (const std::optional<double> n = read.at(row))
            numbers.append(*n);
    }
    if (values.isEmpty())
        return {};
    QStringList dates;
    // Only what starts with a digit and has a date's length is worth the pattern.
    const auto mayBeDate = [](const QString& value) {
        return value.size() >= 6 && value.size() <= 20 && value.front().isDigit();
    };
    for (const QString& value : values) {
        if (mayBeDate(value) && date.matches(value))
            dates.append(value);
    }
    if (mostly(dates.size(), values.size()))
        return QStringLiteral("Datumsangaben von %1 bis %2").arg(dates.first(), dates.last());
    if (mostly(numbers.size(), values.size())) {
        const auto [smallest, largest] = std::minmax_element(numbers.begin(), numbers.end());
        return QStringLiteral("Zahlen von %1 bis %2")
            .arg(GermanNumbers::upToTwoDecimals(*smallest), GermanNumbers::upToTwoDecimals(*largest));
    }
    return textProfile(values, rows.size());
}

TablePreview CSVTable::preview(qsizetype maxChars) const {
    const Joined columns = joinedWithin(header, QStringLiteral(" | "), roomOf(maxChars, headerShare));
    QString text = overview(roomOf(maxChars, profileShare)) + QStringLiteral("\n\nZeilen:\n") + columns.text
        + moreColumnsNote(header.size() - columns.shown) + u'\n';
    qsizetype length = Graphemes::count(text);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Only a row that could fit is joined whole: a grapheme takes at least one unit.
        const Joined cells = joinedWithin(rows.at(index), QStringLiteral(" | "), maxUnitsPerGrapheme * maxChars);
        const qsizetype lineLength = Graphemes::count(cells.text) + 1;
        if (cells.shown < rows.at(index).size() || length + lineLength > maxChars) {
            text += QStringLiteral("(\u2026 %1 weitere Zeilen nicht gezeigt. Für Rechnungen über alle Zeilen "
                                   "das Tool tabelle verwenden.)\n")
                        .arg(rows.size() - index);
            return {text, true};
        }
        text += cells.text + u'\n';
        length += lineLength;
    }
    return {text, false};
}

TableData CSVTable::grouped(qsizetype by, qsizetype sum, Lang lang) const {
    return grouped(by, sum, ColumnNumbers(rows, sum, decimalSeparator), lang);
}

TableData CSVTable::grouped(qsizetype by, qsizetype sum, const ColumnNumbers& amounts, Lang lang,
                            Measure measure) const {
    const bool sums = measure == Measure::sum;
    TableData result;
    result.title = (sums ? QString() : lang.average() + u' ') + header.at(sum) + u' ' + lang.per() + u' ' + header.at(by);
    result.header = {header.at(by), lang.count(), (sums ? lang.sum() : lang.average()) + u' ' + header.at(sum)};
    const auto shown = [](std::optional<double> value) {
        return value ? GermanNumbers::twoDecimals(*value) : QString();
    };
    Group all{lang.total()};
    for (const Group& group : groupsOf(rows, by, sum, amounts, measure)) {
        result.rows.append({group.key, QString::number(group.count), shown(group.of(measure))});
        all.sum += group.sum;
        all.numbers += group.numbers;
    }
    all.count = int(rows.size());
    result.rows.append({all.key, QString::number(all.count), shown(all.of(measure))});
    return result;
}

TableData CSVTable::counted(qsizetype by, Lang lang) const {
    QList<std::pair<QString, int>> counts;
    QHash<QString, qsizetype> position;
    for (const QStringList& row : rows) {
        if (row.size() <= by)
            continue;
        const QString& key = row.at(by);
        auto found = position.constFind(key);
        if (found == position.constEnd()) {
            found = position.insert(key, counts.size());
            counts.append({key, 0});
        }
        ++counts[*found].second;
    }
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    TableData result{lang.count() + u' ' + lang.per() + u' ' + header.at(by), {header.at(by), lang.count()}, {}};
    for (const auto& [key, count] : counts)
        result.rows.append({key, QString::number(count)});
    result.rows.append({lang.total(), QString::number(rows.size())});
    return result;
}
