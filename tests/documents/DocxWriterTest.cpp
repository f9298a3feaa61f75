#include "documents/DocxWriter.h"
#include "documents/FormattedText.h"
#include "documents/ZipReader.h"
#include "platform/process/ModuleLoader.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// A Word package comes from the zip module, which the first write loads: its three parts in
// the order Word expects them, each deflated and read back as written.
TEST(DocxWriter, APackageHoldsItsPartsInOrderDeflated) {
    const FormattedText text = FormattedText::build(QStringLiteral("Plan"), QStringLiteral("Ein **fettes** Wort"), std::nullopt);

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
}
