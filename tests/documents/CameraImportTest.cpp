/*
 * Turns scanned pages and camera photos into files and checks their names, their contents and the
 * German failure texts. A scan runs as a task that TestTasks::wait brings to its end, while photos
 * and the two write functions are called directly. The outcome is a CameraImport::Imported with a
 * file path or a failure text, or with neither after a stop. The fixture starts without a scanner,
 * so a test that needs one has to enable it before it scans.
 */
#include "documents/AttachmentLoadError.h"
#include "documents/AttachmentLoader.h"
#include "documents/CameraImport.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPages.h"
#include "platform/store/DataFolder.h"
#include "support/SaneTestScanner.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The 750 ms show that the stamp cuts fractions off instead of rounding: 14:05:09.750 gives
// 14-05-09, not 14-05-10.
const QDateTime captured(QDate(2025, 3, 7), QTime(14, 5, 9, 750), Qt::UTC);

// SANE without a backend, or with the "test" backend's one device of a 80 × 100 mm page at 50 dpi.
class CameraImportTest : public ::testing::Test {
protected:
    bool enableTestScanner() {
        return sane.enable("number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\n"
                           "test-picture \"Solid white\"\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    }

    UiLanguage german{Lang::de};
    SaneTestScanner sane;
};

}

TEST_F(CameraImportTest, TheStampIsUtcToTheSecondWithHyphensForColons) {
    EXPECT_EQ(CameraImport::stamp(captured), u"2025-03-07T14-05-09"_s);
    // Berlin is one hour ahead of UTC in early March, so this is the same instant read as
    // 15:05:09. The unchanged 14 shows that the stamp converts to UTC and does not print the local
    // clock.
    EXPECT_EQ(CameraImport::stamp(captured.toTimeZone(QTimeZone("Europe/Berlin"))), u"2025-03-07T14-05-09"_s);
}

TEST_F(CameraImportTest, APageFromSanesTestScannerBecomesAPdfTheAttachmentLoaderOpens) {
    ASSERT_TRUE(enableTestScanner());

    const CameraImport::Imported imported = TestTasks::wait(CameraImport::scan(captured));

    // ASSERT and not EXPECT, because the lines below dereference the path; the failure text goes
    // into the test output.
    ASSERT_TRUE(imported.file) << imported.failure.value_or(QString()).toStdString();
    EXPECT_EQ(*imported.file, DataFolder::temporaryPath() + u"/Scan-2025-03-07T14-05-09.pdf"_s);
    QFile file(*imported.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::optional<PdfDocument> pdf = PdfDocument::open(bytes);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pageCount(), 1);
    // 80 × 100 mm are about 227 × 283 points; 50 dpi round the page to whole pixels.
    const std::optional<QSizeF> size = PdfPages::open(bytes)->pageSize(0);
    ASSERT_TRUE(size);
    // 80 mm / 25.4 × 72 is 226.8 points and 100 mm gives 283.5. At 50 dpi one pixel is 72 / 50 =
    // 1.44 points, so a tolerance of 3 allows for about two pixels.
    EXPECT_NEAR(size->width(), 227, 3);
    EXPECT_NEAR(size->height(), 283, 3);
    // A white page holds no text: the loader opens it, recognises nothing and says so.
    try {
        TestTasks::wait(AttachmentLoader::load(QUrl::fromLocalFile(*imported.file)));
        // Reached only if load() returns normally; without this line a load that gave text would
        // pass unnoticed.
        ADD_FAILURE() << "a blank page gave text";
    } catch (const AttachmentLoadError& error) {
        EXPECT_EQ(error.kind(), AttachmentLoadError::Case::noText);
    }
}

TEST_F(CameraImportTest, WithoutAScannerTheAnswerSaysWhatWasLookedFor) {
    // Comparing the whole struct also proves that no file path comes with the failure.
    EXPECT_EQ(TestTasks::wait(CameraImport::scan(captured)),
              (CameraImport::Imported{.failure = u"Kein Scanner gefunden. Ich habe nach Scannern an USB und im "
                                                 u"Netzwerk gesucht."_s}));
}

// The user cancelled before the scanner was opened: no page, and no failure to show.
TEST_F(CameraImportTest, AStoppedScanOpensNoScannerAndGivesNeitherFileNorFailure) {
    // The scanner is there on purpose: without one, an empty result could not be told from a
    // search that never came to the missing device.
    ASSERT_TRUE(enableTestScanner());
    std::stop_source stop;
    stop.request_stop();

    EXPECT_EQ(TestTasks::wait(CameraImport::scan(captured, stop.get_token())), CameraImport::Imported{});
}

TEST_F(CameraImportTest, APhotoIsAJpegInThePrivateFolder) {
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);

    const std::optional<QString> path = CameraImport::writePhoto(photo, captured).file;

    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), u"Foto-2025-03-07T14-05-09.jpg"_s);
    EXPECT_EQ(QFileInfo(*path).absolutePath(), DataFolder::temporaryPath());
    QImage read(*path);
    EXPECT_EQ(read.size(), QSize(40, 30));
    // A null image ends in a failure text and no path, so a camera that delivers nothing leaves no
    // empty file to attach.
    EXPECT_EQ(CameraImport::writePhoto(QImage(), captured),
              (CameraImport::Imported{.failure = u"Die Kamera hat kein Foto geliefert."_s}));
}

TEST_F(CameraImportTest, AFileThatCannotBeWrittenIsBlamedOnTheFileNotOnTheDevice) {
    // A file stands where the private temporary folder should be, so nothing can be written there.
    const ScratchFolder blocked;
    blocked.write(u"tmp"_s, "in the way");
    DataFolder::overridePaths({}, blocked.path(u"tmp"_s));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkYellow);

    const CameraImport::Imported scanned = CameraImport::writeScan(picture, 50, captured);
    const CameraImport::Imported taken = CameraImport::writePhoto(picture, captured);
    // The override is static state that outlasts this test, so it is taken back as soon as both
    // writes are done. Left in place, it would send later tests to the blocked path.
    DataFolder::overridePaths({}, {});

    const QString where = blocked.path(u"tmp"_s);
    // Both messages carry the full path of the target, with the prefix and extension of their own
    // kind, and mention neither scanner nor camera.
    EXPECT_EQ(scanned, (CameraImport::Imported{.failure = u"Die Datei ließ sich nicht schreiben: "_s + where +
                                                          u"/Scan-2025-03-07T14-05-09.pdf"_s}));
    EXPECT_EQ(taken, (CameraImport::Imported{.failure = u"Die Datei ließ sich nicht schreiben: "_s + where +
                                                        u"/Foto-2025-03-07T14-05-09.jpg"_s}));
}
