#include "support/QtPrinters.h"
#include "ui/TextView.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QTextDocument* documentOf(const QString& text) {
    auto* document = new QTextDocument;
    document->setPlainText(text);
    return document;
}

// A view of an answer in a window, as a reader finds it.
class ShownText : public ::testing::Test {
protected:
    ShownText() {
        view.showPlainText(u"Schnee fällt leise auf das Dach.\nDer Winter hält die Welt noch wach."_s);
        view.setAccessibleDescription(u"Velmora"_s);
        view.setGeometry(0, 0, 400, 120);
        window.resize(400, 120);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QAccessibleInterface* accessible() { return QAccessible::queryAccessibleInterface(&view); }

    QWidget window;
    TextView& view = *new TextView(&window);
};

}

// Qt shows a read-only text view as a label, which Orca reads as its name ("Velmora label.")
// and never as its text.
TEST_F(ShownText, AScreenReaderFindsReadOnlyTextWithItsContentAndTheAuthorAsDescription) {
    QAccessibleInterface* found = accessible();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->role(), QAccessible::EditableText);
    EXPECT_TRUE(found->state().readOnly);
    EXPECT_FALSE(found->state().editable);
    EXPECT_EQ(found->text(QAccessible::Name), QString());
    EXPECT_EQ(found->text(QAccessible::Description), u"Velmora"_s);

    QAccessibleTextInterface* text = found->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), view.toPlainText().size());
    EXPECT_EQ(text->text(0, 6), u"Schnee"_s);
    int start = 0;
    int end = 0;
    EXPECT_EQ(text->textAtOffset(40, QAccessible::LineBoundary, &start, &end).trimmed(),
              u"Der Winter hält die Welt noch wach."_s);
    EXPECT_EQ(start, 33);
}

TEST_F(ShownText, TheCaretAndSelectionMoveWhereAScreenReaderAsks) {
    QAccessibleTextInterface* text = accessible()->textInterface();
    text->setCursorPosition(7);
    EXPECT_EQ(view.textCursor().position(), 7);
    EXPECT_EQ(text->cursorPosition(), 7);
    text->setSelection(0, 7, 12);
    EXPECT_EQ(view.textCursor().selectedText(), u"fällt"_s);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(7, 12));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    // Past the end is the end.
    text->setCursorPosition(10000);
    EXPECT_EQ(view.textCursor().position(), text->characterCount());
}

TEST_F(ShownText, ACharacterIsFoundAtItsPlaceOnTheScreen) {
    QAccessibleTextInterface* text = accessible()->textInterface();
    const QRect seventh = text->characterRect(7);
    ASSERT_TRUE(seventh.isValid());
    EXPECT_EQ(text->offsetAtPoint(QPoint(seventh.left() + 1, seventh.center().y())), 7);
    EXPECT_FALSE(text->characterRect(-1).isValid());
    EXPECT_FALSE(text->characterRect(text->characterCount()).isValid());
}

// Every snapshot of a streaming answer is a new document. Each used to move the caret to the
// start, which Qt reports to screen readers: hundreds of caret events for one answer, a
// flood Orca drops everything in. The caret stays where the reader put it, unreported.
TEST_F(ShownText, ANewDocumentKeepsTheCaretWhereTheReaderLeftItAndReportsNoMove) {
    QTextCursor caret = view.textCursor();
    caret.setPosition(7);
    caret.setPosition(12, QTextCursor::KeepAnchor);
    view.setTextCursor(caret);
    QSignalSpy moved(&view, &QTextEdit::cursorPositionChanged);

    const QString grown = view.toPlainText() + u" Und morgen?"_s;
    view.showGrownDocument(documentOf(grown));
    view.showDocument(documentOf(grown + u" Mehr Schnee."_s));
    EXPECT_EQ(moved.size(), 0);
    EXPECT_EQ(view.textCursor().selectedText(), u"fällt"_s);

    // A shorter text keeps as much of the place as it still has.
    view.showDocument(documentOf(u"Schnee"_s));
    EXPECT_EQ(view.textCursor().position(), 6);
    EXPECT_EQ(view.toPlainText(), u"Schnee"_s);
}
