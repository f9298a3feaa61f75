#include "documents/ZipReader.h"
#include "platform/archive/ZipWriter.h"
#include "platform/process/ModuleLoader.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
std::unique_ptr<ZipWriter> zipWriter() {
    return std::unique_ptr<ZipWriter>(ModuleLoader::make<ZipWriter>(QStringLiteral("velmora-zip"), "velmoraZipWriter"));
}

// The module's archive keeps every entry as given: names in UTF-8, empty and binary bytes,
// and a large entry, in the order added.
TEST(LibzipWriter, AnArchiveReadsBackEntryForEntryInOrder) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"Ärger/Über.txt", "Grüße"},
        {"leer", QByteArray()},
        {"binär", QByteArray("\0\x01\xFF\0PK\x03\x04", 8)},
        {"gross.xml", QByteArray("<w:t>Wale</w:t>").repeated(20000)},
    };
    const std::unique_ptr<ZipWriter> writer = zipWriter();
    ASSERT_TRUE(writer);
    for (const Case& c : cases)
        ASSERT_TRUE(writer->add(c.name, c.bytes)) << c.name;

    const QByteArray archive = writer->finish();

    ZipReader zip(archive);
    const QList<ZipReader::Entry> entries = zip.entries();
    ASSERT_EQ(entries.size(), qsizetype(std::size(cases)));
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const Case& c = cases[index];
        EXPECT_EQ(entries[index].name, QString::fromUtf8(c.name));
        EXPECT_EQ(entries[index].size, c.bytes.size()) << c.name;
        EXPECT_EQ(zip.read(QString::fromUtf8(c.name)), c.bytes) << c.name;
    }
    EXPECT_LT(entries.last().compSize, entries.last().size / 20) << "a repetitive entry is compressed";
}

// Each writer is an archive of its own: a second one holds none of the first one's entries.
TEST(LibzipWriter, EachWriterStartsAnEmptyArchive) {
    const std::unique_ptr<ZipWriter> first = zipWriter();
    const std::unique_ptr<ZipWriter> second = zipWriter();
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first->add("eins", "1"));
    ASSERT_TRUE(second->add("zwei", "2"));

    const QList<ZipReader::Entry> entries = ZipReader(second->finish()).entries();

    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().name, QStringLiteral("zwei"));
    EXPECT_FALSE(ZipReader(first->finish()).entries().isEmpty());
}
}
