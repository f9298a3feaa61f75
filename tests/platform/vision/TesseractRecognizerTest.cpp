#include "platform/vision/TesseractRecognizer.h"
#include "support/TestTasks.h"

#include <gtest/gtest.h>

// Reading real text is tested with the attachment loader; these cost no recognition time.
TEST(TesseractRecognizer, FindsNothingInABlankOrMissingImage) {
    TesseractRecognizer recognizer;
    QImage blank(300, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);

    EXPECT_EQ(TestTasks::wait(recognizer.recognize(blank)), QString());
    EXPECT_EQ(TestTasks::wait(recognizer.recognize(QImage())), QString());
}

TEST(TesseractRecognizer, WithoutLanguageDataItRecognisesNothing) {
    QImage image(300, 120, QImage::Format_RGB32);
    image.fill(Qt::black);
    EXPECT_EQ(TesseractRecognizer({QStringLiteral("xx-not-installed")}).recognizeNow(image), QString());
}
