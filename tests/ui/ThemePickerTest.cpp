/*
 * Clicks swatches and reads back the stored theme, then finds the ring in the picker's rendered
 * pixels, and checks the backdrop's images by theme and appearance. The stored theme is shared
 * state outside the picker: selectedIndex() is asked without an instance. Tests that depend on it
 * therefore start with a ForgetTheme and store their value before they build the picker.
 */
#include "ui/theme/AppTheme.h"
#include "support/StoredTheme.h"
#include "ui/AppBackdrop.h"
#include "ui/ThemePicker.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(ThemePicker, ClickingASwatchStoresItsThemeAndRingsIt) {
    const ForgetTheme forget;
    ThemePicker picker;
    // Wider than the hint, so the click positions are taken from swatchRect() at a width other
    // than the preferred one.
    picker.resize(picker.sizeHint().width() + 80, picker.sizeHint().height());
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_EQ(ThemePicker::selectedIndex(), 0);  // nothing stored yet: the brand look, ringed
    const char* raws[] = {"brand", "amber", "aurora", "plum"};
    // Starts away from 0, which is already selected with nothing stored, and returns to it last.
    // Each click thus has to change the selection: 0 to 2, 1, 3 and back to 0.
    for (int i : {2, 1, 3, 0}) {
        QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(i).center().toPoint());
        EXPECT_EQ(AppTheme::storedRaw(), QString::fromLatin1(raws[i]));
        EXPECT_EQ(ThemePicker::selectedIndex(), i);
    }
}

// "teal" (the English name of a theme, not its stored value) gave the brand look with no
// swatch ringed: a value that names no theme is the brand look and rings its swatch.
TEST(ThemePicker, AStoredValueThatNamesNoThemeRingsTheBrandSwatchUntilOneIsChosen) {
    const ForgetTheme forget;
    storeThemeRaw(QStringLiteral("teal"));
    ThemePicker picker;
    picker.resize(picker.sizeHint());
    picker.show();
    EXPECT_EQ(ThemePicker::selectedIndex(), int(AppTheme::brand));
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.swatchRect(3).center().toPoint());
    EXPECT_EQ(AppTheme::storedRaw(), QStringLiteral("plum"));
}

TEST(ThemePicker, TheRingGoesAroundTheStoredThemeAndTheBrandWhenNoneOrAnUnknownOneIsStored) {
    struct Case {
        std::optional<QString> stored;
        int ringed;
    };
    // "aurora" rings swatch 2 but "Aurora" rings 0: stored values are matched with their case.
    const Case cases[] = {
        {std::nullopt, 0},
        {QStringLiteral("aurora"), 2},
        {QStringLiteral("teal"), 0},
        {QStringLiteral("Aurora"), 0},
        {QString(), 0},
    };
    for (const Case& c : cases) {
        const ForgetTheme forget;
        storeThemeRaw(c.stored);
        ThemePicker picker;
        picker.resize(picker.sizeHint());
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        const QImage shot = picker.grab().toImage();
        // swatchRect() is in logical pixels, the grabbed image in device pixels. At a ratio of 2,
        // a swatch top at 10 puts the ring's sample at row (10 - 4) * 2 = 12.
        const qreal scale = shot.devicePixelRatio();
        for (int i = 0; i < 4; ++i) {
            // The ring runs 4 px outside the swatch; just above the swatch's top lies its line.
            const QRectF swatch = picker.swatchRect(i);
            const QPoint onRing = (QPointF(swatch.center().x(), swatch.top() - 4) * scale).toPoint();
            const int lightness = shot.pixelColor(onRing).lightness();
            // The background is sampled in the same column, 1 px below the picker's top edge and
            // so clear of the ring.
            const int background = shot.pixelColor((QPointF(swatch.center().x(), 1) * scale).toPoint()).lightness();
            // Lightness runs from 0 to 255. On a background of 240 the ring must be darker than
            // 160, while a swatch without a ring must match the background exactly.
            if (i == c.ringed)
                EXPECT_LT(lightness, background - 80) << c.stored.value_or(QStringLiteral("(none)")).toStdString() << " swatch " << i;
            else
                EXPECT_EQ(lightness, background) << c.stored.value_or(QStringLiteral("(none)")).toStdString() << " swatch " << i;
        }
    }
}

TEST(ThemePicker, TheFourSwatchesShareTheRowEqually) {
    ThemePicker picker;
    picker.resize(600, picker.sizeHint().height());
    // Equal quarters of 600 px put the centres at 75, 225, 375 and 525: each step is 150, and the
    // outer two add up to 600, which shows the row is centred. The picker is never shown here; its
    // size alone places the swatches.
    const qreal step = picker.swatchRect(1).center().x() - picker.swatchRect(0).center().x();
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(picker.swatchRect(i).center().x() - picker.swatchRect(i - 1).center().x(), step, 0.01);
    EXPECT_EQ(picker.swatchRect(0).size(), QSizeF(44, 44));
    EXPECT_NEAR(picker.swatchRect(0).center().x() + picker.swatchRect(3).center().x(), 600, 0.01);
}

TEST(AppBackdrop, FollowsThemeAndAppearance) {
    const QSize size(320, 240);
    // An unknown theme shows the brand mesh.
    EXPECT_EQ(AppBackdrop::render(QStringLiteral("neon"), false, size), AppBackdrop::render(QStringLiteral("brand"), false, size));
    EXPECT_EQ(AppBackdrop::render(QString(), true, size), AppBackdrop::render(QStringLiteral("brand"), true, size));
    for (const char* theme : {"brand", "amber", "aurora", "plum"}) {
        // Both images are compared at their centre pixel, and only by order, so the shades may
        // change as long as light stays lighter than dark.
        const QImage light = AppBackdrop::render(QString::fromLatin1(theme), false, size);
        const QImage dark = AppBackdrop::render(QString::fromLatin1(theme), true, size);
        EXPECT_GT(light.pixelColor(160, 120).lightness(), dark.pixelColor(160, 120).lightness()) << theme;
    }
    // The glow themes are tinted by their own colours: amber is warm, aurora green-blue.
    const QColor amber = AppBackdrop::render(QStringLiteral("amber"), true, size).pixelColor(300, 20);
    const QColor aurora = AppBackdrop::render(QStringLiteral("aurora"), true, size).pixelColor(300, 20);
    // Only the balance between two channels near the top right corner is tested, not an exact
    // colour.
    EXPECT_GT(amber.red(), amber.blue());
    EXPECT_GT(aurora.green(), aurora.red());
}

// With this attribute Qt delivers no mouse events to the backdrop or its children, and other
// widgets get them as if it were not there.
TEST(AppBackdrop, LetsClicksThroughToTheViewsInFront) {
    AppBackdrop backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
}
