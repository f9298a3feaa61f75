#include "ui/TextAccessible.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace {
QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className != QLatin1String("TextView"))
        return nullptr;
    return new TextAccessible(static_cast<QTextEdit*>(object));
}
}

// A read-only view stays editable text in the reader's eyes: Qt's bridge would show it as a
// label otherwise.
TextAccessible::TextAccessible(QTextEdit* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

QTextEdit* TextAccessible::view() const {
    return static_cast<QTextEdit*>(widget());
}

QAccessible::State TextAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = view()->isReadOnly();
    state.editable = !view()->isReadOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void* TextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor cursor = view()->textCursor();
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int TextAccessible::selectionCount() const {
    return view()->textCursor().hasSelection() ? 1 : 0;
}

void TextAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = view()->textCursor();
    cursor.clearSelection();
    view()->setTextCursor(cursor);
}

void TextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int last = characterCount();
    QTextCursor cursor = view()->textCursor();
    cursor.setPosition(std::clamp(startOffset, 0, last));
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    view()->setTextCursor(cursor);
}

int TextAccessible::cursorPosition() const {
    return view()->textCursor().position();
}

void TextAccessible::setCursorPosition(int position) {
    QTextCursor cursor = view()->textCursor();
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    view()->setTextCursor(cursor);
}

// Offsets count characters of the plain text, as the document's positions do.
QString TextAccessible::text(int startOffset, int endOffset) const {
    const QString all = view()->toPlainText();
    const int start = std::clamp(startOffset, 0, int(all.size()));
    const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
    return all.mid(start, end - start);
}

int TextAccessible::characterCount() const {
    return view()->document()->characterCount() - 1;
}

QRect TextAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(view()->document());
    cursor.setPosition(offset);
    const QRect start = view()->cursorRect(cursor);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QRect end = view()->cursorRect(cursor);
    const int width = end.top() == start.top() ? std::max(1, end.left() - start.left()) : view()->fontMetrics().averageCharWidth();
    const QRect local(start.left(), start.top(), width, start.height());
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int TextAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return view()->cursorForPosition(local).position();
}

void TextAccessible::scrollToSubstring(int startIndex, int) {
    QTextCursor cursor(view()->document());
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    view()->setTextCursor(cursor);
    view()->ensureCursorVisible();
}

// No attributes: the text is read as words.
QString TextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    Q_UNUSED(offset);
    return {};
}
