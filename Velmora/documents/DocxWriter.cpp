#include "documents/DocxWriter.h"

#include "platform/archive/ZipWriter.h"
#include "platform/process/ModuleLoader.h"

#include <QXmlStreamWriter>
#include <memory>

namespace {
using Face = FormattedText::Face;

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
    return QString::number(qRound(points * 20));
}

void writeParagraphProperties(QXmlStreamWriter& xml, const FormattedText::Style& style,
                              double largestSize) {
    xml.writeStartElement(wordNamespace, "pPr");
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
    xml.writeAttribute(wordNamespace, "line", twips(largestSize * 1.2 + style.lineSpacing));
    xml.writeAttribute(wordNamespace, "lineRule", "atLeast");
    if (style.indent > 0) {
        xml.writeEmptyElement(wordNamespace, "ind");
        xml.writeAttribute(wordNamespace, "left", twips(style.indent));
        xml.writeAttribute(wordNamespace, "hanging", twips(style.indent - style.firstLineIndent()));
    }
    xml.writeEndElement();
}

void writeRun(QXmlStreamWriter& xml, const FormattedText::Run& run) {
    const QString family = FormattedText::font(run.face, run.size).family();
    xml.writeStartElement(wordNamespace, "r");
    xml.writeStartElement(wordNamespace, "rPr");
    xml.writeEmptyElement(wordNamespace, "rFonts");
    for (const char* slot : {"ascii", "hAnsi", "cs"})
        xml.writeAttribute(wordNamespace, slot, family);
    if (run.face == Face::bold)
        xml.writeEmptyElement(wordNamespace, "b");
    xml.writeEmptyElement(wordNamespace, "sz");
    xml.writeAttribute(wordNamespace, "val", QString::number(qRound(run.size * 2)));
    xml.writeEndElement();
    const QStringList pieces = run.text.split(u'\t');
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            xml.writeEmptyElement(wordNamespace, "tab");
        if (pieces.at(index).isEmpty())
            continue;
        xml.writeStartElement(wordNamespace, "t");
        xml.writeAttribute("xml:space", "preserve");
        xml.writeCharacters(pieces.at(index));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void writeParagraph(QXmlStreamWriter& xml, const FormattedText::Paragraph& paragraph) {
    xml.writeStartElement(wordNamespace, "p");
    double largest = paragraph.size;
    for (const FormattedText::Run& run : paragraph.runs)
        largest = std::max(largest, run.size);
    writeParagraphProperties(xml, paragraph.style.value_or(FormattedText::Style{0, 0, 0}), largest);
    for (const FormattedText::Run& run : paragraph.runs)
        writeRun(xml, run);
    xml.writeEndElement();
}

// The zip module, loaded the first time a Word file is written; null without it.
std::unique_ptr<ZipWriter> zipWriter() {
    return std::unique_ptr<ZipWriter>(
        ModuleLoader::make<ZipWriter>(QStringLiteral("velmora-zip"), "velmoraZipWriter"));
}
}

namespace DocxWriter {
QByteArray documentXml(const FormattedText& formatted) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeNamespace(wordNamespace, QStringLiteral("w"));
    xml.writeStartElement(wordNamespace, "document");
    xml.writeStartElement(wordNamespace, "body");
    for (const FormattedText::Paragraph& paragraph : formatted.paragraphs)
        writeParagraph(xml, paragraph);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray write(const FormattedText& formatted) {
    const std::unique_ptr<ZipWriter> zip = zipWriter();
    if (!zip)
        return {};
    const bool added = zip->add("[Content_Types].xml", contentTypes)
        && zip->add("_rels/.rels", packageRelations)
        && zip->add("word/document.xml", documentXml(formatted));
    return added ? zip->finish() : QByteArray();
}
}
