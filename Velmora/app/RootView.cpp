#include "app/RootView.h"

#include "engine/Lang.h"
#include "ui/memory/ContextView.h"

#include <QLabel>

RootView::RootView(QWidget* parent) : QTabWidget(parent) {
    setMinimumSize(minimumWidthPx, minimumHeightPx);
    addTab(new QLabel(this), QStringLiteral("Chat"));
    addTab(new ContextView,
           Lang::t(QStringLiteral("Grundwissen"), QStringLiteral("Core knowledge"), QStringLiteral("Grundkunskap")));
    addTab(new QLabel(this),
           Lang::t(QStringLiteral("Übersetzer"), QStringLiteral("Translator"), QStringLiteral("Översättare")));
}
