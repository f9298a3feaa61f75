/*
 * Checks the notice that tells the user which unreadable files were set aside and where they lie
 * now. One test shows it with two files in a real window, reads its German text, measures its
 * label and closes it; the other gives it no files and checks the English sentence on its own. The
 * language is set before the text is made.
 */
#include "support/UiLanguage.h"
#include "ui/chat/SetAsideNotice.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Shown in a window: the notice must take room and read whole, and go when closed.
TEST(SetAsideNotice, SaysWhichFileWasSetAsideAndWhereItLies) {
    const UiLanguage german(Lang::de);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The second path contains a literal %1. It must come out unchanged, so text filled in for one
    // placeholder must not be searched for further ones.
    auto* notice = new SetAsideNotice({{u"chats.json"_s, u"/home/anna/.local/share/Velmora/chats.unlesbar-1765000000.json"_s},
                                       {u"context.json"_s, u"/home/anna/%1/context.unlesbar-1765000000.json"_s}},
                                      &window);
    layout->addWidget(notice);
    // The stretch takes the spare height, so the notice gets only what it asks for and the label
    // check below means something.
    layout->addStretch(1);
    window.resize(520, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(notice->text(),
              u"„chats.json“ ließ sich nicht lesen und wurde beiseitegelegt. Die alte Datei liegt unter "
              u"/home/anna/.local/share/Velmora/chats.unlesbar-1765000000.json.\n"
              u"„context.json“ ließ sich nicht lesen und wurde beiseitegelegt. Die alte Datei liegt unter "
              u"/home/anna/%1/context.unlesbar-1765000000.json."_s);
    EXPECT_TRUE(notice->isVisible());
    QLabel* text = notice->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    // The text wraps, so the label needs at least the height its actual width calls for, or lines
    // would be cut off.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_FALSE(notice->visibleRegion().isEmpty());

    QTest::mouseClick(notice->findChild<QToolButton*>(u"closeNotice"_s), Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
}

TEST(SetAsideNotice, StaysHiddenWhenNothingWasSetAside) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* notice = new SetAsideNotice({}, &window);
    layout->addWidget(notice);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing a window also shows its children unless they were hidden explicitly, so an empty
    // notice has to hide itself.
    EXPECT_FALSE(notice->isVisible());

    const UiLanguage english(Lang::en);
    EXPECT_EQ(SetAsideNotice::sentence({u"chats.json"_s, u"/tmp/chats.unlesbar-1.json"_s}),
              u"“chats.json” could not be read and was set aside. The old file is /tmp/chats.unlesbar-1.json."_s);
}
