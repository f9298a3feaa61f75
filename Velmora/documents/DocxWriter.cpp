#include "documents/DocxWriter.h"

#include <QList>
#include <QXmlStreamWriter>
#include <utility>
#include <zip.h>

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

// An archive built in memory; the entries' bytes must outlive the archive until close.
class MemoryZip {
public:
    MemoryZip() {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (m_source)
            m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (!m_archive) {
            if (m_source)
                zip_source_free(m_source);
            m_source = nullptr;
            return;
        }
        // The archive frees its source on close; the bytes are read from it afterwards.
        zip_source_keep(m_source);
    }
    ~MemoryZip() {
        if (m_archive)
            zip_discard(m_archive);
        if (m_source)
            zip_source_free(m_source);
    }
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    bool add(const char* name, QByteArray bytes) {
        if (!m_archive)
            return false;
        m_entries.append(std::move(bytes));
        const QByteArray& kept = m_entries.last();
        zip_source_t* entry = zip_source_buffer(m_archive, kept.constData(), kept.size(), 0);
        if (!entry)
            return false;
        if (zip_file_add(m_archive, name, entry, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(entry);
            return false;
        }
        return true;
    }

    QByteArray close() {
        if (!m_archive || zip_close(m_archive) < 0)
            return {};
        m_archive = nullptr;
        return readSource();
    }

private:
    QByteArray readSource() {
        zip_stat_t stat;
        if (zip_source_open(m_source) < 0)
            return {};
        QByteArray bytes;
        if (zip_source_stat(m_source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            bytes.resize(qsizetype(stat.size));
            if (zip_source_read(m_source, bytes.data(), stat.size) != zip_int64_t(stat.size))
                bytes.clear();
        }
        zip_source_close(m_source);
        return bytes;
    }

    zip_source_t* m_source = nullptr;
    zip_t* m_archive = nullptr;
    QList<QByteArray> m_entries;
};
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
    MemoryZip zip;
    const bool added = zip.add("[Content_Types].xml", contentTypes)
        && zip.add("_rels/.rels", packageRelations)
        && zip.add("word/document.xml", documentXml(formatted));
    return added ? zip.close() : QByteArray();
}
}
