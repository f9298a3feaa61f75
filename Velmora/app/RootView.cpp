#include "app/RootView.h"

#include <QLabel>

RootView::RootView(QWidget* parent) : QTabWidget(parent) {
    setMinimumSize(minimumWidthPx, minimumHeightPx);
    addTab(new QLabel(this), QStringLiteral("Chat"));
    addTab(new QLabel(this), QStringLiteral("Grundwissen"));
    addTab(new QLabel(this), QStringLiteral("Übersetzer"));
}
