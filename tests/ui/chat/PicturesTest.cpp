/*
 * Checks how an answer's photos, drawn pictures and files appear in the chat: tile sizes, stacking
 * order, saving, and handing a file to the mail program. A test either builds one widget directly
 * or lets a MessageRow or MessageList build it from a ChatMessage, then reaches the parts by type
 * or object name. The fixture supplies the photo folder and English labels. The mail tests swap
 * PATH, which the whole process shares, and put the old value back.
 */
#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "engine/ChatModel.h"
#include "support/PhotoLibraryFolder.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestPhotos.h"
#include "support/UiLanguage.h"
#include "ui/chat/FileChip.h"
#include "ui/chat/GeneratedImageView.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/PhotoGrid.h"
#include "ui/chat/PhotoThumb.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The photo library is a scratch folder of small photos.
class PicturesTest : public ::testing::Test {
protected:
    // Numbering starts at 0 on every call, so a second call in the same test writes the same names
    // again: after writePhotos(24), writePhotos(3) gives the ids of the first three photos.
    QStringList writePhotos(int count) {
        QStringList ids;
        for (int i = 0; i < count; ++i) {
            const QString id = u"2025/IMG_%1.jpg"_s.arg(i);
            TestPhotos::writeJpeg(photos.path(id), std::nullopt);
            ids.append(id);
        }
        return ids;
    }

    static ChatMessage answer(const QString& text) { return ChatMessage(false, text); }

    // A new QImage holds undefined pixels, so it is filled before encoding. Equal arguments must
    // give equal bytes, since the saving test compares a file with a second call.
    static QByteArray png(QColor colour, QSize size = {64, 48}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return *PngPicture::of(image);
    }

    PhotoLibraryFolder photos;
    // The tests compare labels word for word, so the language is fixed before any widget is built.
    UiLanguage english{Lang::en};
};

}

TEST_F(PicturesTest, APhotoAnswerShowsItsPhotosAsTilesThatLoadTheirThumbnails) {
    ChatMessage message = answer(u"**3 photos** yesterday:"_s);
    // The last id has no file behind it, yet it must still get a tile: two written photos and one
    // missing one make three.
    message.photoIDs = writePhotos(2) + QStringList{u"gone.jpg"_s};
    MessageRow row(message);
    row.resize(600, 400);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    auto* grid = row.findChild<PhotoGrid*>();
    ASSERT_NE(grid, nullptr);
    const QList<PhotoThumb*> tiles = grid->tiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(tiles.at(0)->photoID(), message.photoIDs.at(0));
    // Thumbnails arrive after the row is shown, so the test waits up to five seconds for both
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles.at(0)->hasImage() && tiles.at(1)->hasImage(); }, 5000));
    // A photo that is no longer in the library keeps its placeholder.
    QTest::qWait(50);
    EXPECT_FALSE(tiles.at(2)->hasImage());
    EXPECT_EQ(tiles.at(0)->size(), QSize(78, 78));
    // QRect::right() is the last column inside the tile, hence the extra 1. With the first tile at
    // 0 and 78 wide, right() is 77 and the next tile starts at 84: 84 - 77 - 1 = 6.
    EXPECT_EQ(tiles.at(1)->geometry().left() - tiles.at(0)->geometry().right() - 1, 6);
}

TEST_F(PicturesTest, TheGridFitsFiveColumnsIntoItsWidestAndWrapsTheRest) {
    PhotoGrid grid(writePhotos(24));
    grid.resize(grid.sizeHint());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    EXPECT_EQ(grid.width(), 420);
    EXPECT_EQ(grid.columns(), 5);
    // A tile and its gap take 84 pixels, and the last row has no gap after it. 24 photos in five
    // columns need five rows, the last with four tiles: 5 * 84 - 6 = 414.
    EXPECT_EQ(grid.height(), 5 * 84 - 6);
    const QList<PhotoThumb*> tiles = grid.tiles();
    // Index 5 is the sixth photo, the first of the second row, so it lies one step down and
    // directly under tile 0.
    EXPECT_EQ(tiles.at(5)->pos().y(), 84);
    EXPECT_EQ(tiles.at(5)->pos().x(), tiles.at(0)->pos().x());
    // The tiles are centred in the grid.
    EXPECT_EQ(tiles.at(0)->pos().x(), (420 - (5 * 84 - 6)) / 2);

    PhotoGrid narrow(writePhotos(3));
    // Two columns would need 2 * 84 - 6 = 162 pixels, so 120 leaves room for one and the three
    // photos stack to 246.
    narrow.resize(120, narrow.heightForWidth(120));
    EXPECT_EQ(narrow.columns(), 1);
    EXPECT_EQ(narrow.height(), 3 * 84 - 6);
}

TEST_F(PicturesTest, PhotosStandAboveDrawnPicturesAndBothAboveTheFileChips) {
    ChatMessage message = answer(u"Fertig."_s);
    message.photoIDs = writePhotos(1);
    message.imageData = {png(Qt::red), png(Qt::blue)};
    message.files = {GeneratedFile{.name = u"Brief.pdf"_s, .data = "%PDF", .format = ExportFormat::pdf}};
    MessageRow row(message);
    row.resize(600, 900);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    const auto* grid = row.findChild<PhotoGrid*>();
    const QList<GeneratedImageView*> pictures = row.findChildren<GeneratedImageView*>();
    const auto* chip = row.findChild<FileChip*>();
    ASSERT_TRUE(grid && chip);
    ASSERT_EQ(pictures.size(), 2);
    // geometry() is relative to the parent widget, so these comparisons mean something only while
    // the grid, the pictures and the chip share one parent.
    EXPECT_LT(grid->geometry().bottom(), pictures.at(0)->geometry().top());
    EXPECT_LT(pictures.at(0)->geometry().bottom(), pictures.at(1)->geometry().top());
    EXPECT_LT(pictures.at(1)->geometry().bottom(), chip->geometry().top());
}

TEST_F(PicturesTest, ADrawnPictureFitsInto320AndOffersSavingOrOpening) {
    GeneratedImageView view(png(Qt::darkGreen, {640, 400}));
    const auto* picture = view.findChild<QLabel*>(u"picture"_s);
    ASSERT_NE(picture, nullptr);
    // Half of 640 by 400, with the proportions kept. The size is taken in device independent
    // pixels, so the check also holds on a screen with a higher pixel ratio.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(320, 200));
    EXPECT_EQ(view.findChild<QToolButton*>(u"share"_s)->text(), u"Share / Save"_s);
    QStringList entries;
    for (const QAction* action : view.shareMenu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries, (QStringList{u"Save …"_s, u"Open"_s}));

    ScratchFolder target;
    ASSERT_TRUE(view.saveTo(target.path(u"Leuchtturm.png"_s)));
    // The file must hold the full 640 by 400 picture byte for byte, not the one scaled down for
    // display.
    EXPECT_EQ(target.read(u"Leuchtturm.png"_s), png(Qt::darkGreen, {640, 400}));
    QString error;
    // The folder "fehlt" does not exist in the scratch folder, so the file cannot be created and
    // the reason must come back through the second argument.
    EXPECT_FALSE(view.saveTo(target.path(u"fehlt/Leuchtturm.png"_s), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PicturesTest, BytesThatAreNoPictureShowOnlyTheButton) {
    GeneratedImageView view("not a picture");
    EXPECT_EQ(view.findChild<QLabel*>(u"picture"_s), nullptr);
    EXPECT_NE(view.findChild<QToolButton*>(u"share"_s), nullptr);
}

TEST_F(PicturesTest, TheMailButtonAppearsOnlyWhereXdgEmailIsFoundAndAsksToMailTheFile) {
    const GeneratedFile file{.name = u"Brief.pdf"_s, .data = "%PDF", .format = ExportFormat::pdf};
    const QByteArray savedPath = qgetenv("PATH");
    ScratchFolder bin;
    bin.write(u"xdg-email"_s, "#!/bin/sh\nexit 0\n");
    // setPermissions replaces the whole set. The shell has to read the script as well as execute
    // it, so both rights are given.
    QFile::setPermissions(bin.path(u"xdg-email"_s), QFile::ReadOwner | QFile::ExeOwner);

    // The two chips differ only in the PATH in force while they are constructed. The old PATH
    // returns before the first check, so a failing ASSERT, which leaves the test at once, cannot
    // pass the changed one on to later tests.
    qputenv("PATH", bin.path().toUtf8());
    FileChip withMail(file);
    qputenv("PATH", "/nonexistent");
    FileChip withoutMail(file);
    qputenv("PATH", savedPath);

    EXPECT_EQ(withoutMail.findChild<QPushButton*>(u"mailFile"_s), nullptr);
    auto* mail = withMail.findChild<QPushButton*>(u"mailFile"_s);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->text(), u"Email"_s);
    // Each button says which file it acts on, as a screen reader hears it.
    const auto heard = [](QWidget* button) {
        return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
    };
    EXPECT_EQ(heard(mail), u"Email Brief.pdf"_s);
    EXPECT_EQ(heard(withMail.findChild<QPushButton*>(u"openFile"_s)), u"Open Brief.pdf"_s);
    EXPECT_EQ(heard(withMail.findChild<QPushButton*>(u"saveFile"_s)), u"Save Brief.pdf …"_s);
    // The spy records only what is emitted after it is connected, so it has to exist before the
    // click.
    QSignalSpy asked(&withMail, &FileChip::mailRequested);
    QTest::mouseClick(mail, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().first().value<GeneratedFile>(), file);
}

TEST_F(PicturesTest, AMailProgramThatCannotBeOpenedIsReportedInTheErrorLine) {
    const QByteArray savedPath = qgetenv("PATH");
    ScratchFolder bin;
    bin.write(u"xdg-email"_s, "#!/bin/sh\necho 'no mail client configured' >&2\nexit 3\n");
    QFile::setPermissions(bin.path(u"xdg-email"_s), QFile::ReadOwner | QFile::ExeOwner);
    // The scratch folder goes in front, so this script is found before an installed xdg-email. Its
    // exit code and its error output must both turn up in the message.
    qputenv("PATH", bin.path().toUtf8() + ":" + savedPath);
    ChatModel model;
    ChatMessage message = answer(u"Fertig."_s);
    message.files = {GeneratedFile{.name = u"Brief.pdf"_s, .data = "%PDF", .format = ExportFormat::pdf}};
    model.setMessages({message});
    MessageList list(model);

    QTest::mouseClick(list.rows().first()->findChild<QPushButton*>(u"mailFile"_s), Qt::LeftButton);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.errorText().isEmpty(); }, 5000));
    EXPECT_EQ(list.errorText(),
              u"The mail program could not be opened: xdg-email exit code 3 (no mail client configured)"_s);
    // PATH stays changed until the error has arrived. The checks above are EXPECTs, which carry on
    // after a failure, so this line is still reached.
    qputenv("PATH", savedPath);
}
