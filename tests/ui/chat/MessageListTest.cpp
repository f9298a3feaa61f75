#include "ui/theme/AppTheme.h"
#include "engine/ChatModel.h"
#include "support/QtPrinters.h"
#include "support/OpenedUrls.h"
#include "support/StoredTheme.h"
#include "support/UiLanguage.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/LinkChip.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/RowWalk.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace RowWalk;

namespace {

QList<ChatMessage> conversation(int exchanges) {
    QList<ChatMessage> messages;
    for (int i = 0; i < exchanges; ++i) {
        messages.append(ChatMessage(true, QStringLiteral("Frage %1").arg(i)));
        messages.append(ChatMessage(false, QStringLiteral("Antwort %1 mit etwas mehr Text, damit die Zeile Platz braucht.").arg(i)));
    }
    return messages;
}

// Answers of wide letters take more lines than their length suggests: their rows grow when
// they are built.
QList<ChatMessage> wideConversation(int exchanges) {
    QList<ChatMessage> messages = conversation(exchanges);
    for (qsizetype i = 1; i < messages.size(); i += 2)
        messages[i].text = QStringLiteral("WM MW ").repeated(int(i % 7) * 6 + 4);
    return messages;
}

// Whether the bottom of the last row is at the bottom of the visible part of the list.
bool lastRowAtBottom(const MessageList& list) {
    const MessageRow* last = list.rows().last();
    const int bottomInView = last->geometry().bottom() - list.verticalScrollBar()->value();
    const int viewHeight = list.viewport()->height();
    return bottomInView <= viewHeight && bottomInView > viewHeight - 30;
}

QList<QUuid> rowIDs(const MessageList& list) {
    QList<QUuid> ids;
    for (const MessageRow* row : list.rows())
        ids.append(row->messageID());
    return ids;
}

// The rows that show, wholly or in part, in the visible part of the list.
QList<const MessageRow*> rowsInView(const MessageList& list) {
    const int top = list.verticalScrollBar()->value();
    const int bottom = top + list.viewport()->height();
    QList<const MessageRow*> seen;
    for (const MessageRow* row : list.rows()) {
        if (row->geometry().bottom() >= top && row->geometry().top() < bottom)
            seen.append(row);
    }
    return seen;
}

QString shownText(const MessageRow* row) {
    const auto* bubble = row->findChild<Bubble*>();
    return bubble ? bubble->shownText() : QStringLiteral("<unbuilt>");
}

// Each row in view shows its message: the texts in view, and the same texts from the model.
struct ShownTexts {
    QStringList shown;
    QStringList expected;
};

ShownTexts textsInView(const MessageList& list, const ChatModel& model) {
    ShownTexts texts;
    for (const MessageRow* row : rowsInView(list)) {
        texts.shown.append(shownText(row));
        texts.expected.append(model.messages().at(model.indexOfMessage(row->messageID())).text);
    }
    return texts;
}

// Counts the frames the list paints, and those that showed a row not yet built.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(MessageList& list) : m_list(list) { list.widget()->installEventFilter(this); }

    int frames = 0;
    int framesWithUnbuiltRows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++frames;
            const QList<const MessageRow*> seen = rowsInView(m_list);
            if (std::any_of(seen.begin(), seen.end(), [](const MessageRow* row) { return !row->isBuilt(); }))
                ++framesWithUnbuiltRows;
        }
        return false;
    }

private:
    const MessageList& m_list;
};

QList<QUuid> messageIDs(const ChatModel& model) {
    QList<QUuid> ids;
    for (const ChatMessage& message : model.messages())
        ids.append(message.id());
    return ids;
}

}

TEST(MessageList, RowsFollowTheConversationAndKeepTheirIdentity) {
    ChatModel model;
    MessageList list(model);
    QList<ChatMessage> messages = conversation(2);
    model.setMessages(messages);
    EXPECT_EQ(rowIDs(list), messageIDs(model));
    MessageRow* const firstAnswer = list.row(messages.at(1).id());

    messages.removeAt(0);
    messages.append(ChatMessage(true, QStringLiteral("Neu")));
    model.setMessages(messages);
    EXPECT_EQ(rowIDs(list), messageIDs(model));
    EXPECT_EQ(list.row(messages.at(0).id()), firstAnswer);

    model.reset();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.findChildren<MessageRow*>().isEmpty());
}

TEST(MessageList, TheErrorAndTheMemoryStatusShowWhileTheyAreSet) {
    ChatModel model;
    MessageList list(model);
    EXPECT_EQ(list.errorText(), QString());
    EXPECT_EQ(list.statusText(), QString());
    model.setError(QStringLiteral("Das Modell ist nicht verfügbar."));
    model.setContextStatus(QStringLiteral("Kontext geladen: Allgemein"));
    EXPECT_EQ(list.errorText(), QStringLiteral("Das Modell ist nicht verfügbar."));
    EXPECT_EQ(list.statusText(), QStringLiteral("Kontext geladen: Allgemein"));
    model.reset();
    EXPECT_EQ(list.errorText(), QString());
    EXPECT_EQ(list.statusText(), QString());
}

// A desktop without a program for phone links would swallow the click: the error line says
// so, in the UI language; with a program the link just opens.
TEST(MessageList, ALinkNoProgramTakesSaysSoInTheErrorLine) {
    struct Case {
        Lang ui;
        QString link;
        QString said;
    };
    const Case cases[] = {
        {Lang::de, QStringLiteral("[Anrufen Anna](tel:+46701234567)"),
         QStringLiteral("Kein Programm auf diesem Computer öffnet Telefonlinks (+46701234567).")},
        {Lang::en, QStringLiteral("[Call Anna](tel:+46701234567)"),
         QStringLiteral("No program on this computer opens phone links (+46701234567).")},
        {Lang::sv, QStringLiteral("[Sms Anna](sms:+46701234567)"),
         QStringLiteral("Inget program på den här datorn öppnar sms-länkar (+46701234567).")},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        ChatModel model;
        MessageList list(model);
        model.setMessages({ChatMessage(false, c.link)});
        auto* chip = list.rows().first()->findChild<LinkChip*>();
        ASSERT_NE(chip, nullptr);
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(list.errorText(), c.said);

        model.setError(std::nullopt);
        OpenedUrls opened;
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(opened.urls.size(), 1);
        EXPECT_EQ(list.errorText(), QString());
    }
}

// A long chat shown in a small window, settled at its top.
class ShownLongChat : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(420, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTest::qWait(300);
    }

    // The conversation is there before the list: opening a chat scrolls nowhere.
    static ChatModel& holding(ChatModel& model, const QList<ChatMessage>& messages) {
        model.setMessages(messages);
        return model;
    }

    ChatModel model;
    MessageList list{holding(model, conversation(12))};
};

TEST_F(ShownLongChat, OnlyAChangeOfTheConversationScrollsToItsEnd) {
    QScrollBar* bar = list.verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_GT(bar->maximum(), 0);

    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(true, QStringLiteral("Noch eine Frage")));
    model.setMessages(grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000)) << bar->value() << " of " << bar->maximum();

    // The last text growing (a streaming answer) follows as well.
    bar->setValue(0);
    grown.last().text += QStringLiteral("\nund\nnoch\nmehr\nZeilen");
    model.setMessages(grown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000)) << bar->value() << " of " << bar->maximum();
}

// The error of a turn sits below the last row: in a long chat it must scroll into view.
TEST_F(ShownLongChat, ANewErrorScrollsIntoView) {
    ASSERT_EQ(list.verticalScrollBar()->value(), 0);

    model.setError(QStringLiteral("Das lokale Sprachmodell ist nicht verfügbar: keine Modelldatei gefunden."));

    QWidget* errorText = list.findChild<QWidget*>(QStringLiteral("errorText"));
    ASSERT_NE(errorText, nullptr);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect inViewport(errorText->mapTo(list.viewport(), QPoint(0, 0)), errorText->size());
            return list.viewport()->rect().contains(inViewport);
        },
        2000))
        << list.verticalScrollBar()->value() << " of " << list.verticalScrollBar()->maximum();
}

// The rows at the top are built when a long chat comes on screen, and nothing scrolls.
TEST_F(ShownLongChat, TheRowsInViewAreBuiltWhenTheListComesOnScreen) {
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    const ShownTexts texts = textsInView(list, model);
    ASSERT_FALSE(texts.shown.isEmpty());
    EXPECT_EQ(texts.shown, texts.expected);
    EXPECT_EQ(texts.shown.first(), QStringLiteral("Frage 0"));
}

// A chat of 200 messages opened in a small list on screen, as the saved-chats sheet opens one.
class OpenedLongChat : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(420, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        open(conversation(100));
    }

    // Whatever the test did, no frame showed a row before it was built.
    void TearDown() override {
        EXPECT_GT(paints.frames, 0);
        EXPECT_EQ(paints.framesWithUnbuiltRows, 0) << "of " << paints.frames << " frames";
    }

    void open(const QList<ChatMessage>& messages) {
        model.setMessages(messages);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000));
        QTest::qWait(300);  // the scroll's animation ends
    }

    // Scrolls as a hand on the scroll bar does and says where the row at the top of the
    // view was at that moment.
    std::pair<QUuid, int> scrollTo(int value) {
        QScrollBar* bar = list.verticalScrollBar();
        bar->setValue(value);
        const MessageRow* top = rowsInView(list).first();
        return {top->messageID(), top->y() - bar->value()};
    }

    int offsetInView(const QUuid& messageID) const {
        return list.row(messageID)->y() - list.verticalScrollBar()->value();
    }

    ChatModel model;
    MessageList list{model};
    PaintWatch paints{list};
};

TEST_F(OpenedLongChat, ItLandsAtTheLastMessageWithTheRowsInViewBuiltAndTheFarOnesNot) {
    EXPECT_TRUE(lastRowAtBottom(list));
    const ShownTexts texts = textsInView(list, model);
    EXPECT_EQ(texts.shown, texts.expected);
    EXPECT_EQ(texts.shown.last(), model.messages().last().text);
    EXPECT_FALSE(list.rows().first()->isBuilt());
    EXPECT_GT(list.rows().first()->height(), 30) << "an unbuilt row holds its place";
}

TEST_F(OpenedLongChat, ScrollingUpShowsTheOlderMessagesAndTheViewStaysInPlace) {
    open(wideConversation(100));
    for (int value = list.verticalScrollBar()->value(); value > 0;) {
        value = std::max(0, value - 250);
        const auto [topID, offset] = scrollTo(value);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !textsInView(list, model).shown.contains(QStringLiteral("<unbuilt>")); }, 1000));
        // Rows above the view get their real height, and the view moves with them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return offsetInView(topID) == offset; }, 1000))
            << "scrolled to " << value << ": " << offsetInView(topID) << " instead of " << offset;
        const ShownTexts texts = textsInView(list, model);
        ASSERT_EQ(texts.shown, texts.expected) << "scrolled to " << value;
        value = list.verticalScrollBar()->value();
    }
    EXPECT_EQ(textsInView(list, model).shown.first(), QStringLiteral("Frage 0"));
}

TEST_F(OpenedLongChat, DraggingToTheTopShowsTheFirstMessages) {
    scrollTo(0);
    QTest::qWait(30);
    EXPECT_EQ(list.verticalScrollBar()->value(), 0);
    const ShownTexts texts = textsInView(list, model);
    EXPECT_EQ(texts.shown, texts.expected);
    EXPECT_EQ(texts.shown.first(), QStringLiteral("Frage 0"));
}

TEST_F(OpenedLongChat, AnAnswerStreamsIntoTheLastRowWhileTheEarlyRowsStayUnbuilt) {
    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(true, QStringLiteral("Noch eine Frage")));
    ChatMessage working(false, QString());
    working.working = true;
    grown.append(working);
    model.setMessages(grown);
    MessageRow* const row = list.row(working.id());
    ASSERT_TRUE(row->isBuilt());

    QString text;
    for (int snapshot = 0; snapshot < 12; ++snapshot) {
        text += QStringLiteral("Wort %1 ").arg(snapshot);
        model.updateMessage(working.id(), [&](ChatMessage& message) {
            message.text = text;
            message.working = false;
        });
        QTest::qWait(20);
    }

    EXPECT_EQ(list.row(working.id()), row);
    EXPECT_EQ(shownText(row), text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000));
    EXPECT_FALSE(list.rows().first()->isBuilt());
}

// Each snapshot of a streaming answer asked the list to scroll to the end, frame by frame:
// every position the scroll bar takes reaches a screen reader as an event, and hundreds of
// them per answer drowned the answer's announcement. The list follows line by line.
TEST_F(OpenedLongChat, AStreamingAnswerMovesTheScrollBarOnlyAsItGrowsByLines) {
    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(true, QStringLiteral("Noch eine Frage")));
    ChatMessage working(false, QString());
    working.working = true;
    grown.append(working);
    model.setMessages(grown);
    QTest::qWait(300);  // the scroll to the new message ends

    QSignalSpy moved(list.verticalScrollBar(), &QScrollBar::valueChanged);
    QSignalSpy grewByLines(list.verticalScrollBar(), &QScrollBar::rangeChanged);
    QString text;
    for (int snapshot = 0; snapshot < 120; ++snapshot) {
        text += QStringLiteral("Wort %1 ").arg(snapshot);
        model.updateMessage(working.id(), [&](ChatMessage& message) {
            message.text = text;
            message.working = false;
        });
        QTest::qWait(10);
    }
    QTest::qWait(300);

    EXPECT_TRUE(lastRowAtBottom(list));
    ASSERT_GT(grewByLines.size(), 5);
    EXPECT_LE(moved.size(), grewByLines.size() + 1) << "moves for " << grewByLines.size() << " new heights";
}

// A long answer's text is laid out in steps when the turn ends, each a new height of the
// row: the list keeps to its end at a pace, not with a move per step.
TEST_F(OpenedLongChat, AnAnswerGrowingInQuickStepsMovesTheScrollBarAtAPace) {
    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(false, QStringLiteral("Zeile 0")));
    model.setMessages(grown);
    QTest::qWait(300);

    QSignalSpy moved(list.verticalScrollBar(), &QScrollBar::valueChanged);
    QElapsedTimer clock;
    clock.start();
    for (int step = 1; step <= 40; ++step) {
        grown.last().text += QStringLiteral("\nZeile %1").arg(step);
        model.setMessages(grown);
        QApplication::processEvents();
    }
    const qint64 took = clock.elapsed();
    QTest::qWait(400);

    EXPECT_TRUE(lastRowAtBottom(list));
    EXPECT_LE(moved.size(), 3 + took / 150) << "in " << took << " ms";
}

// A long answer streams line by line for many seconds while the window is busy, and a
// screen reader asks it about every position the scroll bar takes: the list follows at a
// few moves a second, and shows the end at once when the answer is complete.
TEST_F(OpenedLongChat, ALongStreamedAnswerMovesTheScrollBarAFewTimesASecondAndEndsInView) {
    model.setBusy(true);
    QList<ChatMessage> grown = model.messages();
    grown.append(ChatMessage(true, QStringLiteral("Schreib ein langes Gedicht")));
    ChatMessage working(false, QString());
    working.working = true;
    grown.append(working);
    model.setMessages(grown);
    QTest::qWait(300);

    QSignalSpy moved(list.verticalScrollBar(), &QScrollBar::valueChanged);
    QElapsedTimer clock;
    clock.start();
    QString text;
    int behind = 0;  // snapshots whose new line was still below the view a second later
    QList<std::pair<qint64, int>> seen;
    for (int line = 0; line < 150; ++line) {
        text += QStringLiteral("Zeile %1 des Gedichts\n").arg(line);
        model.updateMessage(working.id(), [&](ChatMessage& message) {
            message.text = text;
            message.working = false;
        });
        QTest::qWait(10);
        const qint64 now = clock.elapsed();
        seen.append({now, list.verticalScrollBar()->maximum()});
        while (!seen.isEmpty() && seen.first().first < now - 1000) {
            if (list.verticalScrollBar()->value() < seen.first().second)
                ++behind;
            seen.removeFirst();
        }
    }
    const qint64 took = clock.elapsed();
    model.completeAnswer(working.id());
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();

    EXPECT_TRUE(lastRowAtBottom(list)) << "the end shows without waiting for the pace";
    ASSERT_GT(took, 1000);
    EXPECT_LE(moved.size(), 2 + took / 500) << "in " << took << " ms";
    EXPECT_EQ(behind, 0) << "the list still follows the stream";
    model.setBusy(false);
}

TEST_F(OpenedLongChat, AnotherChatOpenedFromTheTopLandsAtItsEnd) {
    scrollTo(0);
    QTest::qWait(30);
    open(conversation(60));
    const ShownTexts texts = textsInView(list, model);
    EXPECT_EQ(texts.shown, texts.expected);
    EXPECT_EQ(texts.shown.last(), QStringLiteral("Antwort 59 mit etwas mehr Text, damit die Zeile Platz braucht."));
}

TEST_F(OpenedLongChat, RemovedMessagesTakeTheirRowsAlongBuiltOrNot) {
    QList<ChatMessage> fewer = model.messages();
    fewer.remove(0, 150);
    fewer.removeAt(fewer.size() - 2);
    model.setMessages(fewer);
    EXPECT_EQ(rowIDs(list), messageIDs(model));
    EXPECT_EQ(list.findChildren<MessageRow*>().size(), fewer.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return lastRowAtBottom(list); }, 2000));
    const ShownTexts texts = textsInView(list, model);
    EXPECT_EQ(texts.shown, texts.expected);

    model.reset();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.findChildren<MessageRow*>().isEmpty());
}

// A new theme makes every row anew, unbuilt but for those near the view: the reader keeps
// the place and sees the rows there.
TEST_F(OpenedLongChat, ANewThemeKeepsThePlaceInTheChat) {
    const ForgetTheme forget;
    const auto [topID, offset] = scrollTo(list.verticalScrollBar()->maximum() / 2);
    QTest::qWait(30);

    AppTheme::store(AppTheme::amber);

    EXPECT_TRUE(QTest::qWaitFor([&] { return list.row(topID) && offsetInView(topID) == offset; }, 1000))
        << offsetInView(topID) << " instead of " << offset;
    const ShownTexts texts = textsInView(list, model);
    EXPECT_EQ(texts.shown, texts.expected);
    EXPECT_FALSE(list.rows().first()->isBuilt());
}

// A saved chat of a few turns, one answer far taller than the view: only the rows near the
// view are built when it opens, and rows built later joined the keyboard's chain at its end.
TEST_F(OpenedLongChat, ShiftTabFromTheNewestAnswerReadsBackThroughEveryMessageAndTabComesForward) {
    QList<ChatMessage> saved = conversation(3);
    saved[1].text = QStringLiteral("Ein langer Absatz über den Winter, Zeile um Zeile. ").repeated(190);
    saved.append(ChatMessage(true, QStringLiteral("Und zuletzt?")));
    open(saved);
    ASSERT_GT(saved[1].text.size(), 9000);
    ASSERT_FALSE(list.rows().first()->isBuilt());

    ASSERT_TRUE(list.focusNewestAnswer());
    EXPECT_EQ(focusedRow(list), 5);
    EXPECT_EQ(walk(list, false), indices(5, 0));

    const QList<QWidget*> inFirst = list.rows().first()->findChildren<QWidget*>();
    const auto control = std::find_if(inFirst.begin(), inFirst.end(),
                                      [](const QWidget* w) { return w->isVisible() && (w->focusPolicy() & Qt::TabFocus); });
    ASSERT_NE(control, inFirst.end());
    (*control)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(walk(list, true), indices(0, 6));
}
