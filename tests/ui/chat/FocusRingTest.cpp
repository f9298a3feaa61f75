/*
 * Drives a chat window with simulated mouse and key events and judges the focus ring by comparing
 * screenshots. One test grabs the surroundings of a widget without and with focus and counts the
 * pixels whose contrast changes enough, measured against the length of the widget's outline. The
 * other hides the ring between two grabs of the same view, so that what differs inside the text
 * lines is what the ring paints over. Both rely on focus arriving by key press, since focus set
 * after a mouse click is expected to show no ring.
 */
#include "ChatFrame.h"
#include "support/DarkDesktop.h"
#include "support/StoredTheme.h"
#include "support/TextContrast.h"
#include "ui/FocusRing.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/chat/VoiceControls.h"
#include "ui/settings/SettingsToggles.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>
#include <cmath>
#include <functional>

using namespace ChatFrame;
using namespace TextContrast;

namespace {

// The window's pixels around the widget, with room for a ring.
QImage around(QWidget* widget) {
    // The window is grabbed rather than the widget, because the ring lies outside the widget's own
    // rectangle and a grab of the widget alone would miss it.
    QWidget* window = widget->window();
    const int room = FocusRing::reach + 2;
    const QRect area = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-room, -room, room, room);
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels around the widget change by at least 3:1 when it takes the focus.
int pixelsThatStandOut(const QImage& unfocused, const QImage& focused) {
    int count = 0;
    // Both images are read at the same coordinates, so the widget must keep its size and place
    // between the two grabs.
    for (int y = 0; y < unfocused.height(); ++y) {
        for (int x = 0; x < unfocused.width(); ++x) {
            if (ratio(QColor::fromRgb(unfocused.pixel(x, y)), QColor::fromRgb(focused.pixel(x, y))) >= 3)
                ++count;
        }
    }
    return count;
}

// The length of the line around the widget: a circle for a round button.
double outline(const QWidget* widget) {
    // With a reach of 3, a 40 by 40 button gives π · 46, about 145, and a 60 by 30 one gives 2 ·
    // (60 + 30 + 12) = 204. Equal sides are taken to mean a round button.
    const int reach = FocusRing::reach;
    if (widget->width() == widget->height())
        return M_PI * (widget->width() + 2 * reach);
    return 2.0 * (widget->width() + widget->height() + 4 * reach);
}

// GoogleTest builds a new fixture for each test, so the ring is installed before either test body
// creates its view.
class FocusRingTest : public FrameTest {
protected:
    FocusRingTest() { FocusRing::install(); }
};

}

// A widget the keyboard reaches is ringed all around, at least 3:1 against what was there
// before, in every theme, light and dark: the round buttons, the header's buttons and a
// switch of the settings panel. After a mouse press no ring shows.
TEST_F(FocusRingTest, TheKeyboardFocusIsRingedClearlyInEveryThemeLightAndDark) {
    const ForgetTheme forget;
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        const AppPalette palette(dark ? darkDesktopPalette() : light);
        ChatView view;
        view.model().setInput(QStringLiteral("Hallo"));
        show(view);
        view.header()->settingsButton()->click();
        QTest::qWait(50);
        // Functions instead of pointers, so each widget is looked up again after a theme is stored
        // rather than held across the change.
        const std::vector<std::pair<const char*, std::function<QWidget*()>>> targets{
            {"attach", [&]() -> QWidget* { return view.inputBar()->attachButton(); }},
            {"scan", [&]() -> QWidget* { return view.inputBar()->scanButton(); }},
            {"microphone", [&]() -> QWidget* { return view.voiceControls()->micButton(); }},
            {"talk", [&]() -> QWidget* { return view.voiceControls()->talkButton(); }},
            {"send", [&]() -> QWidget* { return view.inputBar()->sendButton(); }},
            {"chats", [&]() -> QWidget* { return view.header()->historyButton(); }},
            {"switch", [&]() -> QWidget* { return view.settingsPanel()->toggles()->switches().first(); }},
        };
        for (const AppTheme theme : AppTheme::allCases) {
            AppTheme::store(theme);
            for (const auto& [name, targetOf] : targets) {
                QWidget* target = targetOf();
                const std::string where = std::string(name) + ", " + theme.rawValue().toStdString() + (dark ? " dark" : " light");
                // Moves the focus into the input field, so the baseline image shows the target
                // without it.
                QTest::mouseClick(view.inputBar()->field(), Qt::LeftButton);
                QTest::qWait(20);
                const QImage unfocused = around(target);
                // Reached by the keyboard: Tab away from it and back.
                target->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(target, Qt::Key_Tab);
                // Sent to whichever widget Tab reached, as the neighbour differs from target to
                // target.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
                QTest::qWait(20);
                ASSERT_TRUE(target->hasFocus()) << where;
                EXPECT_EQ(FocusRing::ringedWidget(), target) << where;
                // Amounts to a line at least one pixel wide along the whole outline; a ring with
                // gaps or too little contrast falls short.
                EXPECT_GE(pixelsThatStandOut(unfocused, around(target)), outline(target)) << where;

                QTest::mouseClick(view.inputBar()->field(), Qt::LeftButton);
                // The same call as before the Tab, but now the last input was a mouse press, and
                // no key follows.
                target->setFocus(Qt::OtherFocusReason);
                QTest::qWait(20);
                EXPECT_EQ(FocusRing::ringedWidget(), nullptr) << where;
                // Compared with the same baseline. A quarter of the outline, 51 pixels for a
                // length of 204, tolerates small changes that are not a ring.
                EXPECT_LT(pixelsThatStandOut(unfocused, around(target)), outline(target) / 4) << where;
            }
        }
    }
}

// The ring around a focused answer runs around its text: its rounded corners cut through the
// first letter and the caret, and through the end of the longest line.
TEST_F(FocusRingTest, TheRingAroundAFocusedAnswerLeavesItsTextClear) {
    AppSettings::shared().setUseTools(false);
    AppSettings::shared().setAutoUpdate(false);
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);  // a caret that stays drawn
    // The flash time belongs to the whole application, so it is put back even when an ASSERT
    // leaves the test early.
    const auto restore = qScopeGuard([flashTime] { QGuiApplication::styleHints()->setCursorFlashTime(flashTime); });
    ChatView view;
    show(view);
    view.activateWindow();
    // Without an active window QApplication::focusWidget() can be null, and the focus checks below
    // would fail for that reason alone.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // One short line, then four lines of differing length; both answers land in the same view.
    for (const QString& reply : {QStringLiteral("Gern."),
                                 QStringLiteral("Am Donnerstag, 17. Dezember:\n• Zahnarzt – 09:00–10:00\n"
                                                "• Mittagessen mit Lena – 12:30–13:30\nWillst du mehr wissen?")}) {
        // Queued before the question is sent, so the reply is ready when Return asks for it.
        scripted->queueReply(reply);
        view.inputBar()->field()->setFocus();
        QTest::keyClicks(view.inputBar()->field(), QStringLiteral("Was steht an?"));
        QTest::keyClick(view.inputBar()->field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isBusy(); }, 10000));
        QTest::keyClick(view.inputBar()->field(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
        auto* text = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(FocusRing::ringedWidget(), text);
        QTest::qWait(20);
        auto* ring = view.findChild<QWidget*>(QStringLiteral("focusRing"));
        ASSERT_NE(ring, nullptr);
        const QImage ringed = view.grab().toImage();
        // Only the ring's visibility changes between the two grabs. A blinking caret would add
        // differences of its own, hence the flash time of 0.
        ring->hide();
        const QImage bare = view.grab().toImage();
        ring->show();

        int covered = 0;
        // Layout positions are in logical pixels, the grabs in device pixels: at a scale of 2, a
        // line starting at x = 10 is read from column 20.
        const qreal scale = ringed.devicePixelRatio();
        for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
            const QPointF at = text->document()->documentLayout()->blockBoundingRect(block).topLeft();
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                // Line rectangles are relative to their block, so the block's place in the
                // document is added. The natural rectangle spans just the text, leaving out the
                // empty rest of the line, where the ring may run.
                const QRectF line = block.layout()->lineAt(i).naturalTextRect().translated(at);
                const QRect shown(text->viewport()->mapTo(&view, line.topLeft().toPoint()), line.size().toSize());
                for (int y = int(shown.top() * scale); y <= int(shown.bottom() * scale); ++y) {
                    for (int x = int(shown.left() * scale); x <= int(shown.right() * scale); ++x)
                        covered += ringed.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
                }
            }
        }
        // Any colour difference counts here, however faint, unlike the 3:1 threshold of the other
        // test.
        EXPECT_EQ(covered, 0) << "pixels of the text the ring draws over: " << reply.toStdString();
    }
}
