/*
 * Translates a screen reader's text requests into QTextCursor and QTextDocument calls on a
 * QTextEdit or QPlainTextEdit. install() registers a factory with Qt, which then builds this
 * interface for a widget by its class name. The interface keeps no copy of text, caret or
 * selection, but asks the widget when called. Caret and selection changes edit a copy of the
 * view's cursor and set it back, while text edits use a separate cursor on the document.
 */
#include "ui/TextAccessible.h"

#include "ui/ScreenReaderQueries.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace {
// Qt offers a factory the widget's class name and then those of its base classes, so subclasses
// match too; null leaves the object to other factories.
QAccessibleInterface* interfaceFor(const QString& className, QObject* object) {
    if (className != QLatin1String("TextView") && className != QLatin1String("MessageField"))
        return nullptr;
    return new TextAccessible(static_cast<QAbstractScrollArea*>(object));
}

// The two text widgets share these members without sharing a class that has them.
template <typename Act>
decltype(auto) onText(QAbstractScrollArea* view, Act act) {
    // Only QTextEdit is tested for; whatever else comes in is cast unchecked, so the view must be
    // one of the two. `act` must return the same type for both.
    if (auto* rich = qobject_cast<QTextEdit*>(view))
        return act(rich);
    return act(static_cast<QPlainTextEdit*>(view));
}

QTextCursor cursorOf(QAbstractScrollArea* view) {
    return onText(view, [](auto* text) { return text->textCursor(); });
}

void setCursorOf(QAbstractScrollArea* view, const QTextCursor& cursor) {
    onText(view, [&](auto* text) { text->setTextCursor(cursor); });
}

QTextDocument* documentOf(QAbstractScrollArea* view) {
    return onText(view, [](auto* text) { return text->document(); });
}

QRect cursorRectOf(QAbstractScrollArea* view, const QTextCursor& cursor) {
    return onText(view, [&](auto* text) { return text->cursorRect(cursor); });
}
}

// A read-only view stays editable text in the reader's eyes: Qt's bridge would show it as a
// label otherwise.
TextAccessible::TextAccessible(QAbstractScrollArea* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

void TextAccessible::install() {
    // The initialiser of a static local runs once, so the factory is registered a single time
    // however many views call this.
    static const bool installed = [] {
        QAccessible::installFactory(interfaceFor);
        return true;
    }();
    Q_UNUSED(installed);
}

QAbstractScrollArea* TextAccessible::view() const {
    return static_cast<QAbstractScrollArea*>(widget());
}

bool TextAccessible::readOnly() const {
    return onText(view(), [](auto* text) { return text->isReadOnly(); });
}

void TextAccessible::noteQuery() const {
    ScreenReaderQueries::shared().note(widget());
}

QAccessible::State TextAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = readOnly();
    state.editable = !readOnly();
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

void* TextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    // The cast to the exact base matters, because each base has its own address within the object
    // and a void pointer cannot be adjusted later. A read-only view offers no editing interface.
    if (type == QAccessible::EditableTextInterface && !readOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor cursor = cursorOf(view());
    // A text cursor has at most one selection, so 0 is the sole valid index; any other index, or
    // no selection, yields the empty range 0 to 0.
    if (selectionIndex != 0 || !cursor.hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = cursor.selectionStart();
    *endOffset = cursor.selectionEnd();
}

int TextAccessible::selectionCount() const {
    return cursorOf(view()).hasSelection() ? 1 : 0;
}

void TextAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0)
        return;
    QTextCursor cursor = cursorOf(view());
    // Clearing leaves the caret where it is. The cursor is a copy, so the view changes only once
    // it is set back.
    cursor.clearSelection();
    setCursorOf(view(), cursor);
}

void TextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int last = characterCount();
    QTextCursor cursor = cursorOf(view());
    // The first call moves anchor and caret together, the second the caret alone: the caret ends
    // at endOffset, and a start beyond the end selects backwards. QTextCursor refuses positions
    // outside the document, hence the clamping.
    cursor.setPosition(std::clamp(startOffset, 0, last));
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    setCursorOf(view(), cursor);
}

int TextAccessible::cursorPosition() const {
    noteQuery();
    return cursorOf(view()).position();
}

void TextAccessible::setCursorPosition(int position) {
    QTextCursor cursor = cursorOf(view());
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    setCursorOf(view(), cursor);
}

// Offsets count characters of the plain text, as the document's positions do.
QString TextAccessible::text(int startOffset, int endOffset) const {
    noteQuery();
    const QString all = documentOf(view())->toPlainText();
    const int start = std::clamp(startOffset, 0, int(all.size()));
    // A negative end means the end of the text. For "hello", 3 and -1 give "lo", while 4 and 2
    // raise the end to 4 and give an empty string.
    const int end = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, start, int(all.size()));
    return all.mid(start, end - start);
}

int TextAccessible::characterCount() const {
    // QTextDocument also counts the closing paragraph separator, so an empty document reports 1
    // and this gives 0. The result is also the last valid caret position.
    return documentOf(view())->characterCount() - 1;
}

QRect TextAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(documentOf(view()));
    cursor.setPosition(offset);
    const QRect start = cursorRectOf(view(), cursor);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QRect end = cursorRectOf(view(), cursor);
    // The width is the distance to the next caret position, 8 for carets at 10 and 18. When that
    // position is on another line the distance means nothing, so an average width stands in.
    const int width = end.top() == start.top() ? std::max(1, end.left() - start.left()) : view()->fontMetrics().averageCharWidth();
    const QRect local(start.left(), start.top(), width, start.height());
    return QRect(view()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int TextAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return onText(view(), [&](auto* text) { return text->cursorForPosition(local); }).position();
}

void TextAccessible::scrollToSubstring(int startIndex, int) {
    QTextCursor cursor(documentOf(view()));
    cursor.setPosition(std::clamp(startIndex, 0, characterCount()));
    // ensureCursorVisible() scrolls to the view's own caret, so the caret has to move there first,
    // which drops any selection.
    setCursorOf(view(), cursor);
    onText(view(), [](auto* text) { text->ensureCursorVisible(); });
}

// No attributes: the text is read as words.
QString TextAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    Q_UNUSED(offset);
    return {};
}

void TextAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void TextAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void TextAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // Checked here as well as in interface_cast(), since the view may turn read-only after the
    // editing interface was handed out.
    if (readOnly())
        return;
    const int last = characterCount();
    QTextCursor cursor(documentOf(view()));
    cursor.setPosition(std::clamp(startOffset, 0, last));
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    // Inserting replaces the selected range: "a" over 1 to 3 of "hello" gives "halo". Equal
    // offsets only insert, and an empty text only deletes.
    cursor.insertText(text);
}
