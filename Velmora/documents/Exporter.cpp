#include "documents/Exporter.h"

#include "documents/DocxWriter.h"
#include "documents/FormattedText.h"
#include "documents/PDFLogo.h"
#include "documents/PdfWriter.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/text/Graphemes.h"
#include "platform/text/TextFold.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace {
constexpr qsizetype maxStemLength = 50;
constexpr qsizetype maxCellLength = 28;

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

QByteArray bytesOf(ExportFormat format, const std::optional<QString>& title, const QString& body,
                   const std::optional<TableData>& table) {
    switch (format) {
    case ExportFormat::pdf:
        if (table && body.isEmpty())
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
    const QString cut = Graphemes::prefix(cell, maxCellLength);
    return cut + QString(std::max<qsizetype>(0, width - Graphemes::count(cut)), u' ');
}

QString temporaryPathOf(const GeneratedFile& file) {
    return DataFolder::temporaryFilePath(QFileInfo(file.name).completeBaseName(), extension(file.format));
}

QString csvField(const QString& cell) {
    if (!cell.contains(u';') && !cell.contains(u'"') && !cell.contains(u'\n'))
        return cell;
    QString quoted = cell;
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
    return Graphemes::prefix(stem, maxStemLength);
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
            widest = std::max(widest, Graphemes::count(line.value(column)));
        widths.append(std::min(widest, maxCellLength));
    }
    const auto line = [&widths](const QStringList& cells) {
        QStringList padded;
        for (qsizetype column = 0; column < widths.size(); ++column)
            padded.append(paddedCell(cells.value(column), widths.at(column)));
        return padded.join(QStringLiteral("  "));
    };
    QStringList rule;
    for (qsizetype width : widths)
        rule.append(QString(width, QChar(0x2500)));
    QStringList text{line(table.header), rule.join(QStringLiteral("  "))};
    for (const QStringList& row : table.rows)
        text.append(line(row));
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
    return DocxWriter::write(FormattedText::build(title, body, table));
}

QByteArray pdf(const std::optional<QString>& title, const QString& body,
               const std::optional<TableData>& table) {
    return PdfWriter::text(FormattedText::build(title, body, table), PDFLogo::image());
}

QByteArray tablePDF(const TableData& table) {
    return PdfWriter::table(table, PDFLogo::image());
}

QString tempPath(const GeneratedFile& file) {
    const QString path = temporaryPathOf(file);
    return AtomicFile::write(path, file.data).ok ? path : QString();
}

// A failed write opens nothing, so an older file of the same name never stands in for it.
void open(const GeneratedFile& file) {
    const QString path = temporaryPathOf(file);
    if (AtomicFile::write(path, file.data).ok)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
}
