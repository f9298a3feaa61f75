/*
 * Builds a Word package from formatted text and an optional table: the body XML is streamed into
 * memory, then zipped with two fixed parts that let a reader find and type it. One
 * QXmlStreamWriter is handed down from document to paragraph to run, and from table to row to
 * cell, and a helper closes the elements it opened, so the nesting stays balanced.
 * WordprocessingML fixes the order of child elements, so the writes can't be freely swapped.
 */
#include "documents/DocxWriter.h"

#include "platform/archive/ZipWriter.h"
#include "platform/process/ModuleLoader.h"

#include <QXmlStreamWriter>
#include <memory>

namespace {
using Face = FormattedText::Face;

// The override gives the body its Word type, which the xml default alone would leave as plain XML.
// Its part name, the target in packageRelations and the entry name in write must change together.
const char* const contentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

const char* const packageRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

const QString wordNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// Word measures paragraph geometry in twentieths of a point and font sizes in half points.
QString twips(double points) {
    // Rounded to a whole number: 13.37 points make 267.4, written as 267.
    return QString::number(qRound(points * 20));
}

void writeParagraphProperties(QXmlStreamWriter& xml, const FormattedText::Style& style,
                              double largestSize) {
    xml.writeStartElement(wordNamespace, "pPr");
    // A stop at the indent lets text after a tab on the first line start where the wrapped lines
    // do. The tabs, spacing and ind elements keep the schema's order.
    if (style.indent > 0) {
        xml.writeStartElement(wordNamespace, "tabs");
        xml.writeEmptyElement(wordNamespace, "tab");
        xml.writeAttribute(wordNamespace, "val", "left");
        xml.writeAttribute(wordNamespace, "pos", twips(style.indent));
        xml.writeEndElement();
    }
    // The line spacing adds to the font's own line height, which Word cannot say directly.
    xml.writeEmptyElement(wordNamespace, "spacing");
    xml.writeAttribute(wordNamespace, "before", "0");
    xml.writeAttribute(wordNamespace, "after", twips(style.spacing));
    // 10 points with 3 of line spacing make 12 + 3 = 15 points, written as 300. With atLeast the
    // value is a minimum in twips; under Word's default rule it would count in 240ths of a line.
    xml.writeAttribute(wordNamespace, "line", twips(largestSize * 1.2 + style.lineSpacing));
    xml.writeAttribute(wordNamespace, "lineRule", "atLeast");
    if (style.indent > 0) {
        xml.writeEmptyElement(wordNamespace, "ind");
        xml.writeAttribute(wordNamespace, "left", twips(style.indent));
        // Hanging is measured back from the left indent: an indent of 18 and a first line at 6
        // give 360 and 240, so the first line starts at 120 twips.
        xml.writeAttribute(wordNamespace, "hanging", twips(style.indent - style.firstLineIndent()));
    }
    xml.writeEndElement();
}

void writeRun(QXmlStreamWriter& xml, const FormattedText::Run& run) {
    const QString family = FormattedText::font(run.face, run.size).family();
    xml.writeStartElement(wordNamespace, "r");
    xml.writeStartElement(wordNamespace, "rPr");
    xml.writeEmptyElement(wordNamespace, "rFonts");
    // Word chooses the font slot by character, so the family is named in all three, or accented or
    // right-to-left text could fall back to another font.
    for (const char* slot : {"ascii", "hAnsi", "cs"})
        xml.writeAttribute(wordNamespace, slot, family);
    if (run.face == Face::bold)
        xml.writeEmptyElement(wordNamespace, "b");
    xml.writeEmptyElement(wordNamespace, "sz");
    xml.writeAttribute(wordNamespace, "val", QString::number(qRound(run.size * 2)));
    xml.writeEndElement();
    // A tab becomes an element between the pieces; a leading tab yields an empty first piece,
    // which is skipped while the tab is still written.
    const QStringList pieces = run.text.split(u'\t');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            xml.writeEmptyElement(wordNamespace, "tab");
        if (pieces.at(index).isEmpty())
            continue;
        xml.writeStartElement(wordNamespace, "t");
        // Without this, blanks at the edges of a run can be dropped and words in neighbouring runs
        // join.
        xml.writeAttribute("xml:space", "preserve");
        xml.writeCharacters(pieces.at(index));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void writeParagraph(QXmlStreamWriter& xml, const FormattedText::Paragraph& paragraph) {
    xml.writeStartElement(wordNamespace, "p");
    // Starting from the paragraph's own size keeps a line height for a paragraph without runs; a
    // larger run raises it, so 11 with a run of 16 gives 16.
    double largest = paragraph.size;
    for (const FormattedText::Run& run : paragraph.runs)
        largest = std::max(largest, run.size);
    writeParagraphProperties(xml, paragraph.style, largest);
    for (const FormattedText::Run& run : paragraph.runs)
        writeRun(xml, run);
    xml.writeEndElement();
}

// One cell: its lines as lines of one paragraph.
void writeCell(QXmlStreamWriter& xml, const QString& cell, Face face) {
    xml.writeStartElement(wordNamespace, "tc");
    xml.writeStartElement(wordNamespace, "p");
    xml.writeStartElement(wordNamespace, "r");
    if (face == Face::bold) {
        xml.writeStartElement(wordNamespace, "rPr");
        xml.writeEmptyElement(wordNamespace, "b");
        xml.writeEndElement();
    }
    const QStringList lines = TableData::linesOf(cell);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (index > 0)
            xml.writeEmptyElement(wordNamespace, "br");
        xml.writeStartElement(wordNamespace, "t");
        xml.writeAttribute("xml:space", "preserve");
        xml.writeCharacters(lines.at(index));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

// A row of as many cells as the header has: a short row gets empty ones, so every row
// fills the grid.
void writeRow(QXmlStreamWriter& xml, const QStringList& cells, qsizetype columns, bool header) {
    xml.writeStartElement(wordNamespace, "tr");
    if (header) {
        xml.writeStartElement(wordNamespace, "trPr");
        xml.writeEmptyElement(wordNamespace, "tblHeader");
        xml.writeEndElement();
    }
    for (qsizetype column = 0; column < std::max(columns, cells.size()); ++column)
        writeCell(xml, cells.value(column), header ? Face::bold : Face::regular);
    xml.writeEndElement();
}

void writeTable(QXmlStreamWriter& xml, const TableData& table) {
    // The widest row sets the grid: a header of 3 and a row of 5 give 5 columns, and the header
    // gets two empty cells.
    qsizetype columns = table.header.size();
    for (const QStringList& row : table.rows)
        columns = std::max(columns, row.size());
    xml.writeStartElement(wordNamespace, "tbl");
    xml.writeStartElement(wordNamespace, "tblPr");
    xml.writeEmptyElement(wordNamespace, "tblW");
    // In pct the width counts fiftieths of a percent, so 5000 is the full text width.
    xml.writeAttribute(wordNamespace, "w", "5000");
    xml.writeAttribute(wordNamespace, "type", "pct");
    xml.writeStartElement(wordNamespace, "tblBorders");
    for (const char* edge : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        xml.writeEmptyElement(wordNamespace, edge);
        xml.writeAttribute(wordNamespace, "val", "single");
        // Border widths count eighths of a point: 4 is half a point.
        xml.writeAttribute(wordNamespace, "sz", "4");
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(wordNamespace, "tblGrid");
    // An A4 page's text width in twips, shared evenly; Word widens columns by their content.
    for (qsizetype column = 0; column < columns; ++column) {
        xml.writeEmptyElement(wordNamespace, "gridCol");
        xml.writeAttribute(wordNamespace, "w", QString::number(9000 / std::max<qsizetype>(columns, 1)));
    }
    xml.writeEndElement();
    writeRow(xml, table.header, columns, true);
    for (const QStringList& row : table.rows)
        writeRow(xml, row, columns, false);
    xml.writeEndElement();
    // Word ends a body with a paragraph, never with a table.
    xml.writeEmptyElement(wordNamespace, "p");
}

// The zip module, loaded the first time a Word file is written; null without it.
std::unique_ptr<ZipWriter> zipWriter() {
    return std::unique_ptr<ZipWriter>(
        ModuleLoader::make<ZipWriter>(QStringLiteral("velmora-zip"), "velmoraZipWriter"));
}
}

namespace DocxWriter {
QByteArray documentXml(const FormattedText& formatted, const std::optional<TableData>& table) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared before the root starts, so it lands on the root element; otherwise the writer would
    // make up a prefix.
    xml.writeNamespace(wordNamespace, QStringLiteral("w"));
    xml.writeStartElement(wordNamespace, "document");
    xml.writeStartElement(wordNamespace, "body");
    for (const FormattedText::Paragraph& paragraph : formatted.paragraphs)
        writeParagraph(xml, paragraph);
    if (table)
        writeTable(xml, *table);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray write(const FormattedText& formatted, const std::optional<TableData>& table) {
    const std::unique_ptr<ZipWriter> zip = zipWriter();
    if (!zip)
        return {};
    // The chain stops at the first entry that fails, so the body is rendered only after both fixed
    // parts are in, and finish is called only on a complete package.
    const bool added = zip->add("[Content_Types].xml", contentTypes)
        && zip->add("_rels/.rels", packageRelations)
        && zip->add("word/document.xml", documentXml(formatted, table));
    return added ? zip->finish() : QByteArray();
}
}
