/*
 * Runs real files through ChatAttachment::load and checks the kind, text, picture and truncation
 * that come out, or the refusal that is thrown. The fixture writes bytes to a scratch folder,
 * waits for the load coroutine and offers a helper that turns a thrown AttachmentLoadError into a
 * value. A fake recogniser stands in for text recognition and notes the size of the pictures it is
 * given, so a test can also prove that a page was not drawn. Budget, program folder and recogniser
 * are set process-wide: a test that changes the first two puts them back before it ends. Tests on
 * cancelling and side-by-side loads rely on the wait running the event loop, because their timers
 * fire there.
 */
#include "FakeRecognizer.h"
#include "OfficeFiles.h"
#include "ZipBuilder.h"
#include "documents/ChatAttachment.h"
#include "documents/PictureAttachment.h"
#include "documents/AttachmentLoader.h"
#include "platform/pdf/PageRenderProcess.h"
#include "support/HostilePdfs.h"
#include "support/HostilePictures.h"
#include "support/PdfBuilder.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestPhotos.h"
#include "support/TestTasks.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {
using Kind = ChatAttachment::Kind;
using Case = AttachmentLoadError::Case;

// The loader adds this after the preview's text on a new line, so the expected texts below are the
// preview, a line break and this note.
const QString pagesNote = QStringLiteral(
    "(Pages-Datei: nur die erste Seite ist lesbar. Für das ganze Dokument in Pages über Ablage \u2192 "
    "Exportieren als Word oder PDF speichern.)");

// A page of a scan: white with a black bar where the text would be.
QImage scan(QSize size = {120, 170}) {
    QImage image(size, QImage::Format_RGB32);
    // A QImage made from a size and a format holds uninitialised pixels, so the fill has to come
    // before the bar is painted.
    image.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so painting is finished before the
    // image is returned. At the default size the bar is 60 by 8 pixels. It is what sets a scan
    // apart from blank(): tests expect recognised text for this picture and none for an all-white
    // one.
    QPainter(&image).fillRect(QRect(10, 10, size.width() / 2, 8), Qt::black);
    return image;
}

// The counterpart of scan(): a picture in which recognition is expected to find nothing, for the
// cases of a PDF without text and a photo without text.
QImage blank(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The pages are all alike, so tests tell them apart by the "[Seite n]" headings and by how many
// sizes the recogniser noted, not by their content.
QByteArray scannedPdf(int pages, const QImage& page = scan()) {
    PdfBuilder builder;
    for (int index = 0; index < pages; ++index)
        builder.addScanPage(page);
    return builder.build();
}

// GoogleTest builds a new fixture for each test, so each starts with its own scratch folder and a
// newly installed recogniser. The notes in sizes() therefore begin empty and add up over the loads
// within one test.
class AttachmentLoaderTest : public ::testing::Test {
protected:
    // The file stays in the folder after the load, so a test can load it a second time by name
    // alone, for instance after installing another recogniser.
    ChatAttachment load(const QString& name, const QByteArray& bytes) {
        folder.write(name, bytes);
        return load(name);
    }

    // Writes nothing, which is what the tests need for folders, pipes, links and names that do not
    // exist. Waiting for the task hands its exception on to the caller; refusal() and the try
    // blocks below depend on that.
    ChatAttachment load(const QString& name) {
        return TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(name))));
    }

    // An empty result means that the file was loaded. Other exceptions, such as LoadCancelled, are
    // not caught here and fail the test instead of passing for a refusal.
    std::optional<AttachmentLoadError> refusal(const QString& name, const QByteArray& bytes) {
        try {
            load(name, bytes);
        } catch (const AttachmentLoadError& error) {
            return error;
        }
        return std::nullopt;
    }

    ScratchFolder folder;
    // Installing and keeping the same object lets a test ask afterwards what was handed to
    // recognition. A test that installs another recogniser must ask that one, since this pointer
    // still names the first.
    std::shared_ptr<FakeRecognizer> recognizer = FakeRecognizer::install(QStringLiteral("Erkannter Text einer Seite"));
};
}

TEST_F(AttachmentLoaderTest, PlainTextIsCutAtTheCharacterBudget) {
    // The flag truncated settles two expectations: the attachment's own flag, and whether fullText
    // holds the whole content or nothing.
    struct Row {
        const char* what;
        QString content;
        QString text;
        bool truncated;
    };
    // Each x becomes an e followed by a combining accent, so the string has maxChars visible
    // characters but twice as many UTF-16 units: 11000 for a budget of 5500. It must pass uncut. A
    // cut by QString's size would drop half of it, or could part a letter from its accent.
    const QString composed = QString(ChatAttachment::maxChars, u'x').replace(u'x', QStringLiteral("e\u0301"));
    const Row rows[] = {
        {"6000 characters", QString(6000, u'a'), QString(5500, u'a'), true},
        {"exactly the budget", QString(5500, u'b'), QString(5500, u'b'), false},
        {"two code points per character", composed, composed, false},
        {"one more of two code points", composed + QStringLiteral("e\u0301"), composed, true},
        {"empty", QString(), QString(), false},
        {"not trimmed", QStringLiteral("\n  Notiz  \n"), QStringLiteral("\n  Notiz  \n"), false},
    };
    for (const Row& row : rows) {
        const ChatAttachment attachment = load(QStringLiteral("notiz.txt"), row.content.toUtf8());
        EXPECT_EQ(attachment.kind, Kind::text) << row.what;
        EXPECT_EQ(attachment.name, QStringLiteral("notiz.txt")) << row.what;
        EXPECT_EQ(attachment.text, row.text) << row.what;
        EXPECT_EQ(attachment.truncated, row.truncated) << row.what;
        // The whole text is kept beside the cut one just when something was cut. For the 6000
        // characters that means 5500 in text and 6000 in fullText; at exactly 5500 fullText stays
        // empty.
        EXPECT_EQ(attachment.fullText, row.truncated ? std::optional(row.content) : std::nullopt) << row.what;
    }
}

TEST_F(AttachmentLoaderTest, TextThatIsNotUtf8IsReadAsWindows1252) {
    // FC and DF are no valid UTF-8 here, which is what makes the loader turn to Windows-1252. The
    // literal is split before the e because a hex escape takes in each hex digit that follows it.
    EXPECT_EQ(load(QStringLiteral("alt.txt"), "Gr\xFC\xDF" "e aus K\xF6ln").text, QStringLiteral("Grüße aus Köln"));
    // This one is valid UTF-8 with a byte-order mark in front. The mark must not survive as an
    // invisible first character of the text.
    EXPECT_EQ(load(QStringLiteral("neu.txt"), "\xEF\xBB\xBFGrüße").text, QStringLiteral("Grüße"));
    // The bytes 80, 84, 93 and 96 lie in the range where Latin-1 has control characters and
    // Windows-1252 has the euro sign, quotation marks and the dash. Umlauts alone would not tell
    // the two encodings apart.
    EXPECT_EQ(load(QStringLiteral("preis.txt"), "\x84" "Fr\xFC" "hst\xFC" "ck\x93 \x96 12 \x80").text,
              QStringLiteral("\u201EFrühstück\u201C \u2013 12 \u20AC"));
}

// What a spreadsheet writes when it saves CSV on a desktop, or "Unicode text".
TEST_F(AttachmentLoaderTest, TablesInWindows1252AndUtf16ReadAsTheirCharacters) {
    // A fixture that cannot be opened gives empty bytes rather than an error here, so it shows up
    // as a failure of the checks on the table.
    const auto fixture = [](const QString& name) {
        QFile file(TestEnvironment::fixturePath(QStringLiteral("documents/") + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const ChatAttachment card = load(QStringLiteral("kreditkarte.csv"), fixture(QStringLiteral("kreditkarte-cp1252.csv")));
    ASSERT_TRUE(card.table);
    EXPECT_EQ(card.table->header.first(), QStringLiteral("Umsatz getätigt von"));
    EXPECT_EQ(card.table->rows.at(0).at(8), QStringLiteral("CAFÉ \u201EAM TOR\u201C \u2013 Frühstück \u20AC"));

    const QByteArray unicodeText = fixture(QStringLiteral("haushalt-utf16.csv"));
    folder.write(QStringLiteral("haushalt.csv"), unicodeText);
    // UTF-16 puts a zero byte beside each ASCII letter, and zeros are typical of binary files. The
    // check made before loading must let such a table through, or it would be turned away before
    // the loader could decode it.
    EXPECT_EQ(AttachmentLoader::refusal(folder.path(QStringLiteral("haushalt.csv"))), std::nullopt);
    const ChatAttachment household = load(QStringLiteral("haushalt.csv"));
    ASSERT_TRUE(household.table);
    EXPECT_EQ(household.table->header,
              (QStringList{QStringLiteral("Datum"), QStringLiteral("Kategorie"), QStringLiteral("Betrag"), QStringLiteral("Notiz")}));
    EXPECT_EQ(household.table->rows.size(), 4);
    EXPECT_EQ(household.table->rows.at(1).at(3), QStringLiteral("Markt \u201ENord\u201C"));
    // Cells keep the text they had in the file; CSVTable::number turns one into a value when it is
    // asked for.
    EXPECT_EQ(CSVTable::number(household.table->rows.at(0).at(2)), -850);
    // Plain text files take the UTF-16 path as well, not just tables. FEFF in front marks
    // big-endian order and is left out of the text; 0047 after it is the G.
    EXPECT_EQ(load(QStringLiteral("notiz.txt"), QByteArray::fromHex("FEFF0047007200FC00DF0065")).text, QStringLiteral("Grüße"));
}

// "Unicode text" without its byte-order mark, in either byte order, and a file whose
// second half a Windows program appended.
TEST_F(AttachmentLoaderTest, Utf16WithoutAMarkAndLinesOfTwoEncodingsReadAsTheirCharacters) {
    const QString csv = QStringLiteral("Datum;Kategorie;Betrag\n01.03.2025;Möbel;-850,00\n02.03.2025;Café;12,50\n");
    // Splits each UTF-16 unit into its two bytes and joins them in the order asked for, without a
    // mark in front. The ö, U+00F6, becomes F6 00 in little-endian and 00 F6 in big-endian order.
    const auto utf16 = [&csv](QSysInfo::Endian order) {
        QByteArray bytes;
        for (const QChar c : csv) {
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            bytes += order == QSysInfo::LittleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                                                     : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return bytes;
    };
    for (const QSysInfo::Endian order : {QSysInfo::LittleEndian, QSysInfo::BigEndian}) {
        // Both rounds use the same name, so the second overwrites the first and nothing but the
        // byte order differs between them.
        folder.write(QStringLiteral("ohne-bom.csv"), utf16(order));
        EXPECT_EQ(AttachmentLoader::refusal(folder.path(QStringLiteral("ohne-bom.csv"))), std::nullopt);
        const ChatAttachment table = load(QStringLiteral("ohne-bom.csv"));
        ASSERT_TRUE(table.table) << int(order);
        EXPECT_EQ(table.table->rows.at(0).at(1), QStringLiteral("Möbel"));
        EXPECT_EQ(table.table->rows.at(1).at(1), QStringLiteral("Café"));
    }

    // The first row holds ö as the UTF-8 pair C3 B6, while the next two hold é, ü and the euro
    // sign as single Windows-1252 bytes. The encoding has to be settled line by line: one choice
    // for the whole file would garble either Möbel or Café.
    const QByteArray mixed = "Datum;Kategorie;Betrag\n01.03.2025;M\xC3\xB6" "bel;-850,00\n"
                             "02.03.2025;Caf\xE9;12,50\n03.03.2025;B\xFC" "cher \x80;7\n";
    const ChatAttachment pieced = load(QStringLiteral("gemischt.csv"), mixed);
    ASSERT_TRUE(pieced.table);
    EXPECT_EQ(pieced.table->rows.at(0).at(1), QStringLiteral("Möbel"));
    EXPECT_EQ(pieced.table->rows.at(1).at(1), QStringLiteral("Café"));
    EXPECT_EQ(pieced.table->rows.at(2).at(1), QStringLiteral("Bücher \u20AC"));
    // E9 is also the first byte of a three-byte UTF-8 sequence. At the very end of a file it could
    // pass for a sequence that was cut off, although the line before it is proper UTF-8.
    EXPECT_EQ(load(QStringLiteral("ende.txt"), "Gr\xC3\xBC\xC3\x9F" "e\naus dem Caf\xE9").text, QStringLiteral("Grüße\naus dem Café"))
        << "a Windows-1252 letter as the last byte is no UTF-8 sequence cut short";
    // The length is given because the data holds zeros; without it QByteArray would stop at the
    // first one. Read as little-endian UTF-16 the values are the control characters 1 to 4, so
    // zeros in every second place are not enough to call a file text.
    EXPECT_TRUE(refusal(QStringLiteral("zahlen.txt"), QByteArray("\x01\x00\x02\x00\x03\x00\x04\x00", 8)))
        << "16-bit numbers have the zeros of UTF-16 but are no text";
}

TEST_F(AttachmentLoaderTest, EveryAttachmentGetsItsOwnId) {
    // Name and content are the same in both loads, so the id cannot be derived from either of
    // them.
    EXPECT_NE(load(QStringLiteral("a.txt"), "x").id, load(QStringLiteral("a.txt"), "x").id);
}

// OpenDocument ones too: an .ods was told it is no OpenDocument file.
TEST_F(AttachmentLoaderTest, SpreadsheetsAndPresentationsAreRefusedWhateverTheyHold) {
    for (const QString& name : {QStringLiteral("Umsatz.xlsx"), QStringLiteral("ALT.XLS"), QStringLiteral("b.numbers"),
                                QStringLiteral("Vortrag.Key"), QStringLiteral("d.pptx"), QStringLiteral("Kasse.ods"),
                                QStringLiteral("Folien.ODP")}) {
        // The content is a readable table on purpose: the refusal must come from the ending of the
        // name. The list mixes upper and lower case, so endings have to be compared without regard
        // to case.
        const std::optional<AttachmentLoadError> error = refusal(name, "a;b\n1;2");
        ASSERT_TRUE(error) << name.toStdString();
        EXPECT_EQ(error->kind(), Case::unsupported);
        // The message quotes the name as it was given, so ALT.XLS is not shown in lower case.
        EXPECT_EQ(error->errorDescription(),
                  QStringLiteral("\u00BB") + name +
                      QStringLiteral("\u00AB: Dieses Format kann ich nicht lesen. Tabellen bitte als CSV exportieren, "
                                     "Präsentationen als PDF."));
    }
}

TEST_F(AttachmentLoaderTest, CsvWithSemicolonsAndGermanDecimalsBecomesATable) {
    QFile fixture(TestEnvironment::fixturePath(QStringLiteral("documents/umsaetze.csv")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const ChatAttachment attachment = load(QStringLiteral("umsaetze.csv"), fixture.readAll());

    EXPECT_EQ(attachment.kind, Kind::table);
    EXPECT_EQ(attachment.icon(), QStringLiteral("tablecells"));
    ASSERT_TRUE(attachment.table);
    EXPECT_EQ(attachment.table->header.at(2), QStringLiteral("Empfänger"));
    EXPECT_EQ(attachment.table->rows.size(), 5);
    // The expected cell holds plain quotation marks, and another recipient, "Bäckerei Müller;
    // Filiale 2", holds the separator itself. Splitting lines at each semicolon would break such
    // rows apart.
    EXPECT_EQ(attachment.table->rows.at(3).at(2), QStringLiteral("Firma \"Nordlicht\" GmbH"));
    // The text opens with a profile of the columns and then lists the rows. Dates and numbers are
    // summed up by their range, other columns by how often each value occurs. The amounts run from
    // -1.250,00 to 3.412,77 and the profile drops the empty decimals of the first, giving -1.250,
    // while the rows keep the spelling of the file.
    EXPECT_EQ(attachment.text,
              QStringLiteral(
                  "Steckbrief der Tabelle: 5 Zeilen, Spalten: Buchungstag, Kategorie, Empfänger, Betrag (EUR), Währung\n"
                  "\u2022 Buchungstag: Datumsangaben von 01.03.2025 bis 12.03.2025.\n"
                  "\u2022 Kategorie: Lebensmittel (2\u00D7), Miete (1\u00D7), Gehalt (1\u00D7), Freizeit (1\u00D7).\n"
                  "\u2022 Empfänger: Bäckerei Müller; Filiale 2 (1\u00D7), Hausverwaltung Nord (1\u00D7), Markt am Eck "
                  "(1\u00D7), Firma \"Nordlicht\" GmbH (1\u00D7), Kino (1\u00D7).\n"
                  "\u2022 Betrag (EUR): Zahlen von -1.250 bis 3.412,77.\n"
                  "\u2022 Währung: EUR (5\u00D7).\n\n"
                  "Zeilen:\n"
                  "Buchungstag | Kategorie | Empfänger | Betrag (EUR) | Währung\n"
                  "01.03.2025 | Lebensmittel | Bäckerei Müller; Filiale 2 | -12,50 | EUR\n"
                  "03.03.2025 | Miete | Hausverwaltung Nord | -1.250,00 | EUR\n"
                  "05.03.2025 | Lebensmittel | Markt am Eck | -48,15 | EUR\n"
                  "10.03.2025 | Gehalt | Firma \"Nordlicht\" GmbH | 3.412,77 | EUR\n"
                  "12.03.2025 | Freizeit | Kino | -22,00 | EUR\n"));
    // Profile and rows together stay within the character budget, so there is no longer text to
    // keep aside.
    EXPECT_FALSE(attachment.truncated);
    EXPECT_EQ(attachment.fullText, std::nullopt);
}

TEST_F(AttachmentLoaderTest, TsvBecomesATableAndSingleColumnsStayText) {
    QFile fixture(TestEnvironment::fixturePath(QStringLiteral("documents/messwerte.tsv")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const ChatAttachment tsv = load(QStringLiteral("Messwerte.TSV"), fixture.readAll());
    EXPECT_EQ(tsv.kind, Kind::table);
    // The profile writes numbers the German way whatever the file uses: the 2.1 in the row below
    // appears here as 2,1. The row itself is left as it was.
    EXPECT_TRUE(tsv.text.contains(QStringLiteral("\u2022 Temperatur: Zahlen von -18,5 bis 2,1.")));
    EXPECT_TRUE(tsv.text.contains(QStringLiteral("Malmö | 2025-01-05 | 2.1 | 4.0")));

    // Without a second column there is nothing to lay out as a table, so the file falls back to
    // plain text in spite of its ending, with no profile in front and the final line break kept.
    const ChatAttachment single = load(QStringLiteral("farben.csv"), "Farbe\nRot\nBlau\n");
    EXPECT_EQ(single.kind, Kind::text);
    EXPECT_EQ(single.table, std::nullopt);
    EXPECT_EQ(single.text, QStringLiteral("Farbe\nRot\nBlau\n"));

    EXPECT_EQ(load(QStringLiteral("daten.txt"), "a;b\n1;2").kind, Kind::text) << "only csv and tsv are tables";
}

// What is no file of a person's text is refused before it is read, the same by the loader and
// by the check made without reading: a pipe or device would block the reading for ever.
TEST_F(AttachmentLoaderTest, FoldersSpecialFilesAndBinariesAreRefusedWithTheirReason) {
    // The dot makes the name look like one with an ending. It must still count as a plain folder,
    // unlike the .rtfd package in the next test.
    QDir().mkpath(folder.path(QStringLiteral("Ablage.d")));
    // Opening a pipe for reading waits until someone writes to it, and nobody does here. If the
    // loader opened it, the test would hang rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.path(QStringLiteral("rohr"))).constData(), 0600), 0);
    // Neither link may be judged by its own name: one leads to the pipe and must be refused like
    // the pipe, the other leads nowhere and must count as missing although a directory entry for
    // it exists.
    QFile::link(folder.path(QStringLiteral("rohr")), folder.path(QStringLiteral("verweis.txt")));
    QFile::link(folder.path(QStringLiteral("weg")), folder.path(QStringLiteral("kaputt.txt")));
    // The length of 10 keeps the three zeros at the end, which would otherwise end the string. The
    // literal is split after 7f because the E that follows is a hex digit. Repeated 50 times it
    // makes 500 bytes.
    folder.write(QStringLiteral("programm"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10).repeated(50));
    folder.write(QStringLiteral("archiv.gz"), QByteArray::fromHex("1f8b0800000000000003") + QByteArray(300, '\x13'));
    folder.write(QStringLiteral("steuer.txt"), "Zeile\x1b[1m fett\x1b[0m\n" + QByteArray(200, 'a'));
    const struct {
        QString name;
        Case kind;
        QString description;
    } cases[] = {
        {QStringLiteral("Ablage.d"), Case::folder,
         QStringLiteral("\u00BBAblage.d\u00AB ist ein Ordner. Bitte die Dateien darin einzeln anhängen.")},
        {QStringLiteral("rohr"), Case::notAFile,
         QStringLiteral("\u00BBrohr\u00AB ist keine Datei, sondern etwa eine Pipe oder ein Gerät.")},
        {QStringLiteral("verweis.txt"), Case::notAFile,
         QStringLiteral("\u00BBverweis.txt\u00AB ist keine Datei, sondern etwa eine Pipe oder ein Gerät.")},
        {QStringLiteral("fehlt.txt"), Case::missing, QStringLiteral("\u00BBfehlt.txt\u00AB gibt es nicht.")},
        {QStringLiteral("kaputt.txt"), Case::missing, QStringLiteral("\u00BBkaputt.txt\u00AB gibt es nicht.")},
        {QStringLiteral("programm"), Case::notText,
         QStringLiteral("\u00BBprogramm\u00AB: Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, "
                        "PDF-, Word-, OpenDocument-Text-, RTF-, CSV- und Bilddateien.")},
        {QStringLiteral("archiv.gz"), Case::notText,
         QStringLiteral("\u00BBarchiv.gz\u00AB: Diese Art von Datei kann ich nicht lesen. Lesen kann ich Text-, "
                        "PDF-, Word-, OpenDocument-Text-, RTF-, CSV- und Bilddateien.")},
    };
    // Each case goes through both ways in, the check before loading and the load itself. They must
    // give the same message, so that a user reads one reason whichever of them turns the file
    // away.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<AttachmentLoadError> early = AttachmentLoader::refusal(folder.path(c.name));
        ASSERT_TRUE(early.has_value());
        EXPECT_EQ(early->errorDescription(), c.description);
        // The load is by name, without bytes: writing a file first would create the one that has
        // to be missing, or would write into the pipe.
        try {
            load(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const AttachmentLoadError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.errorDescription(), c.description);
        }
    }
    // A few escape sequences do not make a text binary.
    EXPECT_EQ(AttachmentLoader::refusal(folder.path(QStringLiteral("steuer.txt"))), std::nullopt);
    // The two escape bytes stand among more than 200 ordinary characters. Passing the check is not
    // enough; the file must load as text too.
    EXPECT_EQ(load(QStringLiteral("steuer.txt")).kind, Kind::text);
}

TEST_F(AttachmentLoaderTest, APackageFolderStillGoesToTheDocumentReader) {
    // On disk this package is a folder, so the rule that refuses folders has to make an exception
    // for it. The text comes from the TXT.rtf inside.
    QDir().mkpath(folder.path(QStringLiteral("Notiz.rtfd")));
    folder.write(QStringLiteral("Notiz.rtfd/TXT.rtf"), "{\\rtf1\\ansi Ein Paket voller Text.}");
    EXPECT_EQ(AttachmentLoader::refusal(folder.path(QStringLiteral("Notiz.rtfd"))), std::nullopt);
    const ChatAttachment attachment = load(QStringLiteral("Notiz.rtfd"));
    EXPECT_EQ(attachment.kind, Kind::document);
    EXPECT_EQ(attachment.text, QStringLiteral("Ein Paket voller Text."));
}

// A table costs dozens of bytes of memory per byte of the file: its cap is far lower.
TEST_F(AttachmentLoaderTest, AFileBeyondTheSizeCapIsRefusedUnread) {
    // Each size is one megabyte over its cap. The 17 MB table would be well within the 256 MB
    // allowed for text, so the ending has to be considered before the size is judged.
    const struct {
        QString name;
        qint64 megabytes;
        Case kind;
        QString description;
    } cases[] = {
        {QStringLiteral("riesig.txt"), 257, Case::tooLarge,
         QStringLiteral("\u00BBriesig.txt\u00AB ist zu groß zum Lesen (mehr als 256 MB).")},
        {QStringLiteral("riesig.csv"), 17, Case::tableTooLarge,
         QStringLiteral("\u00BBriesig.csv\u00AB ist als Tabelle zu groß zum Lesen (mehr als 16 MB).")},
    };
    for (const auto& c : cases) {
        QFile huge(folder.path(c.name));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(c.megabytes * 1024 * 1024));  // sparse: costs no disk
        huge.close();

        // The message is compared along with the kind, because it has to name the cap that was
        // really applied, 16 or 256 MB.
        try {
            load(c.name);
            ADD_FAILURE() << "loaded " << c.name.toStdString();
        } catch (const AttachmentLoadError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.errorDescription(), c.description);
        }
    }
}

TEST_F(AttachmentLoaderTest, APdfTextLayerOfFortyCharactersPerPageIsNotRecognised) {
    // Forty characters on a page is the lowest count that still passes for a real text layer; the
    // next test holds the other side of the limit with 39. The length is asserted so that an edit
    // of the sentence cannot move it off the limit unnoticed.
    const QString forty = QStringLiteral("Vierzig Zeichen lang ist dieser Satz ja.");
    ASSERT_EQ(forty.size(), 40);
    const ChatAttachment attachment = load(QStringLiteral("text.pdf"), PdfBuilder().addTextPage({forty}).build());

    EXPECT_EQ(attachment.kind, Kind::pdf);
    EXPECT_EQ(attachment.text, QStringLiteral("PDF mit 1 Seite.\n") + forty);
    // No size noted means that no page was drawn for recognition: a sufficient text layer spares
    // that work altogether.
    EXPECT_TRUE(recognizer->sizes().isEmpty());

    const ChatAttachment two = load(QStringLiteral("zwei.pdf"), PdfBuilder().addTextPage({forty, forty}).addTextPage({forty, forty}).build());
    EXPECT_TRUE(two.text.startsWith(QStringLiteral("PDF mit 2 Seiten.\n") + forty));
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}

TEST_F(AttachmentLoaderTest, AThinTextLayerIsRecognisedWhenThatGivesMore) {
    const QString thin = QStringLiteral("Neununddreißig Zeichen hat dieser Satz.");
    ASSERT_EQ(thin.size(), 39);
    // This takes the place of the fixture's recogniser for the loads that follow, so the sizes
    // have to be read from this object.
    const auto reader = FakeRecognizer::install(QStringLiteral("Neununddreißig Zeichen hat dieser Satz, gut gelesen."));
    const ChatAttachment attachment = load(QStringLiteral("duenn.pdf"), PdfBuilder().addTextPage({thin}).build());
    EXPECT_EQ(attachment.text, QStringLiteral("Eingescanntes PDF mit 1 Seite, Text per Texterkennung gelesen.\n"
                                              "[Seite 1]\nNeununddreißig Zeichen hat dieser Satz, gut gelesen."));
    // The page is drawn for recognition with its longer side at 2000 pixels and the other in
    // proportion.
    EXPECT_EQ(reader->sizes(), (QList<QSize>{QSize(1413, 2000)}));

    // "[Seite 1]\n" and this text are not longer than the text layer.
    const auto terse = FakeRecognizer::install(QStringLiteral("Ein paar Wörter, zu wenige."));
    // Loads the file written above again. The heading has 10 characters and the recognised
    // sentence 27, together 37 against 39 in the text layer, so the layer is kept and the result
    // no longer calls itself scanned.
    EXPECT_EQ(load(QStringLiteral("duenn.pdf")).text, QStringLiteral("PDF mit 1 Seite.\n") + thin);
}

TEST_F(AttachmentLoaderTest, AScannedPdfIsRecognisedUpToTwentyPages) {
    const ChatAttachment three = load(QStringLiteral("scan.pdf"), scannedPdf(3));
    EXPECT_EQ(three.text, QStringLiteral("Eingescanntes PDF mit 3 Seiten, Text per Texterkennung gelesen.\n"
                                         "[Seite 1]\nErkannter Text einer Seite\n\n[Seite 2]\nErkannter Text einer "
                                         "Seite\n\n[Seite 3]\nErkannter Text einer Seite"));

    // The count in the first line is that of the document, 25, while the note beside it says how
    // many were read. Without that note a reader would take the text for the whole document.
    const ChatAttachment many = load(QStringLiteral("lang.pdf"), scannedPdf(25));
    EXPECT_TRUE(many.text.startsWith(QStringLiteral("Eingescanntes PDF mit 25 Seiten, Text per Texterkennung gelesen "
                                                    "(nur die ersten 20 Seiten).\n[Seite 1]\n")));
    EXPECT_TRUE(many.text.contains(QStringLiteral("[Seite 20]")));
    EXPECT_FALSE(many.text.contains(QStringLiteral("[Seite 21]")));
    // The recogniser has noted both loads: three pages from the first and twenty from the second.
    // Pages 21 to 25 were therefore not merely left out of the text but never handed to
    // recognition.
    EXPECT_EQ(recognizer->sizes().size(), 3 + 20);
}

TEST_F(AttachmentLoaderTest, PdfsWithoutReadableTextOrStructureAreRefused) {
    // Recognition runs and finds nothing on the white pages. The headings alone must not count as
    // text, or the file would load with nothing but "[Seite 1]" and "[Seite 2]" in it.
    EXPECT_EQ(refusal(QStringLiteral("leer.pdf"), scannedPdf(2, blank({120, 170})))->errorDescription(),
              QStringLiteral("\u00BBleer.pdf\u00AB enthält keinen lesbaren Text (vielleicht ein eingescanntes PDF "
                             "\u2013 als Bild anhängen hilft)."));
    EXPECT_EQ(refusal(QStringLiteral("falsch.pdf"), "kein PDF")->errorDescription(),
              QStringLiteral("\u00BBfalsch.pdf\u00AB ließ sich nicht lesen."));
}

TEST_F(AttachmentLoaderTest, APdfLockedByAPasswordIsUnreadableOnEveryPath) {
    // The page is a scan, so a loader that got past the password would hand a picture to the
    // recogniser. The check at the end that it noted none covers the three paths at once.
    const QByteArray locked = PdfBuilder().addScanPage(scan()).lockWithPassword().build();

    EXPECT_EQ(refusal(QStringLiteral("geheim.pdf"), locked)->errorDescription(),
              QStringLiteral("\u00BBgeheim.pdf\u00AB ließ sich nicht lesen."));
    // Recognition called directly reports a locked file by an empty text instead of an error. The
    // kind of refusal is chosen by the code that asked for it.
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(locked, 20)).text, QString());
    // Inside a package the same locked PDF counts as a preview that cannot be read, so the user
    // gets the advice on exporting rather than a message about a broken file.
    const std::optional<AttachmentLoadError> preview =
        refusal(QStringLiteral("Geheim.pages"), ZipBuilder().add(QStringLiteral("QuickLook/Preview.pdf"), locked).build());
    EXPECT_EQ(preview->kind(), Case::pagesUnreadable);
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}

TEST_F(AttachmentLoaderTest, APdfCountsThePagesReadAndACancelledLoadStops) {
    const QString forty(40, u'x');
    folder.write(QStringLiteral("drei.pdf"), PdfBuilder().addTextPage({forty}).addTextPage({forty}).addTextPage({forty}).build());
    const QUrl url = QUrl::fromLocalFile(folder.path(QStringLiteral("drei.pdf")));

    // The progress object is shared with the load, so it can be asked for its numbers after the
    // load has ended and cancelled from outside while it runs.
    const auto progress = std::make_shared<LoadProgress>();
    EXPECT_EQ(TestTasks::wait(ChatAttachment::load(url, progress)).kind, Kind::pdf);
    EXPECT_EQ(progress->pages(), (LoadProgress::Pages{3, 3}));

    // Cancelling is heard within a page, so a load cancelled at once reads none.
    const auto cancelled = std::make_shared<LoadProgress>();
    // Cancelled before the load is even created, so the outcome does not depend on timing.
    cancelled->cancel();
    EXPECT_THROW(TestTasks::wait(ChatAttachment::load(url, cancelled)), LoadCancelled);
    // Both numbers are still 0, so the load stopped before it had noted how many pages there are.
    EXPECT_EQ(cancelled->pages(), (LoadProgress::Pages{0, 0}));
}

// One page of six levels of forms, each drawing the next ten times, kept the loader busy
// for good: neither the time budget nor Cancel was heard within a page.
TEST_F(AttachmentLoaderTest, APageOfFormsInFormsIsGivenUpAtTheBudgetOrOnCancel) {
    // The drawings multiply from level to level: ten on each of six levels come to as many as a
    // million, from a file that stays small. Waiting for the page to finish is no option, so the
    // loader has to stop in the middle of it.
    folder.write(QStringLiteral("fächer.pdf"),
                  PdfBuilder().addPage({.lines = {QStringLiteral("Kopf")}, .formLevels = 6, .formTimes = 10}).build());
    const QUrl url = QUrl::fromLocalFile(folder.path(QStringLiteral("fächer.pdf")));

    // A short budget keeps the test quick. The message still speaks of 30 seconds, since its text
    // does not follow the value set here.
    AttachmentLoader::setPdfBudgetForTesting(std::chrono::milliseconds(300));
    try {
        TestTasks::wait(ChatAttachment::load(url));
        ADD_FAILURE() << "loaded";
    } catch (const AttachmentLoadError& error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("\u00BBfächer.pdf\u00AB ist zu lang zum Lesen (mehr als 30 Sekunden)."));
    }
    // The budget is static and outlives the test. Left at 300 ms it would cut off slow files in
    // later tests, and the load below could end by the budget before Cancel is heard.
    AttachmentLoader::setPdfBudgetForTesting(std::nullopt);

    // With the usual budget back in force, an end within 10 seconds can only come from Cancel. The
    // timer's lambda holds the progress by shared pointer, so it stays valid whenever the timer
    // fires.
    const auto progress = std::make_shared<LoadProgress>();
    QTimer::singleShot(300, [progress] { progress->cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(TestTasks::wait(ChatAttachment::load(url, progress)), LoadCancelled);
    EXPECT_LT(clock.elapsed(), 10000);

    // Drawing the page for text recognition hears Cancel too.
    const auto recognising = std::make_shared<LoadProgress>();
    QTimer::singleShot(300, [recognising] { recognising->cancel(); });
    clock.restart();
    // Here Cancel shows as an empty text, not as LoadCancelled as in the load above. A caller of
    // ocrPDF that needs to tell the two apart has to look at the progress itself.
    EXPECT_EQ(TestTasks::wait(PictureAttachment::ocrPDF(folder.read(QStringLiteral("fächer.pdf")), 20, recognising)).text, QString());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}

// A page of 800 bytes, a tiling pattern of tiny glyphs, was drawn for text recognition for a
// quarter of an hour, deaf to Cancel.
TEST_F(AttachmentLoaderTest, APatternPageIsGivenUpAtTheBudgetWithTheReasonOrOnCancel) {
    folder.write(QStringLiteral("muster.pdf"), HostilePdfs::patternOfGlyphs());
    const QUrl url = QUrl::fromLocalFile(folder.path(QStringLiteral("muster.pdf")));

    // The page has too little text to be taken from its layer, so the time goes into drawing it
    // for recognition. The limit of 2500 ms checked below is this budget plus two seconds to stop
    // the drawing.
    AttachmentLoader::setPdfBudgetForTesting(std::chrono::milliseconds(500));
    QElapsedTimer clock;
    clock.start();
    try {
        TestTasks::wait(ChatAttachment::load(url));
        ADD_FAILURE() << "loaded";
    } catch (const AttachmentLoadError& error) {
        EXPECT_EQ(error.errorDescription(),
                  QStringLiteral("\u00BBmuster.pdf\u00AB ist zu lang zum Lesen (mehr als 30 Sekunden)."));
    }
    EXPECT_LT(clock.elapsed(), 2500);
    AttachmentLoader::setPdfBudgetForTesting(std::nullopt);

    const auto progress = std::make_shared<LoadProgress>();
    QTimer::singleShot(500, [progress] { progress->cancel(); });
    clock.restart();
    EXPECT_THROW(TestTasks::wait(ChatAttachment::load(url, progress)), LoadCancelled);
    // Counted from the start of the load: half a second until the timer cancels, and two seconds
    // for the drawing to end.
    EXPECT_LT(clock.elapsed(), 500 + 2000);
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}

// A page tree stating two billion pages read as no page at all, and so as a file without text.
TEST_F(AttachmentLoaderTest, APdfWhosePageTreeOverstatesItsCountIsReadByItsPages) {
    // At 44 characters the line is above the forty that make a text layer, so the page is not sent
    // to recognition and the result shows the page count alone.
    const QString line = QStringLiteral("Ein echter Text, lang genug für keinen Scan.");
    // The number of pages in the text must be that of the pages found, 1, and not the two billion
    // the file states.
    const ChatAttachment attachment =
        load(QStringLiteral("zuviel.pdf"), PdfBuilder().addTextPage({line}).statePageCount(2000000000).build());
    EXPECT_EQ(attachment.kind, Kind::pdf);
    EXPECT_EQ(attachment.text, QStringLiteral("PDF mit 1 Seite.\n") + line);
}

TEST_F(AttachmentLoaderTest, ImagesAreFlattenedAndRecognised) {
    // The longer side is brought down to 2000 pixels and the other follows: 4000 by 3000 becomes
    // 2000 by 1500. Recognition and the stored picture get the same size.
    const ChatAttachment photo = load(QStringLiteral("foto.png"), TestPhotos::png(scan({4000, 3000})));
    EXPECT_EQ(photo.kind, Kind::image);
    EXPECT_EQ(photo.icon(), QStringLiteral("photo"));
    EXPECT_EQ(photo.text, QStringLiteral("Im Bild erkannter Text:\nErkannter Text einer Seite"));
    EXPECT_EQ(recognizer->sizes(), QList<QSize>{QSize(2000, 1500)});
    ASSERT_TRUE(photo.image);
    EXPECT_EQ(QImage::fromData(*photo.image).size(), QSize(2000, 1500));
    EXPECT_FALSE(photo.truncated);

    // A picture without text is still worth attaching, unlike a PDF without text, so it loads with
    // an empty text and without the heading. At 800 by 600 it is below the limit and is not
    // enlarged.
    const ChatAttachment empty = load(QStringLiteral("wolke.PNG"), TestPhotos::png(blank({800, 600})));
    EXPECT_EQ(empty.kind, Kind::image);
    EXPECT_EQ(empty.text, QString());
    ASSERT_TRUE(empty.image);
    EXPECT_EQ(QImage::fromData(*empty.image).size(), QSize(800, 600));

    EXPECT_EQ(refusal(QStringLiteral("kaputt.jpg"), "kein Bild")->kind(), Case::unreadable);
}

// A progressive JPEG of 22,500 × 33,300 pixels took 4.6 GB to decode, though it was decoded to
// an eighth: it is refused, with the reason, before decoding.
TEST_F(AttachmentLoaderTest, APictureThatCannotBeDecodedWithinBoundsIsRefusedWithTheReason) {
    // A tiny real JPEG whose header is then made to state a huge size. The refusal has to come
    // from the stated size, since there are no such pixels to decode.
    const QByteArray progressive = TestPhotos::whiteJpeg({64, 48}, QImage::Format_RGB32, true);
    const std::optional<AttachmentLoadError> huge =
        refusal(QStringLiteral("plan.jpg"), TestPhotos::statingSize(progressive, {22500, 33300}));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->errorDescription(),
              QStringLiteral("\u00BBplan.jpg\u00AB ist als Bild zu groß zum Lesen (braucht entpackt mehr als 1024 MB). "
                             "Eine verkleinerte Kopie lässt sich anhängen."));
    EXPECT_TRUE(recognizer->sizes().isEmpty());

    // The same bytes with their true size load without trouble, so it was the size that led to the
    // refusal and not the progressive encoding.
    EXPECT_EQ(load(QStringLiteral("klein.jpg"), progressive).kind, Kind::image);
}

// Only the progressive JPEG said it was too large; a PNG, GIF, BMP or TIFF stating the same
// size was merely "unreadable", and so was a 1-bit PNG, counted at 1 bit a pixel though it is
// decoded at 32. The figure said is the limit the decoding is held to.
TEST_F(AttachmentLoaderTest, EveryFormatStatingAHugeSizeIsRefusedForItsSize) {
    // That is 3.6 billion pixels. At 32 bits each they take about 14 GB, far over the limit of
    // 1024 MB; at 1 bit each they would take about 430 MB and slip under it. Hence the row with
    // the 1-bit PNG.
    const QSize huge(60000, 60000);
    // Inside a row, refusal is the expected kind; the fixture's method of the same name is called
    // in the loop. The small files are broken in the same manner or cut short, and show that a
    // decoding failure is not blamed on size by default.
    const struct {
        const char* name;
        QByteArray file;
        Case refusal;
    } cases[] = {
        {"plan.png", HostilePictures::pngStating(huge), Case::imageTooLarge},
        {"schwarzweiss.png", HostilePictures::oneBitPngStating(huge), Case::imageTooLarge},
        {"plan.gif", HostilePictures::gifStating(huge), Case::imageTooLarge},
        {"plan.bmp", HostilePictures::bmpStating(huge), Case::imageTooLarge},
        {"plan.tiff", HostilePictures::tiffStating(huge), Case::imageTooLarge},
        {"plan.jpg", TestPhotos::statingSize(TestPhotos::whiteJpeg({64, 48}, QImage::Format_RGB32, true), huge),
         Case::imageTooLarge},
        // As broken, but small: their size is not why.
        {"klein.png", HostilePictures::pngStating({100, 100}), Case::unreadable},
        {"kleinschwarzweiss.png", HostilePictures::oneBitPngStating({100, 100}), Case::unreadable},
        {"klein.gif", HostilePictures::gifStating({100, 100}).left(20), Case::unreadable},
        {"klein.bmp", HostilePictures::bmpStating({100, 100}).left(30), Case::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AttachmentLoadError> refused = refusal(QString::fromLatin1(c.name), c.file);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->kind(), c.refusal);
    }
    // The wording is checked on a GIF as well, so that the advice to attach a smaller copy is not
    // tied to JPEG.
    EXPECT_EQ(refusal(QStringLiteral("plan.gif"), HostilePictures::gifStating(huge))->errorDescription(),
              QStringLiteral("\u00BBplan.gif\u00AB ist als Bild zu groß zum Lesen (braucht entpackt mehr als 1024 MB). "
                             "Eine verkleinerte Kopie lässt sich anhängen."));
    EXPECT_TRUE(recognizer->sizes().isEmpty());
}

// An SVG of 3 KB whose groups use the group before four times read for two minutes, deaf
// to Cancel: it gets the budget and Cancel of a page.
TEST_F(AttachmentLoaderTest, APictureThatDrawsWithoutEndIsGivenUpAtTheBudgetOrOnCancel) {
    folder.write(QStringLiteral("verschachtelt.svg"), HostilePictures::nestedUses());
    const QUrl url = QUrl::fromLocalFile(folder.path(QStringLiteral("verschachtelt.svg")));

    // Pictures obey the same budget setting as PDFs, despite the name of the function. The load
    // has one more second after it to come to an end.
    AttachmentLoader::setPdfBudgetForTesting(std::chrono::milliseconds(1000));
    QElapsedTimer clock;
    clock.start();
    try {
        TestTasks::wait(ChatAttachment::load(url));
        ADD_FAILURE() << "loaded";
    } catch (const AttachmentLoadError& error) {
        EXPECT_EQ(error.kind(), Case::tooLong);
    }
    EXPECT_LT(clock.elapsed(), 1000 + 1000);
    AttachmentLoader::setPdfBudgetForTesting(std::nullopt);

    const auto progress = std::make_shared<LoadProgress>();
    // Started in the timer's callback, so it measures how long the load takes to obey Cancel,
    // without the half second before it.
    QElapsedTimer sinceCancel;
    QTimer::singleShot(500, [&] {
        progress->cancel();
        sinceCancel.start();
    });
    EXPECT_THROW(TestTasks::wait(ChatAttachment::load(url, progress)), LoadCancelled);
    // The clock is valid only if the timer fired. Otherwise the load ended for some other reason,
    // and the time measured below would mean nothing.
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_TRUE(recognizer->sizes().isEmpty());

    // An SVG that draws at once is read as any picture.
    EXPECT_EQ(load(QStringLiteral("flach.svg"), HostilePictures::nestedUses(2, 2)).kind, Kind::image);
}

namespace {
// Reads a picture in 0.4 s, as many at once as it is given, and notes how many that were.
class SlowRecognizer final : public TextRecognizer {
public:
    // The picture is ignored; what counts is when calls begin and end. Waiting by co_await gives
    // control back to the event loop, so further calls can enter while this one sleeps, and
    // reading shows how many are inside.
    QCoro::Task<QString> recognize(QImage) override {
        // The callback is emptied before it is called, so it runs for one picture and not for
        // those that follow.
        if (whenReading)
            std::exchange(whenReading, nullptr)();
        // The count goes up before it is compared. Three calls that enter before the first has
        // slept its 0.4 s bring reading to 3 and leave mostAtOnce at 3, even after all have left.
        mostAtOnce = std::max(mostAtOnce, ++reading);
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        --reading;
        ++read;
        co_return QStringLiteral("Plakattext");
    }

    int reading = 0;
    int mostAtOnce = 0;
    // Goes up when a reading ends, so a picture that is still being read is not counted.
    int read = 0;
    // Called once, when the first picture is being read.
    std::function<void()> whenReading;
};

// How many pictures were read when the load was cancelled; -1 when it was not.
QCoro::Task<int> readWhenCancelled(QCoro::Task<ChatAttachment> loading, std::shared_ptr<SlowRecognizer> recognizer) {
    // Both arguments are taken by value, so the task and the recogniser live in the coroutine's
    // frame while it is suspended. Errors other than a cancelled load pass through to whoever
    // waits for it.
    try {
        co_await loading;
    } catch (const LoadCancelled&) {
        co_return recognizer->read;
    }
    co_return -1;
}

// The loads are already running when they arrive, as a QCoro task starts when it is created.
// Waiting for them in turn therefore does not put them in a queue; it merely gathers the results
// in the order they were given.
QCoro::Task<QList<ChatAttachment>> everyOne(std::vector<QCoro::Task<ChatAttachment>> loads) {
    QList<ChatAttachment> loaded;
    for (QCoro::Task<ChatAttachment>& loading : loads)
        loaded.append(co_await loading);
    co_return loaded;
}
}

// Each picture sent side by side was decoded at once and its pixels waited for recognition,
// which reads one at a time: the app grew with the number sent. Three are underway at a time,
// and one cancelled while it waits for its turn ends at once.
TEST_F(AttachmentLoaderTest, PicturesSentSideBySideAreDecodedAndReadThreeAtATime) {
    const auto slow = std::make_shared<SlowRecognizer>();
    TextRecognizer::install(slow);
    std::vector<QCoro::Task<ChatAttachment>> loads;
    // Six is twice the number allowed at once, so some must wait. Each load starts as soon as it
    // is created, and the picture to be cancelled comes after them and finds no free place.
    for (int index = 0; index < 6; ++index) {
        const QString name = QStringLiteral("plakat-%1.png").arg(index);
        folder.write(name, TestPhotos::png(scan()));
        loads.push_back(ChatAttachment::load(QUrl::fromLocalFile(folder.path(name))));
    }
    folder.write(QStringLiteral("letztes.png"), TestPhotos::png(scan()));
    const auto progress = std::make_shared<LoadProgress>();
    QCoro::Task<int> last =
        readWhenCancelled(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("letztes.png"))), progress),
                          slow);
    // The load has been started but the event loop has not been run since, so the picture is
    // cancelled while it is still in line.
    progress->cancel();

    // None of the six had been read when the cancelled one ended. Had it stayed until its turn
    // came, earlier pictures would have been finished and the number would be above 0.
    EXPECT_EQ(TestTasks::wait(std::move(last)), 0);
    const QList<ChatAttachment> loaded = TestTasks::wait(everyOne(std::move(loads)));
    ASSERT_EQ(loaded.size(), 6);
    for (const ChatAttachment& poster : loaded)
        EXPECT_EQ(poster.text, QStringLiteral("Im Bild erkannter Text:\nPlakattext"));
    // Six and not seven: the cancelled picture never reached the recogniser.
    EXPECT_EQ(slow->read, 6);
    // An upper bound, because how many readings overlap depends on how fast the pictures are
    // decoded.
    EXPECT_LE(slow->mostAtOnce, 3);
}

// Every picture sent side by side was read into memory at once and waited for its turn
// holding its file. A waiting picture holds nothing but its path: its file is read when its
// turn comes, so one removed while it waits is missing.
TEST_F(AttachmentLoaderTest, APictureWaitingForItsTurnHasNotReadItsFile) {
    const auto slow = std::make_shared<SlowRecognizer>();
    TextRecognizer::install(slow);
    std::vector<QCoro::Task<ChatAttachment>> loads;
    // Three pictures take up the places there are, which makes the fourth one wait.
    for (int index = 0; index < 3; ++index) {
        const QString name = QStringLiteral("plakat-%1.png").arg(index);
        folder.write(name, TestPhotos::png(scan()));
        loads.push_back(ChatAttachment::load(QUrl::fromLocalFile(folder.path(name))));
    }
    folder.write(QStringLiteral("wartet.png"), TestPhotos::png(scan()));
    const QString waiting = folder.path(QStringLiteral("wartet.png"));
    QCoro::Task<ChatAttachment> last = ChatAttachment::load(QUrl::fromLocalFile(waiting));
    // The file goes when a picture is first being read, at a time when the fourth has been started
    // but has no place yet. Had its bytes been read at the start, removing the file would change
    // nothing and the load would succeed.
    slow->whenReading = [waiting] { QFile::remove(waiting); };

    EXPECT_EQ(TestTasks::wait(everyOne(std::move(loads))).size(), 3);
    try {
        TestTasks::wait(std::move(last));
        ADD_FAILURE() << "loaded";
    } catch (const AttachmentLoadError& error) {
        EXPECT_EQ(error.kind(), Case::missing);
    }
    EXPECT_EQ(slow->read, 3);
}

// Without its drawing program (a helper elsewhere on PATH was run instead) every scanned page
// "contained no readable text": the user reads that text recognition is not available.
TEST_F(AttachmentLoaderTest, WithoutTheDrawingProgramScansAndPicturesSayTextRecognitionIsNotAvailable) {
    // An empty folder is given as the place of the drawing program, so that it cannot be found.
    // The fixture's recogniser is still installed: the refusal is about the program, not about
    // recognition itself.
    const ScratchFolder empty;
    PageRenderProcess::setProgramFolderForTesting(empty.path());
    const std::optional<AttachmentLoadError> scanned = refusal(QStringLiteral("scan.pdf"), scannedPdf(2));
    const std::optional<AttachmentLoadError> photo = refusal(QStringLiteral("foto.png"), TestPhotos::png(scan()));
    // Put back before the assertions, because a failed ASSERT leaves the test at once and would
    // leave the setting in place for the tests after it.
    PageRenderProcess::setProgramFolderForTesting(std::nullopt);
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->errorDescription(),
              QStringLiteral("\u00BBscan.pdf\u00AB ließ sich nicht lesen: Die Texterkennung ist nicht verfügbar (das "
                             "Hilfsprogramm velmora-render-page fehlt oder funktioniert nicht). Velmora neu zu "
                             "installieren hilft."));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->kind(), Case::recognitionUnavailable);
    EXPECT_TRUE(recognizer->sizes().isEmpty());

    // A PDF with its text needs no drawing.
    PageRenderProcess::setProgramFolderForTesting(empty.path());
    // Sixty characters on the page are more than the forty of a text layer, so the missing program
    // is not needed and must not stand in the way.
    const ChatAttachment text = load(QStringLiteral("text.pdf"), PdfBuilder().addTextPage({QString(60, u'x')}).build());
    PageRenderProcess::setProgramFolderForTesting(std::nullopt);
    EXPECT_EQ(text.kind, Kind::pdf);
}

// A decoded 2000 × 1500 photo takes 12 MB: hundreds of pending pictures took gigabytes.
// The model is shown a JPEG or PNG file (the one attached, when it needs no change).
TEST_F(AttachmentLoaderTest, APictureWaitsCompressedAtTheSizeTheModelSees) {
    // The black corner takes a tenth of each side and the rest is transparent. Scaled by two
    // thirds the picture becomes 2000 by 666, with the fraction of 666.67 dropped.
    QImage seeThrough(3000, 1000, QImage::Format_ARGB32);
    seeThrough.fill(Qt::transparent);
    QPainter(&seeThrough).fillRect(QRect(0, 0, 300, 100), Qt::black);
    const QByteArray smallPhoto = TestPhotos::encoded(TestPhotos::photo({1600, 1200}), "JPEG", 90);
    // The last field says whether the stored bytes must be those of the file. That holds for a
    // JPEG or PNG already within 2000 pixels; a larger picture is encoded anew, and so is a WebP
    // or TIFF even if its size fits. The largest, 16000 by 16000, takes about 977 MB at 4 bytes a
    // pixel, just under the limit of 1024 MB.
    const struct {
        const char* name;
        QByteArray file;
        QSize shown;
        QByteArray format;
        bool theFileItself;
    } cases[] = {
        {"klein.jpg", smallPhoto, {1600, 1200}, "jpeg", true},
        {"gross.jpg", TestPhotos::encoded(TestPhotos::photo({2400, 1800}), "JPEG", 90), {2000, 1500}, "jpeg", false},
        {"genau.png", TestPhotos::png(scan({2000, 1500})), {2000, 1500}, "png", true},
        {"folie.png", TestPhotos::png(seeThrough), {2000, 666}, "png", false},
        {"riesig.png", TestPhotos::largePng({16000, 16000}), {2000, 2000}, "png", false},
        {"wand.webp", TestPhotos::encoded(TestPhotos::photo({2200, 1650}), "WEBP", 80), {2000, 1500}, "jpeg", false},
        {"scan.tiff", TestPhotos::encoded(scan({1000, 1400}), "TIFF"), {1000, 1400}, "png", false},
    };
    for (const auto& c : cases) {
        const ChatAttachment attached = load(QString::fromLatin1(c.name), c.file);
        EXPECT_EQ(attached.kind, Kind::image) << c.name;
        ASSERT_TRUE(attached.image) << c.name;
        // QBuffer works on a byte array it can change and does not copy it, so the attachment's
        // constant bytes are copied into a variable that outlives the reader.
        QByteArray kept = *attached.image;
        QBuffer buffer(&kept);
        QImageReader reader(&buffer);
        // The reader has a buffer and no file name, so the format comes from the bytes themselves,
        // not from an ending.
        EXPECT_EQ(reader.format(), c.format) << c.name;
        const QImage shown = reader.read();
        EXPECT_EQ(shown.size(), c.shown) << c.name;
        // Fewer bytes than pixels. For 2000 by 1500 that is under 3 million bytes against 12
        // million decoded, so pixels kept uncompressed would fail here.
        EXPECT_LT(attached.image->size(), qsizetype(c.shown.width()) * c.shown.height()) << c.name;
        EXPECT_EQ(*attached.image == c.file, c.theFileItself) << c.name;
        // The sizes of the earlier rows are still in the list, and the last one belongs to this
        // row. Recognition gets the picture at the size the model sees.
        EXPECT_EQ(recognizer->sizes().last(), c.shown) << c.name;
    }
    // Loaded again from the file the loop left behind. The pixel at 1999, 665 is the last one of
    // the 2000 by 666 picture and was transparent, so it shows the colour put behind it; the one
    // at 0, 0 lies in the black corner.
    const QImage flattened = QImage::fromData(*load(QStringLiteral("folie.png")).image);
    EXPECT_EQ(flattened.pixelColor(1999, 665), QColor(Qt::white));
    EXPECT_EQ(flattened.pixelColor(0, 0), QColor(Qt::black));
}

// Qt refuses to decode more than 256 MB of pixels unless told otherwise.
TEST_F(AttachmentLoaderTest, AnImageOfSixtyFourMegapixelsIsRead) {
    const ChatAttachment poster = load(QStringLiteral("plakat.png"), TestPhotos::png(scan({8000, 8000})));
    EXPECT_EQ(poster.kind, Kind::image);
    ASSERT_TRUE(poster.image);
    // Both sides are divided by four, which brings them to the limit of 2000.
    EXPECT_EQ(QImage::fromData(*poster.image).size(), QSize(2000, 2000));
}

TEST_F(AttachmentLoaderTest, WordProcessorDocumentsGiveTheirTrimmedText) {
    const QString paragraph = QStringLiteral("<w:p><w:r><w:t>%1</w:t></w:r></w:p>");
    const ChatAttachment letter =
        load(QStringLiteral("Brief.docx"), OfficeFiles::docx(paragraph.arg(QStringLiteral("Liebe Grüße"))));
    EXPECT_EQ(letter.kind, Kind::document);
    EXPECT_EQ(letter.icon(), QStringLiteral("doc.text.fill"));
    EXPECT_EQ(letter.text, QStringLiteral("Liebe Grüße"));

    // Documents share the budget of plain text: 5500 of the 6000 characters are shown and the
    // whole is kept in fullText.
    const QString longText(6000, u'w');
    const ChatAttachment longer = load(QStringLiteral("lang.odt"),
                                       OfficeFiles::odt(QStringLiteral("<text:p>%1</text:p>").arg(longText)));
    EXPECT_EQ(longer.text, QString(5500, u'w'));
    EXPECT_TRUE(longer.truncated);
    EXPECT_EQ(longer.fullText, longText);

    QFile rtf(TestEnvironment::fixturePath(QStringLiteral("documents/brief.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // The expected text mixes Polish and Russian letters with German ones. Windows-1252 has no
    // Cyrillic and no Ł, so the RTF's own encoding of characters has to be followed. The tab
    // between the table-like words is kept.
    EXPECT_EQ(load(QStringLiteral("brief.rtf"), rtf.readAll()).text,
              QStringLiteral("Grüße aus Köln\nStraße \u2013 Preis: 12 \u20AC\nŁódź\nSmörgås Москва\nName\tWert Beispiel"));
}

TEST_F(AttachmentLoaderTest, DocumentsWithoutTextOrThatCannotBeReadAreRefused) {
    // A proper document with an empty paragraph is told apart from one that cannot be opened: the
    // first has no text, the next two are unreadable.
    EXPECT_EQ(refusal(QStringLiteral("leer.docx"), OfficeFiles::docx(QStringLiteral("<w:p/>")))->kind(), Case::noText);
    EXPECT_EQ(refusal(QStringLiteral("kaputt.docx"), "kein Zip")->kind(), Case::unreadable);
    EXPECT_EQ(refusal(QStringLiteral("kaputt.doc"), "kein Word")->kind(), Case::unreadable);
    // The capital letter in the ending must not matter: the file still gets the advice meant for
    // this format instead of the general message.
    const std::optional<AttachmentLoadError> pages = refusal(QStringLiteral("Bericht.Pages"), "kein Zip");
    EXPECT_EQ(pages->errorDescription(),
              QStringLiteral("\u00BBBericht.Pages\u00AB: Diese Pages-Datei enthält keine lesbare Vorschau. Bitte in "
                             "Pages über Ablage \u2192 Exportieren als Word oder PDF speichern."));
}

TEST_F(AttachmentLoaderTest, APagesFileGivesItsPreviewWithANote) {
    const QByteArray previewPdf = PdfBuilder().addTextPage({QStringLiteral("Vorschau der ersten Seite")}).build();
    // Both previews are present, and the PDF is preferred. Its 25 characters are below the forty
    // that a PDF attached by itself needs, yet its text is taken as it is and nothing is sent to
    // recognition.
    const ChatAttachment fromPdf = load(
        QStringLiteral("Bericht.pages"),
        ZipBuilder().add(QStringLiteral("QuickLook/Preview.pdf"), previewPdf).add(QStringLiteral("preview.jpg"), TestPhotos::png(scan())).build());
    EXPECT_EQ(fromPdf.kind, Kind::document);
    EXPECT_EQ(fromPdf.text, QStringLiteral("Vorschau der ersten Seite\n") + pagesNote);
    // Marked as cut although it is far below the budget, because a preview shows the first page of
    // what may be more.
    EXPECT_TRUE(fromPdf.truncated);
    EXPECT_EQ(fromPdf.image, std::nullopt);
    EXPECT_TRUE(recognizer->sizes().isEmpty());

    // With just a picture in the package its text is recognised and stands without the heading
    // used for photos. The entry is named .jpg but holds PNG data, so the picture has to be told
    // by its content. It is kept for the model, unlike in the PDF case.
    const ChatAttachment fromImage =
        load(QStringLiteral("Skizze.pages"), ZipBuilder().add(QStringLiteral("preview.jpg"), TestPhotos::png(scan())).build());
    EXPECT_EQ(fromImage.text, QStringLiteral("Erkannter Text einer Seite\n") + pagesNote);
    ASSERT_TRUE(fromImage.image);
    EXPECT_EQ(QImage::fromData(*fromImage.image).size(), scan().size());
    // There is no longer text to fall back on, since the rest of the document cannot be read from
    // the package.
    EXPECT_EQ(fromImage.fullText, std::nullopt);

    // The package opens as a proper archive but has no preview in it, which leads to the same
    // refusal as a file that is no archive at all.
    const std::optional<AttachmentLoadError> without =
        refusal(QStringLiteral("Ohne.pages"), ZipBuilder().add(QStringLiteral("Index/Document.iwa"), "x").build());
    EXPECT_EQ(without->kind(), Case::pagesUnreadable);
}

// Needs neither a file nor the fixture: the message is made from the kind and the name given to
// the error, so the wording for the time limit is checked without waiting for one to run out.
TEST(AttachmentLoadErrorText, SaysWhichCapAFileExceeded) {
    EXPECT_EQ(AttachmentLoadError(AttachmentLoadError::Case::tooLong, QStringLiteral("leer.pdf")).errorDescription(),
              QStringLiteral("\u00BBleer.pdf\u00AB ist zu lang zum Lesen (mehr als 30 Sekunden)."));
}
