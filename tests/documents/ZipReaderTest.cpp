/*
 * Builds small archives with the builder, damages some of them byte by byte, and checks what the
 * zip reader lists and reads. Listing depends on the end record and the central directory; reading
 * also needs an intact local header, a known method and sizes within the limits. What can't be
 * read comes back as nullopt, not as empty data. The byte positions used for the damage follow
 * from the builder's layout: 30 bytes of local header or 46 of directory record, each followed by
 * the name.
 */
#include "ZipBuilder.h"
#include "documents/ZipReader.h"

#include <gtest/gtest.h>

namespace {
const QByteArray body = "<w:document>Hallo Welt</w:document>";

QByteArray withEntries(const QList<ZipBuilder::Entry>& entries) {
    ZipBuilder builder;
    for (const ZipBuilder::Entry& entry : entries)
        builder.add(entry);
    return builder.build();
}
}

TEST(ZipReader, ListsTheCentralDirectoryInOrder) {
    const QByteArray archive = ZipBuilder()
                                   .add({QStringLiteral("mimetype"), "application/x", 0})
                                   .add(QStringLiteral("word/document.xml"), body)
                                   .build();
    const QList<ZipReader::Entry> entries = ZipReader(archive).entries();

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, QStringLiteral("mimetype"));
    EXPECT_EQ(entries[0].method, 0);
    // The builder puts nothing in front of the first local header.
    EXPECT_EQ(entries[0].localOffset, 0);
    EXPECT_EQ(entries[1].name, QStringLiteral("word/document.xml"));
    EXPECT_EQ(entries[1].method, 8);
    EXPECT_EQ(entries[1].size, body.size());
    EXPECT_EQ(entries[1].compSize, ZipBuilder::deflated(body).size());
}

TEST(ZipReader, ReadsStoredAndDeflatedEntriesAndThoseWithADataDescriptor) {
    // The local header of c.xml has zeros for its sizes, so the reader must take them from the
    // directory to find where the data ends.
    ZipReader zip(withEntries({{QStringLiteral("a.txt"), "stored bytes", 0},
                               {QStringLiteral("b.xml"), body, 8},
                               {QStringLiteral("c.xml"), body, 8, std::nullopt, true}}));

    EXPECT_EQ(zip.read(QStringLiteral("a.txt")), QByteArray("stored bytes"));
    EXPECT_EQ(zip.read(QStringLiteral("b.xml")), body);
    EXPECT_EQ(zip.read(QStringLiteral("c.xml")), body);
    EXPECT_EQ(zip.read(QStringLiteral("missing.xml")), std::nullopt);
}

TEST(ZipReader, FindsANameBelowAFolderButTheFirstMatchInDirectoryOrderWins) {
    // The exact name comes second here and still loses to the nested one before it.
    ZipReader nested(withEntries({{QStringLiteral("Doc/QuickLook/preview.jpg"), "inner", 0},
                                  {QStringLiteral("preview.jpg"), "top", 0}}));
    EXPECT_EQ(nested.read(QStringLiteral("preview.jpg")), QByteArray("inner"));

    // A matching ending isn't enough; the name has to begin right after a slash.
    ZipReader lookalike(withEntries({{QStringLiteral("xpreview.jpg"), "no folder", 0}}));
    EXPECT_EQ(lookalike.read(QStringLiteral("preview.jpg")), std::nullopt);
}

TEST(ZipReader, DeclaredSizesDecideWhatADeflatedEntryGives) {
    struct Case {
        const char* what;
        std::optional<quint32> declared;
        std::optional<QByteArray> expected;
    };
    // The body has 35 bytes. Declaring 36 promises more than the stream yields and gives nothing,
    // while declaring 5 gives "<w:do". A declared zero gives nullopt rather than an empty array.
    const Case cases[] = {
        {"as declared", std::nullopt, body},
        {"declared larger than the stream yields", quint32(body.size() + 1), std::nullopt},
        {"declared smaller: only that many bytes", 5, body.left(5)},
        {"declared zero", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        ZipReader zip(withEntries({{QStringLiteral("e.xml"), body, 8, c.declared}}));
        EXPECT_EQ(zip.read(QStringLiteral("e.xml")), c.expected) << c.what;
    }
}

TEST(ZipReader, UnknownMethodsDamagedHeadersAndTruncatedDataGiveNothing) {
    EXPECT_EQ(ZipReader(withEntries({{QStringLiteral("e.xml"), body, 12}})).read(QStringLiteral("e.xml")),
              std::nullopt);

    QByteArray wrongLocal = withEntries({{QStringLiteral("e.xml"), body, 0}});
    // Breaks the signature of the local header and leaves the directory as it was, so only the
    // check at the header itself can notice.
    wrongLocal[0] = 'X';
    EXPECT_EQ(ZipReader(wrongLocal).read(QStringLiteral("e.xml")), std::nullopt);

    QByteArray corrupt = withEntries({{QStringLiteral("e.xml"), QByteArray(400, 'a'), 8}});
    // The data starts at 35, after the 30-byte header and the 5 bytes of "e.xml".
    corrupt[30 + 5] = char(0xff);  // first bytes of the DEFLATE stream
    corrupt[30 + 6] = char(0xff);
    EXPECT_EQ(ZipReader(corrupt).read(QStringLiteral("e.xml")), std::nullopt);

    // The directory claims more data than the archive holds.
    QByteArray overlong = withEntries({{QStringLiteral("e.xml"), body, 0}});
    // The last directory signature belongs to the only entry. Its compressed size starts at byte
    // 20, so setting the second byte to 0x10 turns 35 into 4131.
    const qsizetype record = overlong.lastIndexOf(QByteArray("PK\x01\x02", 4));
    overlong[record + 20 + 1] = char(0x10);  // compressed size + 4096
    EXPECT_EQ(ZipReader(overlong).read(QStringLiteral("e.xml")), std::nullopt);
}

TEST(ZipReader, ArchivesWithoutAReachableEndRecordHaveNoEntries) {
    // 22 bytes are the length of an end record without a comment, so here it is the signature that
    // is missing, not the room.
    EXPECT_TRUE(ZipReader(QByteArray(22, 'P')).entries().isEmpty());
    EXPECT_TRUE(ZipReader(QByteArray()).entries().isEmpty());

    const QByteArray archive = withEntries({{QStringLiteral("a.txt"), "x", 0}});
    // A zip comment can have up to 65535 bytes, so that is how far the search has to go back. The
    // spaces count as such a tail although the record declares no comment; one more puts it out of
    // reach.
    EXPECT_EQ(ZipReader(archive + QByteArray(65535, ' ')).entries().size(), 1);
    EXPECT_TRUE(ZipReader(archive + QByteArray(65536, ' ')).entries().isEmpty());
}

TEST(ZipReader, TheEndRecordNearestTheEndWins) {
    const QList<ZipBuilder::Entry> entries{{QStringLiteral("a.txt"), "a", 0}, {QStringLiteral("b.txt"), "b", 0}};
    const QByteArray plain = withEntries(entries);
    // The comment will come after the directory, so this offset also holds in the final archive:
    // two entries of 36 bytes and one record of 51 put it at 123.
    const qsizetype secondRecord = plain.lastIndexOf(QByteArray("PK\x01\x02", 4));
    // A second end record in the archive comment lists only the second directory record.
    QByteArray forged("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12);
    // The directory size stays zero, so the entry can only be found through the count and the
    // offset.
    forged += QByteArray("\0\0\0\0", 4);
    forged += char(secondRecord & 0xff);
    forged += char((secondRecord >> 8) & 0xff);
    // The upper half of the offset and an empty comment length, which bring the record to 22
    // bytes.
    forged += QByteArray("\0\0\0\0", 4);
    ZipBuilder builder;
    for (const ZipBuilder::Entry& entry : entries)
        builder.add(entry);
    const QList<ZipReader::Entry> listed = ZipReader(builder.setComment(forged).build()).entries();

    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].name, QStringLiteral("b.txt"));
}

TEST(ZipReader, ADamagedDirectoryRecordEndsTheListButKeepsTheEntriesBefore) {
    QByteArray archive = withEntries({{QStringLiteral("a.txt"), "a", 0}, {QStringLiteral("b.txt"), "b", 0}});
    const qsizetype second = archive.lastIndexOf(QByteArray("PK\x01\x02", 4));
    // Breaks the signature of the second record while the end record still promises two entries.
    archive[second + 2] = 0;
    const QList<ZipReader::Entry> entries = ZipReader(archive).entries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(ZipReader(archive).read(QStringLiteral("a.txt")), QByteArray("a"));
}

TEST(ZipReader, AZipBombCannotMakeItAllocateOrInflateWithoutBound) {
    // 100 MB of zeros deflate to about 100 kB.
    const QByteArray zeros(100 * 1024 * 1024, '\0');
    const QByteArray bomb = withEntries({{QStringLiteral("word/document.xml"), zeros, 8}});
    // Makes sure that the archive itself is small, so the refusal below is about the declared
    // size.
    ASSERT_LT(bomb.size(), 1024 * 1024);
    EXPECT_EQ(ZipReader(bomb).read(QStringLiteral("word/document.xml")), std::nullopt)
        << "declared size above the entry cap";

    // A forged small size stops the inflating at that size.
    const QByteArray forged = withEntries({{QStringLiteral("word/document.xml"), zeros, 8, 1024}});
    // The stream could go on to 100 MB, but the reader hands out the declared 1024 bytes and
    // stops.
    EXPECT_EQ(ZipReader(forged).read(QStringLiteral("word/document.xml")), QByteArray(1024, '\0'));

    // Entries each under the cap may not add up beyond the total.
    const QByteArray chunk(3 * 1024, 'z');
    // All three reads must use the same reader, as it keeps the running total. With 4 KB per entry
    // and 8 KB in all, the first two reach 6 KB and the third would make it 9.
    ZipReader several(withEntries({{QStringLiteral("a"), chunk}, {QStringLiteral("b"), chunk},
                                   {QStringLiteral("c"), chunk}}),
                      ZipReader::Limits{4 * 1024, 8 * 1024});
    EXPECT_EQ(several.read(QStringLiteral("a")), chunk);
    EXPECT_EQ(several.read(QStringLiteral("b")), chunk);
    EXPECT_EQ(several.read(QStringLiteral("c")), std::nullopt);
}
