#include "ui/TextView.h"

#include <QScrollBar>
#include <QTextDocument>
#include <cmath>
#include <memory>

namespace {
constexpr int narrowest = 40;
}

TextView::TextView(QWidget* parent) : QTextBrowser(parent) {
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
}

void TextView::showDocument(QTextDocument* document) {
    document->setParent(this);
    document->setDocumentMargin(0);
    document->setDefaultFont(font());
    setDocument(document);
    // The view's first document belongs to the editor, which drops it itself.
    delete m_shown;
    m_shown = document;
    measure();
}

void TextView::showPlainText(const QString& text) {
    auto* document = new QTextDocument(this);
    document->setPlainText(text);
    showDocument(document);
}

QSize TextView::sizeHint() const {
    return {m_naturalWidth + frameWidth(), heightFor(m_naturalWidth)};
}

QSize TextView::minimumSizeHint() const {
    return {narrowest, heightFor(narrowest)};
}

void TextView::resizeEvent(QResizeEvent* event) {
    QTextBrowser::resizeEvent(event);
    const int height = heightFor(width() - frameWidth());
    if (height != this->height())
        setFixedHeight(height);
}

// The width at which no line needs to wrap.
void TextView::measure() {
    const std::unique_ptr<QTextDocument> unwrapped(document()->clone());
    unwrapped->setTextWidth(-1);
    m_naturalWidth = int(std::ceil(unwrapped->idealWidth()));
    setFixedHeight(heightFor(std::max(1, width() - frameWidth())));
    updateGeometry();
}

int TextView::heightFor(int width) const {
    const std::unique_ptr<QTextDocument> wrapped(document()->clone());
    wrapped->setTextWidth(std::max(1, width));
    return int(std::ceil(wrapped->size().height())) + frameWidth();
}

int TextView::frameWidth() const {
    return 2 * QTextBrowser::frameWidth();
}
