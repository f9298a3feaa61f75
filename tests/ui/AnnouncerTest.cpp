#include "support/QtPrinters.h"
#include "ui/Announcer.h"
#include "ui/chat/MessageField.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A window with the message field holding the focus and two notices, read by a screen
// reader that this test plays through their accessibility interfaces, as the desktop's
// bridge calls them for it.
class ListenedAnnouncer : public ::testing::Test {
protected:
    ListenedAnnouncer() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.show();
        activate(&window);
        field->setFocus(Qt::OtherFocusReason);
        // The reader reads the field as the window first shows.
        readFocus();
    }
    static void activate(QWidget* which) {
        which->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(which));
    }

    // What Orca asks of the field with the focus once it has read the window's return.
    void readFocus() const { QAccessible::queryAccessibleInterface(field)->textInterface()->cursorPosition(); }

    static void readNotice(Announcer* notice) { QAccessible::queryAccessibleInterface(notice)->text(QAccessible::Name); }

    QWidget window;
    MessageField* field = new MessageField(&window);
    Announcer* notice = new Announcer(&window);
    Announcer* otherNotice = new Announcer(&window);
};

}

// After a dialog Orca still reads the dialog's own events for seconds; a notice told before
// it reached the window's return was dropped with them. It waits for Orca's first question
// about the field that took the focus back, however long the window has been active.
TEST_F(ListenedAnnouncer, ANoticeAfterADialogWaitsUntilTheFieldWithTheFocusIsRead) {
    QWidget dialog;
    dialog.show();
    activate(&dialog);
    QSignalSpy said(notice, &Announcer::said);
    notice->say(u"Anhänge: complicated.odt, protein.docx"_s);
    activate(&window);
    QTest::qWait(2000);
    EXPECT_EQ(said.count(), 0) << "told before Orca read the return to the window";

    // A question about something else is no sign that Orca reached the focus.
    readNotice(otherNotice);
    QTest::qWait(200);
    EXPECT_EQ(said.count(), 0);

    readFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return said.count() == 1; }, 1500));
    EXPECT_EQ(said.first().first().toString(), u"Anhänge: complicated.odt, protein.docx"_s);
    EXPECT_EQ(notice->accessibleName(), u"Anhänge: complicated.odt, protein.docx"_s);
}

// A notice Orca never asked for was dropped from its queue: it is told once more, and only
// once. One Orca read is not told again, which would be heard twice.
TEST_F(ListenedAnnouncer, ANoticeNotReadIsToldOnceMoreAndAReadOneIsNot) {
    readFocus();
    QSignalSpy unread(notice, &Announcer::said);
    QSignalSpy read(otherNotice, &Announcer::said);
    notice->say(u"»true«: Diese Art von Datei kann ich nicht lesen."_s);
    otherNotice->say(u"Anhänge: protein.docx"_s);
    ASSERT_EQ(unread.count(), 1);
    ASSERT_EQ(read.count(), 1);
    readNotice(otherNotice);

    ASSERT_TRUE(QTest::qWaitFor([&] { return unread.count() == 2; }, 6000));
    EXPECT_EQ(unread.last().first().toString(), u"»true«: Diese Art von Datei kann ich nicht lesen."_s);
    QTest::qWait(5000);
    EXPECT_EQ(unread.count(), 2) << "told a third time";
    EXPECT_EQ(read.count(), 1) << "a notice read was told again";
}
