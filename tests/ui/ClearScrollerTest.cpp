#include "ui/ClearScroller.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// Counts the wheel turns that reach it past the scroller.
class Surroundings : public QWidget {
public:
    int wheelTurns = 0;

protected:
    void wheelEvent(QWheelEvent* event) override {
        ++wheelTurns;
        event->accept();
    }
};

// A scroller 200 px wide over content four times as wide, or as tall, in a shown window.
struct Shown {
    explicit Shown(ClearScroller::SidewaysWheel wheel, QSize content = QSize(800, 40)) {
        auto* inside = new QWidget;
        inside->setFixedSize(content);
        scroller = new ClearScroller(inside, wheel, &window);
        scroller->setGeometry(0, 0, 200, 40);
        window.resize(200, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A turn of the wheel over the content, as the desktop hands it to the widget under the pointer.
    void turn(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint pixels = QPoint()) {
        QWidget* under = scroller->widget();
        const QPointF at(under->mapFrom(scroller, QPoint(100, 20)));
        QWheelEvent event(at, under->mapToGlobal(at), pixels, angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        // Delivered as the desktop delivers it: only such a turn goes on to the widgets around.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(under, &event);
    }

    int sideways() const { return scroller->horizontalScrollBar()->value(); }

    Surroundings window;
    ClearScroller* scroller;
};

const QPoint awayFromUser(0, -120);  // the ordinary wheel turned down one notch

}

// Only a horizontal wheel moved wide content, which most mice lack.
TEST(ClearScroller, WideContentScrollsSidewaysWithTheWheelsThatAreMeantFor) {
    using Wheel = ClearScroller::SidewaysWheel;
    struct Case {
        const char* name;
        Wheel wheel;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        QPoint pixels;
        bool moves;
    };
    const Case cases[] = {
        {"the ordinary wheel", Wheel::any, awayFromUser, Qt::NoModifier, {}, true},
        {"Shift with the wheel", Wheel::any, awayFromUser, Qt::ShiftModifier, {}, true},
        {"a tilted wheel", Wheel::any, QPoint(-120, 0), Qt::NoModifier, {}, true},
        {"a touchpad's pixels", Wheel::any, awayFromUser, Qt::NoModifier, QPoint(0, -30), true},
        {"the ordinary wheel, kept for the list around", Wheel::tiltOrShift, awayFromUser, Qt::NoModifier, {}, false},
        {"Shift with the wheel, in a list", Wheel::tiltOrShift, awayFromUser, Qt::ShiftModifier, {}, true},
        {"a tilted wheel, in a list", Wheel::tiltOrShift, QPoint(-120, 0), Qt::NoModifier, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown(c.wheel);
        ASSERT_GT(shown.scroller->horizontalScrollBar()->maximum(), 0);

        shown.turn(c.angle, c.modifiers, c.pixels);

        EXPECT_EQ(shown.sideways() > 0, c.moves) << shown.sideways();
        // A turn the scroller does not take goes on to what lies around it.
        EXPECT_EQ(shown.window.wheelTurns, c.moves ? 0 : 1);
    }
}

TEST(ClearScroller, TheWheelBackAndAtTheEndsGoesOnToTheSurroundings) {
    Shown shown(ClearScroller::SidewaysWheel::any);
    shown.turn(awayFromUser);
    const int oneNotch = shown.sideways();
    ASSERT_GT(oneNotch, 0);
    shown.turn(-awayFromUser);
    EXPECT_EQ(shown.sideways(), 0);
    EXPECT_EQ(shown.window.wheelTurns, 0);

    shown.turn(-awayFromUser);
    EXPECT_EQ(shown.window.wheelTurns, 1);
    for (int i = 0; i < 40; ++i)
        shown.turn(awayFromUser);
    EXPECT_EQ(shown.sideways(), shown.scroller->horizontalScrollBar()->maximum());
    EXPECT_GT(shown.window.wheelTurns, 1);
}

// Lists that scroll up and down keep the wheel for that.
TEST(ClearScroller, TallContentKeepsTheWheelForItsOwnWay) {
    Shown shown(ClearScroller::SidewaysWheel::any, QSize(200, 400));
    shown.turn(awayFromUser);
    EXPECT_GT(shown.scroller->verticalScrollBar()->value(), 0);
    EXPECT_EQ(shown.sideways(), 0);
}

TEST(ClearScroller, TheEdgesFadeOnlyWhereMoreLiesBeyond) {
    Shown shown(ClearScroller::SidewaysWheel::any);
    QScrollBar* bar = shown.scroller->horizontalScrollBar();
    EXPECT_EQ(shown.scroller->fadedEdges(), Qt::RightEdge);
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(shown.scroller->fadedEdges(), Qt::LeftEdge | Qt::RightEdge);
    bar->setValue(bar->maximum());
    EXPECT_EQ(shown.scroller->fadedEdges(), Qt::LeftEdge);

    shown.scroller->widget()->setFixedSize(150, 40);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(shown.scroller->fadedEdges(), Qt::Edges());
}
