#include "app/WindowLossWatch.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// The main window with a dialog over it, as the app shows them; the display server's notices
// are handed to the watch as the X11 platform hands them.
class WindowLossWatchTest : public testing::Test {
protected:
    WindowLossWatchTest() {
        window.resize(400, 300);
        window.show();
        dialog.setModal(true);
    }

    // The server destroyed this native window (or, sent, another client claims it did).
    void destroyNative(const QWidget& widget, bool sentByAClient = false) {
        xcb_destroy_notify_event_t event{};
        event.response_type = XCB_DESTROY_NOTIFY | (sentByAClient ? 0x80 : 0);
        event.window = xcb_window_t(widget.internalWinId());
        event.event = event.window;
        watch->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
    }

    QWidget window;
    WindowLossWatch* watch = new WindowLossWatch(window);
    QDialog dialog{&window};
};

TEST_F(WindowLossWatchTest, AnOpenDialogDestroyedFromOutsideIsCancelledAndTheWindowGoesOn) {
    QSignalSpy lost(watch, &WindowLossWatch::lost);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();
    ASSERT_TRUE(dialog.isVisible());

    destroyNative(dialog);
    QTest::qWait(10);

    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), QDialog::Rejected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(lost.isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// The keys go back where they were, not nowhere: the window is active again with the
// control that had the focus before the dialog.
TEST_F(WindowLossWatchTest, TheWindowUnderACancelledDialogTakesTheKeysBack) {
    auto* input = new QLineEdit(&window);
    input->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    input->setFocus(Qt::OtherFocusReason);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QApplication::setActiveWindow(nullptr);  // what the server leaves after the withdrawal

    destroyNative(dialog);

    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 1000));
    EXPECT_EQ(QApplication::focusWidget(), input);
}

TEST_F(WindowLossWatchTest, ADialogWaitingInItsOwnLoopReturnsCancelled) {
    QTimer::singleShot(0, &dialog, [this] { destroyNative(dialog); });
    // Bounded, so a dialog that never returns fails the test instead of hanging it.
    QTimer::singleShot(5000, &dialog, [this] { dialog.done(QDialog::Accepted); });

    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(WindowLossWatchTest, ADestroyedDialogOpenedAgainShowsInANewNativeWindow) {
    dialog.open();
    const WId first = dialog.internalWinId();
    destroyNative(dialog);
    QTest::qWait(10);

    dialog.open();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.internalWinId(), 0u);
    EXPECT_NE(dialog.internalWinId(), first);
}

TEST_F(WindowLossWatchTest, ANoticeAnotherClientSentLeavesTheDialogOpen) {
    dialog.open();

    destroyNative(dialog, true);
    QTest::qWait(10);

    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(WindowLossWatchTest, TheMainWindowDestroyedIsLostAndItsDialogLeftAlone) {
    QSignalSpy lost(watch, &WindowLossWatch::lost);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.open();

    destroyNative(window);
    QTest::qWait(10);

    EXPECT_EQ(lost.size(), 1);
    EXPECT_TRUE(finished.isEmpty());
}

}
