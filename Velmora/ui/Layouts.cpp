/*
 * Makes layouts without margins of their own, and clear scrollers, for the widgets that are to own
 * them.
 */
#include "ui/Layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// A layout made with an owner is installed on it at once, so the owner must not have another
// layout yet.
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

ClearScroller* clearScroller(QWidget* content, QWidget* owner, ClearScroller::SidewaysWheel wheel) {
    return new ClearScroller(content, wheel, owner);
}

}
