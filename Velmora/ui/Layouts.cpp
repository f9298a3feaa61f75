#include "ui/Layouts.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
template <typename Layout>
Layout* tight(QWidget* owner, int spacing) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
}

namespace Layouts {

QHBoxLayout* row(QWidget* owner, int spacing) {
    return tight<QHBoxLayout>(owner, spacing);
}

QVBoxLayout* column(QWidget* owner, int spacing) {
    return tight<QVBoxLayout>(owner, spacing);
}

QScrollArea* clearScroller(QWidget* content, QWidget* owner) {
    auto* scroller = new QScrollArea(owner);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(content);
    // After setWidget, which turns the filling on.
    content->setAutoFillBackground(false);
    return scroller;
}

}
