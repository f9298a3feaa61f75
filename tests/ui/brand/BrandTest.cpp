#include "ui/brand/Brand.h"
#include "ui/brand/IconArt.h"
#include "ui/brand/KelvaroLogo.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {
void expectPoints(const std::array<QPointF, 9>& points, const std::array<QPointF, 9>& expected) {
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), expected[i].x(), 1e-6) << "point " << i;
        EXPECT_NEAR(points[i].y(), expected[i].y(), 1e-6) << "point " << i;
    }
}

// Distance between two colours in 8-bit steps, the largest channel.
int distance(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}
}

TEST(BrandMesh, PointsDriftWithThePhaseAndTheCornersStay) {
    expectPoints(Brand::meshPoints(0), {QPointF(0, 0), QPointF(0.5, 0), QPointF(1, 0), QPointF(0, 0.64), QPointF(0.64, 0.5),
                                        QPointF(1, 0.36), QPointF(0, 1), QPointF(0.5, 1), QPointF(1, 1)});
    const double b = 0.14 * std::cos(0.8 * M_PI / 2);
    expectPoints(Brand::meshPoints(M_PI / 2),
                 {QPointF(0, 0), QPointF(0.64, 0), QPointF(1, 0), QPointF(0, 0.5 + b), QPointF(0.5 + b, 0.36),
                  QPointF(1, 0.5 - b), QPointF(0, 1), QPointF(0.36, 1), QPointF(1, 1)});
}

TEST(BrandMesh, TheImageCarriesEachCornersColour) {
    const QImage mesh = Brand::meshImage(0.6, QSize(96, 96));
    EXPECT_LE(distance(mesh.pixelColor(0, 0), Brand::indigo()), 12);
    EXPECT_LE(distance(mesh.pixelColor(95, 0), Brand::blue()), 12);
    EXPECT_LE(distance(mesh.pixelColor(0, 95), Brand::orange()), 12);
    EXPECT_LE(distance(mesh.pixelColor(95, 95), Brand::purple()), 12);
    // The centre point is pink; the image is filled edge to edge without seams.
    const QPointF centre = Brand::meshPoints(0.6)[4];
    EXPECT_LE(distance(mesh.pixelColor(int(centre.x() * 96), int(centre.y() * 96)), Brand::pink()), 16);
}

TEST(KelvaroLogo, NavyInkOnlyOnALightBackground) {
    EXPECT_EQ(KelvaroLogo::ink(false, false), KelvaroLogo::navy());
    EXPECT_EQ(KelvaroLogo::ink(true, false), KelvaroLogo::light());
    EXPECT_EQ(KelvaroLogo::ink(false, true), KelvaroLogo::light());
    EXPECT_EQ(KelvaroLogo::ink(true, true), KelvaroLogo::light());
    EXPECT_EQ(KelvaroLogo::orange(), QColor(245, 166, 35));
    EXPECT_EQ(KelvaroLogo::navy(), QColor(13, 31, 45));
}

// At height 70 the bars are 58 × 13 with gaps of 6; the second and fourth are shifted by 8.
TEST(KelvaroLogo, TheMarkFillsItsFrame) {
    QImage image(200, 70, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    KelvaroLogo::paint(painter, QPointF(0, 0), 70, KelvaroLogo::navy());
    painter.end();
    const QColor orange = KelvaroLogo::orange();
    EXPECT_LE(distance(image.pixelColor(2, 6), orange), 4);      // bar 1 from x 0
    EXPECT_LE(distance(image.pixelColor(56, 6), orange), 4);     // … to x 58
    EXPECT_EQ(image.pixelColor(61, 6), QColor(Qt::white));       // and no further
    EXPECT_EQ(image.pixelColor(4, 25), QColor(Qt::white));       // bar 2 starts at x 8
    EXPECT_NE(image.pixelColor(12, 25), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(63, 25), QColor(Qt::white));      // and ends at 66
    EXPECT_EQ(image.pixelColor(30, 16), QColor(Qt::white));      // the gap between bars 1 and 2
    EXPECT_EQ(KelvaroLogo::logoSize(70).height(), 70);
    EXPECT_GT(KelvaroLogo::logoSize(70).width(), 66 + 0.38 * 70);
    EXPECT_NEAR(KelvaroLogo::logoSize(22).width() / KelvaroLogo::logoSize(44).width(), 0.5, 0.05);
}

TEST(IconArt, DrawsASquareCentredInAWideArea) {
    EXPECT_EQ(IconArt::fittedSquare(QRectF(0, 0, 400, 100)), QRectF(150, 0, 100, 100));
    const QImage icon = IconArt::iconImage(256);
    EXPECT_EQ(icon.size(), QSize(256, 256));
    // Rounded corners are clear; the card in the middle is white; the mesh shows at the edge.
    EXPECT_EQ(icon.pixelColor(1, 1).alpha(), 0);
    EXPECT_GE(icon.pixelColor(128 - 60, 128).lightness(), 240);
    EXPECT_EQ(icon.pixelColor(128, 250).alpha(), 255);
    EXPECT_LT(icon.pixelColor(128, 250).lightness(), 220);
}
