#include "ui/TextView.h"

#include "ui/TextAccessible.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {
constexpr int narrowest = 40;
}

TextView::TextView(QWidget* parent) : QTextBrowser(parent) {
    TextAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height follows from the width the layout gives: a height fixed from an earlier
    // width (the width a widget has before it is laid out) left a new bubble far taller than
    // its text until a later turn of the event loop, which a streaming answer never left it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    document()->setDocumentMargin(0);
    measure();
}

TextView::~TextView() = default;

void TextView::showDocument(QTextDocument* document) {
    take(document);
    measure();
}

void TextView::showGrownDocument(QTextDocument* document) {
    const bool wraps = m_naturalWidth > width() - frameWidth();
    take(document);
    if (!wraps) {
        measure();
        return;
    }
    m_measured.reset();
    m_unwrappedHeight = 0;
    m_lastWidth = -1;
    updateGeometry();
}

// A new document puts the caret at its start, and Qt tells screen readers of every such move:
// a streaming answer's snapshots flooded them, and the reader lost their place. The caret
// and selection stay where they were, and nobody is told.
void TextView::take(QTextDocument* document) {
    document->setParent(this);
    document->setDocumentMargin(m_margin);
    document->setDefaultFont(font());
    const QTextCursor place = textCursor();
    {
        const QSignalBlocker quiet(editor());
        setDocument(document);
        const int end = document->characterCount() - 1;
        QTextCursor kept(document);
        kept.setPosition(std::min(place.anchor(), end));
        kept.setPosition(std::min(place.position(), end), QTextCursor::KeepAnchor);
        setTextCursor(kept);
    }
    viewport()->update();
    // The view's first document belongs to the editor, which drops it itself.
    delete m_shown;
    m_shown = document;
}

void TextView::setTextMargin(int margin) {
    m_margin = margin;
    document()->setDocumentMargin(margin);
    measure();
}

void TextView::showPlainText(const QString& text) {
    auto* document = new QTextDocument(this);
    document->setPlainText(text);
    showDocument(document);
}

// A grown text that wraps is as tall as it is now: its unwrapped height is not known.
QSize TextView::sizeHint() const {
    const int height = m_unwrappedHeight > 0 ? m_unwrappedHeight : heightFor(width() - frameWidth());
    return {m_naturalWidth + frameWidth(), height + frameWidth()};
}

// Layouts take the height from the width they give; a height for the narrowest width would
// make whatever holds the text (a scrolled list) as tall as the text wrapped at that width.
QSize TextView::minimumSizeHint() const {
    return {narrowest, fontMetrics().height() + frameWidth()};
}

int TextView::heightForWidth(int width) const {
    return heightFor(std::max(1, width - frameWidth())) + frameWidth();
}

// A font set after the text was shown (a bubble styled after it was made) is the text's font.
void TextView::changeEvent(QEvent* event) {
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_shown) {
        m_shown->setDefaultFont(font());
        measure();
    }
}

// The width at which no line needs to wrap.
void TextView::measure() {
    m_measured.reset(document()->clone());
    m_measured->setTextWidth(-1);
    m_naturalWidth = int(std::ceil(m_measured->idealWidth()));
    m_unwrappedHeight = int(std::ceil(m_measured->size().height()));
    m_lastWidth = -1;
    updateGeometry();
}

// Layouts ask again and again, and mostly for the width the view has, at which the shown
// document is laid out anyway: only other widths take a layout of their own.
int TextView::heightFor(int textWidth) const {
    textWidth = std::max(1, textWidth);
    if (m_unwrappedHeight > 0 && textWidth >= m_naturalWidth)
        return m_unwrappedHeight;
    if (std::lround(document()->textWidth()) == textWidth)
        return int(std::ceil(document()->size().height()));
    if (textWidth != m_lastWidth) {
        if (!m_measured)
            m_measured.reset(document()->clone());
        m_measured->setTextWidth(textWidth);
        m_lastWidth = textWidth;
        m_lastHeight = int(std::ceil(m_measured->size().height()));
    }
    return m_lastHeight;
}

// The part of the view that edits the document and reports the caret; Qt keeps it private.
QObject* TextView::editor() const {
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl"))
            return child;
    }
    return nullptr;
}

int TextView::frameWidth() const {
    return 2 * QTextBrowser::frameWidth();
}
