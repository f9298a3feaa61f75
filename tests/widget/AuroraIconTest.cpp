/*
 * Samples single pixels of a rendered icon to pin its gradient and centre, and checks that the
 * finished icon offers a 22-pixel size.
 */
#include "AuroraIcon.h"

#include <gtest/gtest.h>

namespace {

// Corners carry the gradient's first and last colours, the centre the white sparkle.
TEST(AuroraIcon, GradientRunsFromIndigoToOrangeUnderAWhiteSparkle) {
    const QImage image = AuroraIcon::render(64);
    const QColor topLeft = image.pixelColor(0, 0);
    const QColor bottomRight = image.pixelColor(63, 63);
    // The tolerance of 0.03 is about 7 steps of 255, leaving room for a corner pixel that lies
    // just inside the gradient's end.
    EXPECT_NEAR(topLeft.redF(), 0.16, 0.03);
    EXPECT_NEAR(topLeft.greenF(), 0.10, 0.03);
    EXPECT_NEAR(topLeft.blueF(), 0.42, 0.03);
    EXPECT_NEAR(bottomRight.redF(), 1.0, 0.03);
    EXPECT_NEAR(bottomRight.greenF(), 0.62, 0.03);
    EXPECT_NEAR(bottomRight.blueF(), 0.32, 0.03);
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::white));
}

TEST(AuroraIcon, IconOffersTraySizes) {
    const QIcon icon = AuroraIcon::icon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(22, 22)));
}

}  // namespace
