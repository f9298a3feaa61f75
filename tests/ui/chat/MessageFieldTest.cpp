#include "support/QtPrinters.h"
#include "ui/chat/MessageField.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The field being written is text a screen reader reads, walks and edits; its first question
// about it after a dialog is what a notice waits for, so the field must answer it as Qt's own
// interface did.
TEST(MessageFieldAccessible, AScreenReaderReadsWalksAndEditsTheField) {
    MessageField field;
    field.setPlainText(u"Wo ist der Bahnhof?"_s);
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->role(), QAccessible::EditableText);
    EXPECT_TRUE(found->state().editable);
    EXPECT_FALSE(found->state().readOnly);

    QAccessibleTextInterface* text = found->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->characterCount(), 19);
    EXPECT_EQ(text->text(11, 18), u"Bahnhof"_s);
    text->setCursorPosition(3);
    EXPECT_EQ(field.textCursor().position(), 3);
    EXPECT_EQ(text->cursorPosition(), 3);

    QAccessibleEditableTextInterface* editable = found->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    struct Edit {
        int start;
        int end;
        QString with;
        QString gives;
    };
    const Edit edits[] = {
        {11, 18, u"Dom"_s, u"Wo ist der Dom?"_s},
        {0, 0, u"Sag: "_s, u"Sag: Wo ist der Dom?"_s},
        {15, 1000, u"?"_s, u"Sag: Wo ist der?"_s},  // past the end is the end
        {-5, 5, {}, u"Wo ist der?"_s},
    };
    for (const Edit& edit : edits) {
        editable->replaceText(edit.start, edit.end, edit.with);
        EXPECT_EQ(field.toPlainText(), edit.gives) << edit.start << "–" << edit.end;
    }

    // A field that cannot be written offers no editing.
    field.setReadOnly(true);
    EXPECT_EQ(found->editableTextInterface(), nullptr);
    EXPECT_TRUE(found->state().readOnly);
}
