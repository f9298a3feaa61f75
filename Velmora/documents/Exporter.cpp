#include "documents/Exporter.h"

#include "documents/Drawing.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace {
constexpr qsizetype maxStemLength = 50;
constexpr qsizetype maxCellLength = 28;
// A Linux file name holds 255 bytes; the longest extension, its dot and the mark of the
// temporary a save writes first must fit beside the stem.
constexpr qsizetype maxStemBytes = 255 - 5 - qsizetype(sizeof(AtomicFile::temporaryMark) - 1) - 6;

QString plainText(const std::optional<QString>& title, const QString& body,
                  const std::optional<TableData>& table) {
    QString text;
    if (title)
        text = *title + QStringLiteral("\n\n");
    text += body;
    if (table)
        text += QStringLiteral("\n\n") + Exporter::plainTable(*table);
    return text;
}

// An answer that is a table says no more than the table's title ("**Sortiert nach Datum**").
bool namesOnlyTheTable(const QString& body, const TableData& table) {
    const QString text = TextFold::trimmedWhitespace(QString(body).remove(QStringLiteral("**")));
    return text.isEmpty() || text == table.title;
}

QByteArray bytesOf(ExportFormat format, const std::optional<QString>& title, const QString& body,
                   const std::optional<TableData>& table) {
    switch (format) {
    case ExportFormat::pdf:
        // Such an answer's PDF is the table's: wide tables keep their columns side by side.
        if (table && namesOnlyTheTable(body, *table))
            return Exporter::tablePDF(*table);
        return Exporter::pdf(title, body, table);
    case ExportFormat::word:
        return Exporter::docx(title, body, table);
    case ExportFormat::text:
        return plainText(title, body, table).toUtf8();
    case ExportFormat::csv:
        return table ? Exporter::csv(*table) : QByteArray();
    }
    return {};
}

QString paddedCell(const QString& cell, qsizetype width) {
    return cell + QString(std::max<qsizetype>(0, width - Graphemes::count(cell)), u' ');
}

// One line of a cell cut into pieces of at most `width` characters: at the last space that
// leaves a piece within the width, inside a word only when no space does.
QStringList wrapped(QString line, qsizetype width) {
    QStringList pieces;
    while (Graphemes::longerThan(line, width)) {
        const QString head = Graphemes::prefix(line, width + 1);
        const qsizetype space = head.lastIndexOf(u' ');
        if (space > 0) {
            pieces.append(line.left(space));
            line = line.mid(space + 1);
        } else {
            pieces.append(Graphemes::prefix(line, width));
            line = Graphemes::dropFirst(line, width);
        }
    }
    pieces.append(line);
    return pieces;
}

// A cell's lines as written, each wrapped to `width`: nothing of the cell is cut away.
QStringList cellLines(const QString& cell, qsizetype width) {
    QStringList lines;
    for (const QString& line : TableData::linesOf(cell))
        lines += wrapped(line, width);
    return lines;
}

qsizetype widestLine(const QString& cell) {
    qsizetype widest = 0;
    for (const QString& line : TableData::linesOf(cell))
        widest = std::max(widest, Graphemes::count(line));
    return widest;
}

// The stem's first characters whose UTF-8 form takes at most `bytes`.
QString withinBytes(const QString& stem, qsizetype bytes) {
    qsizetype length = Graphemes::count(stem);
    QString cut = stem;
    while (cut.toUtf8().size() > bytes)
        cut = Graphemes::prefix(stem, --length);
    return cut;
}

QString temporaryPathOf(const GeneratedFile& file) {
    return DataFolder::temporaryFilePath(QFileInfo(file.name).completeBaseName(), extension(file.format));
}

// A spreadsheet computes a cell that begins with one of these, also behind spaces, which
// it trims on import (" =1+1", a no-break space before "=1+1"). A number written as one
// (-12,50, +3 %, -1.234,50 €) keeps its sign; "-1+1" or "=1+1" is no number.
bool startsLikeFormula(const QString& cell) {
    static const QString triggers = QStringLiteral("=+-@\t\r");
    static const Regex number(QStringLiteral("^[-+]\\d[\\d.,\\x{00A0}\\x{202F} ]*[%\\x{20AC}$\\x{00A3}]?$"));
    qsizetype start = 0;
    while (start < cell.size() && cell.at(start).isSpace() && !triggers.contains(cell.at(start)))
        ++start;
    const QString rest = cell.mid(start);
    return !rest.isEmpty() && triggers.contains(rest.front()) && !number.matches(rest);
}

QString csvField(const QString& cell) {
    const QString text = startsLikeFormula(cell) ? u'\'' + cell : cell;
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
}

namespace Exporter {
std::optional<GeneratedFile> file(ExportFormat format, const std::optional<QString>& title,
                                  const QString& body, const std::optional<TableData>& table) {
    const QByteArray bytes = bytesOf(format, title, body, table);
    if (bytes.isEmpty())
        return std::nullopt;
    const QString stem = safeName(title ? *title : firstWords(body));
    return GeneratedFile{QUuid::createUuid(), stem + u'.' + extension(format), bytes, format};
}

QString safeName(const QString& text) {
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>\n");
    QString stem = text;
    for (QChar& c : stem) {
        if (forbidden.contains(c))
            c = u' ';
    }
    stem = TextFold::trimmedWhitespace(stem);
    if (stem.isEmpty())
        return QStringLiteral("Dokument");
    return withinBytes(Graphemes::prefix(stem, maxStemLength), maxStemBytes);
}

QString firstWords(const QString& text) {
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    QString words = text.split(whitespace, Qt::SkipEmptyParts).mid(0, 5).join(u' ');
    words.remove(u'*');
    words.remove(u'#');
    return words;
}

QString plainTable(const TableData& table) {
    const QList<QStringList> lines = QList<QStringList>{table.header} + table.rows;
    QList<qsizetype> widths;
    for (qsizetype column = 0; column < table.header.size(); ++column) {
        qsizetype widest = 0;
        for (const QStringList& line : lines)
            widest = std::max(widest, widestLine(line.value(column)));
        widths.append(std::min(widest, maxCellLength));
    }
    // A record takes as many lines as its tallest cell.
    const auto record = [&widths](const QStringList& cells) {
        QList<QStringList> columns;
        qsizetype height = 1;
        for (qsizetype column = 0; column < widths.size(); ++column) {
            columns.append(cellLines(cells.value(column), std::max<qsizetype>(widths.at(column), 1)));
            height = std::max(height, columns.last().size());
        }
        QStringList text;
        for (qsizetype index = 0; index < height; ++index) {
            QStringList padded;
            for (qsizetype column = 0; column < widths.size(); ++column)
                padded.append(paddedCell(columns.at(column).value(index), widths.at(column)));
            text.append(padded.join(QStringLiteral("  ")));
        }
        return text.join(u'\n');
    };
    QStringList rule;
    for (qsizetype width : widths)
        rule.append(QString(width, QChar(0x2500)));
    QStringList text{record(table.header), rule.join(QStringLiteral("  "))};
    for (const QStringList& row : table.rows)
        text.append(record(row));
    return text.join(u'\n');
}

QByteArray csv(const TableData& table) {
    QStringList records;
    for (const QStringList& record : QList<QStringList>{table.header} + table.rows) {
        QStringList fields;
        for (const QString& cell : record)
            fields.append(csvField(cell));
        records.append(fields.join(u';'));
    }
    return QByteArray("\xEF\xBB\xBF") + records.join(QStringLiteral("\r\n")).toUtf8();
}

QByteArray docx(const std::optional<QString>& title, const QString& body,
                const std::optional<TableData>& table) {
    Drawing* const drawing = Drawing::parts();
    return drawing ? drawing->docx(title, body, table) : QByteArray();
}

QByteArray pdf(const std::optional<QString>& title, const QString& body,
               const std::optional<TableData>& table) {
    Drawing* const drawing = Drawing::parts();
    return drawing ? drawing->pdf(title, body, table) : QByteArray();
}

QByteArray tablePDF(const TableData& table) {
    Drawing* const drawing = Drawing::parts();
    return drawing ? drawing->tablePDF(table) : QByteArray();
}

QString tempPath(const GeneratedFile& file) {
    const QString path = temporaryPathOf(file);
    return AtomicFile::write(path, file.data).ok ? path : QString();
}

// A failed write opens nothing, so an older file of the same name never stands in for it.
void open(const GeneratedFile& file) {
    const QString path = temporaryPathOf(file);
    Drawing* const drawing = Drawing::parts();
    if (drawing && AtomicFile::write(path, file.data).ok)
        drawing->openWithDesktop(QUrl::fromLocalFile(path));
}
}
