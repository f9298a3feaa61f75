/*
 * Checks the splash screen at three levels: the widget on a clock the test sets, the timeline as
 * plain functions of milliseconds, and the root view that shows and removes it. In the widget
 * tests a time is set, the splash is advanced by hand, and its flags and finish count are read
 * back. The root view tests run in real time, so they spin the event loop until the splash has
 * been deleted.
 */
#include "app/AppInbox.h"
#include "app/RootView.h"
#include "app/SplashTimeline.h"
#include "app/SplashView.h"
#include "support/UiLanguage.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// A splash on a clock the test moves, counting its finishes.
struct FakeClockSplash {
    // Both callbacks capture this, so the struct must stay at the address where it was built.
    FakeClockSplash() : splash([this] { ++finishes; }) {
        splash.setClock([this] { return now; });
        splash.resize(700, 600);
    }
    void at(qint64 milliseconds) {
        now = milliseconds;
        splash.advance();
    }

    qint64 now = 0;
    int finishes = 0;
    // Declared last, so the clock value and the counter exist before the callbacks can use them
    // and outlive the splash.
    SplashView splash;
};
}

TEST(SplashView, RevealsItsStagesAtTheirTimesAndFinishesOnceAtSixAndAHalfSeconds) {
    FakeClockSplash fake;
    struct Case {
        qint64 at;
        SplashTimeline::Flags flags;
        int finishes;
    };
    // The rows share one splash, so they must stay in ascending order and finishes is a running
    // total: 0 at 6499, 1 at 6500 and still 1 at 9000. Pairs such as 599 and 600 pin the exact
    // millisecond at which a stage starts.
    const Case cases[] = {
        {0, {.appear = true, .twinkle = true}, 0},
        {599, {.appear = true, .twinkle = true}, 0},
        {600, {.appear = true, .twinkle = true, .showTitle = true}, 0},
        {1300, {.appear = true, .twinkle = true, .showTitle = true, .showSubtitle = true}, 0},
        {1999, {.appear = true, .twinkle = true, .showTitle = true, .showSubtitle = true}, 0},
        {2000, {true, true, true, true, true}, 0},
        {6499, {true, true, true, true, true}, 0},
        {6500, {true, true, true, true, true}, 1},
        {9000, {true, true, true, true, true}, 1},
    };
    for (const Case& c : cases) {
        fake.at(c.at);
        EXPECT_EQ(fake.splash.flags(), c.flags) << c.at;
        EXPECT_EQ(fake.finishes, c.finishes) << c.at;
    }
    EXPECT_TRUE(fake.splash.isFinished());
}

TEST(SplashView, ClicksEndItAtOnceAndOnlyOnce) {
    FakeClockSplash fake;
    fake.splash.show();
    fake.at(800);
    QTest::mouseClick(&fake.splash, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(fake.finishes, 1);
    QTest::mouseClick(&fake.splash, Qt::LeftButton, {}, QPoint(300, 300));
    // The click already ended the splash at 800 ms, so reaching the regular end at 6500 must not
    // report a second finish.
    fake.at(6500);
    fake.at(7000);
    EXPECT_EQ(fake.finishes, 1);
}

TEST(SplashView, RevealsEaseInFromTheirStartTimes) {
    EXPECT_EQ(SplashTimeline::title(599), 0);
    EXPECT_GT(SplashTimeline::title(900), 0);
    EXPECT_LT(SplashTimeline::title(900), 1);
    EXPECT_DOUBLE_EQ(SplashTimeline::title(1500), 1);
    EXPECT_EQ(SplashTimeline::subtitle(1299), 0);
    EXPECT_DOUBLE_EQ(SplashTimeline::subtitle(2100), 1);
    EXPECT_EQ(SplashTimeline::status(1999), 0);
    EXPECT_NEAR(SplashTimeline::status(5000), 1, 0.01);
    // The icon's spring overshoots a little before it settles.
    EXPECT_GT(SplashTimeline::appear(600), 1);
    EXPECT_NEAR(SplashTimeline::appear(4000), 1, 0.01);
    // The stars swing there and back every 1.2 s each way.
    EXPECT_EQ(SplashTimeline::twinkle(0), 0);
    EXPECT_DOUBLE_EQ(SplashTimeline::twinkle(1200), 1);
    // Halfway through a 1200 ms swing the value is 0.5, and at 2400 it is back at 0; the tolerance
    // absorbs floating-point rounding.
    EXPECT_NEAR(SplashTimeline::twinkle(600), 0.5, 1e-9);
    EXPECT_NEAR(SplashTimeline::twinkle(2400), 0, 1e-9);
}

TEST(SplashView, StatusTextsSayWhetherTheModelIsReady) {
    const UiLanguage english(Lang::en);
    EXPECT_EQ(SplashView::statusText(true), QStringLiteral("Local model ready"));
    EXPECT_EQ(SplashView::statusText(false), QStringLiteral("Local model not available"));
    const UiLanguage german(Lang::de);
    EXPECT_EQ(SplashView::statusText(false), QStringLiteral("Lokales Modell nicht verfügbar"));
}

TEST(RootViewSplash, ItsFinishFadesItOutAndThenItIsGone) {
    RootView root;
    root.showSplash();
    SplashView* splash = root.splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->geometry(), root.rect());
    // QPointer turns null when the widget is destroyed, so the fade can be followed after the root
    // view has let go of it.
    QPointer<SplashView> watched(splash);
    splash->finish();
    EXPECT_EQ(root.splash(), nullptr);
    // Fading, it lets clicks through to the tabs.
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 3000));
    root.showSplash();
    EXPECT_EQ(root.splash(), nullptr);  // once per start
}

TEST(RootViewSplash, ARequestRemovesItAtOnceAndShowsItsTab) {
    RootView root;
    root.showSplash();
    QPointer<SplashView> splash(root.splash());
    root.openURL(QStringLiteral("velmora://translate"));
    EXPECT_EQ(root.splash(), nullptr);
    EXPECT_EQ(root.currentIndex(), RootView::translatorTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 1000));
    // The inbox is shared by the whole process, so it is emptied to keep this request out of later
    // tests.
    AppInbox::shared().setItem(std::nullopt);
}
