#include "documents/DocxWriter.h"
#include "documents/FormattedText.h"
#include "documents/ZipReader.h"
#include "platform/process/ModuleLoader.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {
// A Word package comes from the zip module, which the first write loads: its three parts in
// the order Word expects them, each deflated and read back as written.
TEST(DocxWriter, APackageHoldsItsPartsInOrderDeflated) {
    const FormattedText text = FormattedText::build(QStringLiteral("Plan"), QStringLiteral("Ein **fettes** Wort"));

    const QByteArray package = DocxWriter::write(text);

    ASSERT_FALSE(package.isEmpty());
    EXPECT_TRUE(ModuleLoader::isLoaded(QStringLiteral("velmora-zip")));
    ZipReader zip(package);
    QStringList names;
    for (const ZipReader::Entry& entry : zip.entries()) {
        names.append(entry.name);
        EXPECT_EQ(entry.method, 8) << entry.name.toStdString();
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                                  QStringLiteral("word/document.xml")}));
    const auto types = zip.read(QStringLiteral("[Content_Types].xml"));
    ASSERT_TRUE(types);
    EXPECT_TRUE(types->contains("PartName=\"/word/document.xml\"")) << types->toStdString();
    const auto relations = zip.read(QStringLiteral("_rels/.rels"));
    ASSERT_TRUE(relations);
    EXPECT_TRUE(relations->contains("Target=\"word/document.xml\"")) << relations->toStdString();
    EXPECT_EQ(zip.read(QStringLiteral("word/document.xml")), DocxWriter::documentXml(text));
}

// The cells of each row of the document's tables as Word reads them: a line break in a cell
// is a "\n".
QList<QStringList> tableRows(const QByteArray& xml) {
    QList<QStringList> rows;
    QXmlStreamReader reader(xml);
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == u"tc")
            inCell = false;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == u"tr") {
            rows.append(QStringList());
        } else if (reader.name() == u"tc") {
            rows.last().append(QString());
            inCell = true;
        } else if (inCell && reader.name() == u"t") {
            rows.last().last() += reader.readElementText();
        } else if (inCell && reader.name() == u"br") {
            rows.last().last() += u'\n';
        }
    }
    return rows;
}

// A table is a Word table after the text: its header row repeats on every page, every row
// fills the grid (a short one with empty cells), a cell keeps its line breaks.
TEST(DocxWriter, ATableIsAWordTableAfterTheText) {
    const TableData table{QStringLiteral("Umsätze"), {"Datum", "Notiz", "Betrag"},
                          {{"01.03.2026", "Miete\nMärz", "-850,00"}, {"02.03.2026"}}};
    const QByteArray xml = DocxWriter::documentXml(
        FormattedText::build(QStringLiteral("Umsätze"), QStringLiteral("Alle Zeilen")), table);
    EXPECT_EQ(tableRows(xml), (QList<QStringList>{{"Datum", "Notiz", "Betrag"},
                                                  {"01.03.2026", "Miete\nMärz", "-850,00"},
                                                  {"02.03.2026", "", ""}}));
    EXPECT_EQ(xml.count("<w:tblHeader/>"), 1);
    EXPECT_LT(xml.indexOf("Alle Zeilen"), xml.indexOf("<w:tbl>"));
    EXPECT_TRUE(xml.contains("</w:tbl><w:p/></w:body>")) << "a body ends with a paragraph";
}
}
