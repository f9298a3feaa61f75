#include "support/QtPrinters.h"
#include "ui/Announcer.h"
#include "ui/NewWidgetScope.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

bool passes(QWidget* widget, QAccessible::Event type) {
    const QAccessibleEvent event(widget, type);
    return NewWidgetScope::passes(event);
}

const QList<QAccessible::Event> quietForNew{QAccessible::NameChanged, QAccessible::DescriptionChanged,
                                            QAccessible::ObjectShow, QAccessible::ObjectHide};
const QList<QAccessible::Event> alwaysTold{QAccessible::Focus, QAccessible::StateChanged, QAccessible::ValueChanged};

}

// What a widget made in a scope tells while it lasts: a screen reader meets it afterwards, as
// it is; focus, states and values are news at once.
TEST(NewWidgetScope, AWidgetMadeInTheScopeSendsNoNameDescriptionOrShowing) {
    QWidget window;
    std::optional<NewWidgetScope> quiet(std::in_place);
    auto* label = new QLabel(u"13:50"_s, &window);
    auto* button = new QPushButton(u"Vorlesen"_s, &window);
    for (QWidget* made : {static_cast<QWidget*>(label), static_cast<QWidget*>(button)}) {
        for (const QAccessible::Event type : quietForNew)
            EXPECT_FALSE(passes(made, type)) << made->metaObject()->className() << " event " << type;
        for (const QAccessible::Event type : alwaysTold)
            EXPECT_TRUE(passes(made, type)) << made->metaObject()->className() << " event " << type;
    }
    // Once the scope is over it is like any other widget: a new text is news.
    quiet.reset();
    for (const QAccessible::Event type : quietForNew)
        EXPECT_TRUE(passes(label, type)) << "event " << type;
}

// A widget a screen reader may have met keeps telling every change, also one that moves into
// the scope's new widgets; outside a scope everything is told.
TEST(NewWidgetScope, WidgetsMadeBeforeTellEverything) {
    QWidget window;
    auto* before = new QLabel(u"Velmora"_s, &window);
    before->setObjectName(u"before"_s);
    auto* moved = new QLabel(u"Du"_s);
    moved->setObjectName(u"moved"_s);
    for (const QAccessible::Event type : quietForNew)
        EXPECT_TRUE(passes(before, type)) << "outside a scope, event " << type;
    const NewWidgetScope quiet;
    auto* row = new QWidget(&window);
    moved->setParent(row);
    for (QWidget* old : {before, moved}) {
        for (const QAccessible::Event type : quietForNew)
            EXPECT_TRUE(passes(old, type)) << qPrintable(old->objectName()) << " event " << type;
    }
}

// A notification made and told at once is still spoken: its showing is what a screen reader
// speaks, with the name it reads then.
TEST(NewWidgetScope, ANotificationMadeInTheScopeStillShows) {
    QWidget window;
    const NewWidgetScope quiet;
    auto* announcer = new Announcer(&window);
    announcer->say(u"Am Freitag steht nichts im Kalender."_s);
    EXPECT_TRUE(passes(announcer, QAccessible::ObjectShow));
    EXPECT_FALSE(passes(announcer, QAccessible::NameChanged));
}

// The quiet lasts until the outermost scope ends: a row built while the list syncs its rows
// shows its parts after its own scope is over.
TEST(NewWidgetScope, NestedScopesEndWithTheOutermost) {
    QWidget window;
    std::optional<NewWidgetScope> outer(std::in_place);
    QLabel* label = nullptr;
    {
        const NewWidgetScope inner;
        label = new QLabel(u"Kalender: 17. Dez."_s, &window);
    }
    EXPECT_FALSE(passes(label, QAccessible::ObjectShow));
    outer.reset();
    EXPECT_TRUE(passes(label, QAccessible::ObjectShow));
}
