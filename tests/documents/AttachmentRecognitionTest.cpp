#include "documents/ChatAttachment.h"
#include "support/PdfBuilder.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

// Real recognition with Tesseract: slow, so only these two.
namespace {
const QString fixture = TestEnvironment::fixturePath(QStringLiteral("documents/gruesse.png"));
const QString expected = QStringLiteral("Grüße aus München\nGröße: 12 Äpfel\nÜbermorgen früh");
}

TEST(AttachmentRecognition, ReadsGermanTextOfATransparentImageAgainstWhite) {
    const ChatAttachment attachment = TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(fixture)));

    EXPECT_EQ(attachment.kind, ChatAttachment::Kind::image);
    EXPECT_EQ(attachment.text, QStringLiteral("Im Bild erkannter Text:\n") + expected);
}

TEST(AttachmentRecognition, ReadsAScannedPdfPage) {
    const QImage page(fixture);
    ASSERT_FALSE(page.isNull());
    const ScratchFolder folder;
    folder.write(QStringLiteral("scan.pdf"),
                 PdfBuilder().addScanPage(page, QSizeF(page.width() * 0.75, page.height() * 0.75)).build());

    const ChatAttachment attachment =
        TestTasks::wait(ChatAttachment::load(QUrl::fromLocalFile(folder.path(QStringLiteral("scan.pdf")))));

    EXPECT_EQ(attachment.kind, ChatAttachment::Kind::pdf);
    EXPECT_EQ(attachment.text, QStringLiteral("Eingescanntes PDF mit 1 Seite, Text per Texterkennung gelesen.\n"
                                              "[Seite 1]\n") +
                                   expected);
}
