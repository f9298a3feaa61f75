#include "documents/CSVTable.h"

#include "documents/GermanNumbers.h"
#include "platform/text/Spaces.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {
const QString bullet = QStringLiteral("\u2022 ");

QChar delimiterOf(const QString& firstLine) {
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

QStringList nonBlankLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    lines.removeIf([](const QString& line) { return Spaces::trimmed(line).isEmpty(); });
    return lines;
}

// Only digits, separators and the minus sign count; what they spell decides the notation.
QString numberCharacters(const QString& cell) {
    QString kept;
    for (const QChar c : cell) {
        if (c.isNumber() || c == u',' || c == u'.' || c == u'-')
            kept.append(c);
    }
    return kept;
}

QString standardNotation(QString kept) {
    static const Regex commaThousands(QStringLiteral("^-?\\d{1,3}(,\\d{3})+$"));
    static const Regex dotThousands(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})+$"));
    const bool hasComma = kept.contains(u',');
    const bool hasDot = kept.contains(u'.');
    if (hasComma && hasDot) {
        if (kept.lastIndexOf(u'.') < kept.lastIndexOf(u',')) {
            kept.remove(u'.');
            kept.replace(u',', u'.');
        } else {
            kept.remove(u',');
        }
    } else if (hasComma) {
        if (commaThousands.matches(kept))
            kept.remove(u',');
        else
            kept.replace(u',', u'.');
    } else if (hasDot && dotThousands.matches(kept)) {
        kept.remove(u'.');
    }
    return kept;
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

bool mostly(qsizetype part, qsizetype whole) {
    return 10 * part >= 8 * whole;
}

struct Group {
    QString key;
    int count = 0;
    double sum = 0;
};

QList<Group> groupsOf(const QList<QStringList>& rows, qsizetype by, qsizetype sum) {
    QList<Group> groups;
    QHash<QString, qsizetype> position;
    for (const QStringList& row : rows) {
        if (row.size() <= std::max(by, sum))
            continue;
        const QString& key = row.at(by);
        auto found = position.constFind(key);
        if (found == position.constEnd()) {
            found = position.insert(key, groups.size());
            groups.append({key});
        }
        Group& group = groups[*found];
        group.sum += CSVTable::number(row.at(sum)).value_or(0);
        ++group.count;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.sum > b.sum; });
    return groups;
}
}

std::optional<CSVTable> CSVTable::parse(const QString& text) {
    const QStringList lines = nonBlankLines(text);
    if (lines.isEmpty())
        return std::nullopt;
    const QChar delimiter = delimiterOf(lines.first());
    CSVTable table;
    table.header = split(lines.first(), delimiter);
    if (table.header.size() < 2)
        return std::nullopt;
    for (qsizetype index = 1; index < lines.size(); ++index)
        table.rows.append(split(lines.at(index), delimiter));
    return table;
}

QStringList CSVTable::split(const QString& line, QChar delimiter) {
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (qsizetype index = 0; index < line.size(); ++index) {
        const QChar c = line.at(index);
        if (c == u'"') {
            if (quoted && index + 1 < line.size() && line.at(index + 1) == u'"') {
                cell.append(u'"');
                ++index;
            } else {
                quoted = !quoted;
            }
        } else if (c == delimiter && !quoted) {
            cells.append(Spaces::trimmed(cell));
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    cells.append(Spaces::trimmed(cell));
    return cells;
}

std::optional<double> CSVTable::number(const QString& cell) {
    const QString kept = numberCharacters(cell);
    if (!std::any_of(kept.begin(), kept.end(), [](QChar c) { return c.isNumber(); }))
        return std::nullopt;
    bool ok = false;
    const double value = standardNotation(kept).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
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

QString CSVTable::overview() const {
    QStringList lines{QStringLiteral("Steckbrief der Tabelle: %1 Zeilen, Spalten: %2")
                          .arg(QString::number(rows.size()), header.join(QStringLiteral(", ")))};
    for (qsizetype index = 0; index < header.size(); ++index) {
        const QString profile = columnProfile(index);
        if (!profile.isEmpty())
            lines.append(bullet + header.at(index) + QStringLiteral(": ") + profile + u'.');
    }
    return lines.join(u'\n');
}

QString CSVTable::columnProfile(qsizetype index) const {
    static const Regex date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{2,4}$|^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList values;
    for (const QStringList& row : rows) {
        if (index < row.size() && !row.at(index).isEmpty())
            values.append(row.at(index));
    }
    if (values.isEmpty())
        return {};
    QStringList dates;
    QList<double> numbers;
    for (const QString& value : values) {
        if (date.matches(value))
            dates.append(value);
        if (const std::optional<double> n = number(value))
            numbers.append(*n);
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
    QString text = overview() + QStringLiteral("\n\nZeilen:\n") + header.join(QStringLiteral(" | ")) + u'\n';
    qsizetype length = Graphemes::count(text);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const QString line = rows.at(index).join(QStringLiteral(" | ")) + u'\n';
        const qsizetype lineLength = Graphemes::count(line);
        if (length + lineLength > maxChars) {
            text += QStringLiteral("(\u2026 %1 weitere Zeilen nicht gezeigt. Für Rechnungen über alle Zeilen "
                                   "das Tool tabelle verwenden.)\n")
                        .arg(rows.size() - index);
            return {text, true};
        }
        text += line;
        length += lineLength;
    }
    return {text, false};
}

TableData CSVTable::grouped(qsizetype by, qsizetype sum, Lang lang) const {
    TableData result;
    result.title = header.at(sum) + u' ' + lang.per() + u' ' + header.at(by);
    result.header = {header.at(by), lang.count(), lang.sum() + u' ' + header.at(sum)};
    double total = 0;
    for (const Group& group : groupsOf(rows, by, sum)) {
        result.rows.append({group.key, QString::number(group.count), GermanNumbers::twoDecimals(group.sum)});
        total += group.sum;
    }
    result.rows.append({lang.total(), QString::number(rows.size()), GermanNumbers::twoDecimals(total)});
    return result;
}
