#include "engine/ChatModel.h"
#include "support/QtPrinters.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "ui/Announcer.h"
#include "ui/NewWidgetScope.h"
#include "ui/TextView.h"
#include "ui/chat/ChatFrame.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"
#include "ui/chat/RowWalk.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

using namespace ChatFrame;
using namespace Qt::Literals::StringLiterals;

namespace {

class AccessibleAnswer : public FrameTest {
protected:
    AccessibleAnswer() {
        // The reply goes to the answer, not to the router or the memory's learning.
        AppSettings::shared().setUseTools(false);
        AppSettings::shared().setAutoUpdate(false);
        show(view);
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    MessageField* field() const { return view.inputBar()->field(); }

    void ask(const QString& question, const QString& reply) {
        scripted->queueReply(reply);
        field()->setFocus();
        QTest::keyClicks(field(), question);
        QTest::keyClick(field(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isBusy(); }, 10000));
    }

    // The text of the row of the message at the index (from the end when negative).
    QWidget* answerTextAt(qsizetype index) {
        const QList<ChatMessage>& messages = view.model().messages();
        const ChatMessage& message = messages.at(index < 0 ? messages.size() + index : index);
        return view.messageList()->row(message.id())->answerText();
    }

    const UiLanguage german{Lang::de};
    ChatView view;
};

// What a desktop's accessibility bridge would carry to a screen reader of the widgets shown in
// the rows: each one's showing and, at that moment, its name as Qt sends it for a new text.
class ToldOfShownRows : public QObject {
public:
    explicit ToldOfShownRows(MessageList* list) : m_rows(list->widget()) { qApp->installEventFilter(this); }

    QStringList told;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !widget || !m_rows->isAncestorOf(widget))
            return false;
        for (const QAccessible::Event type : {QAccessible::ObjectShow, QAccessible::NameChanged}) {
            const QAccessibleEvent news(widget, type);
            if (NewWidgetScope::passes(news))
                told.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName());
        }
        return false;
    }

private:
    QWidget* m_rows;
};

}

// The accessibility event itself needs the desktop's accessibility bridge, which the
// offscreen platform lacks (scripts/orca-check hears it under Xvfb); what
// the list hands over, and when, is checked here.
TEST_F(AccessibleAnswer, AnAnswerThatArrivesIsAnnouncedWithItsText) {
    QSignalSpy announced(view.messageList(), &MessageList::answerAnnounced);
    const QString reply = u"Schnee fällt leise auf das Dach, der Winter hält die Welt noch wach."_s;
    ask(u"Schreib ein Gedicht."_s, reply);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0).at(0).toUuid(), view.model().messages().last().id());
    EXPECT_EQ(announced.at(0).at(1).toString(), reply);
    // The question is the user's own: it has no answer text to announce.
    EXPECT_EQ(answerTextAt(-2), nullptr);

    // The next answer is announced once, on its own; the earlier one is not again.
    const QString second = u"Gern, noch eine Strophe: Die Nacht ist klar, der Frost ist nah."_s;
    ask(u"Noch eine Strophe."_s, second);
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced.at(1).at(0).toUuid(), view.model().messages().last().id());
    EXPECT_EQ(announced.at(1).at(1).toString(), second);
}

// A turn that ends in an error has no answer: nothing is announced.
TEST_F(AccessibleAnswer, ATurnWithoutAnAnswerAnnouncesNothing) {
    QSignalSpy announced(view.messageList(), &MessageList::answerAnnounced);
    scripted->queueError(GenerationError::Kind::decodingFailure);
    field()->setFocus();
    QTest::keyClicks(field(), u"Hallo"_s);
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isBusy(); }, 10000));
    EXPECT_TRUE(view.model().error().has_value());
    EXPECT_EQ(announced.size(), 0);
}

// Failures and files that came show away from the keyboard (the error line under the last
// message, the microphone's line, the chips): they are told as answers are, each once.
TEST_F(AccessibleAnswer, ErrorsAndAddedFilesAreAnnouncedLikeAnswers) {
    QStringList told;
    for (const Announcer* announcer : view.findChildren<Announcer*>())
        QObject::connect(announcer, &Announcer::said, &view, [&](const QString& text) { told.append(text); });

    scripted->queueError(GenerationError::Kind::decodingFailure);
    field()->setFocus();
    QTest::keyClicks(field(), u"Hallo"_s);
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isBusy(); }, 10000));
    ASSERT_TRUE(view.model().error().has_value());
    EXPECT_EQ(told, QStringList{*view.model().error()});

    told.clear();
    view.inputBar()->showDictationError(u"Kein Mikrofon gefunden."_s);
    view.inputBar()->showDictationError(std::nullopt);
    EXPECT_EQ(told, QStringList{u"Kein Mikrofon gefunden."_s});

    told.clear();
    const auto waiting = [](const QString& name) {
        return ChatAttachment{.name = name, .kind = ChatAttachment::Kind::text, .text = u"Inhalt"_s};
    };
    const ChatAttachment first = waiting(u"Notizen.txt"_s);
    view.model().setPending({first});
    view.model().setPending({first, waiting(u"Liste.csv"_s), waiting(u"Plan.md"_s)});
    EXPECT_EQ(told, (QStringList{u"Anhänge: Notizen.txt"_s, u"Anhänge: Liste.csv, Plan.md"_s}));

    // Files of one choice are read one after another: they are told together once all are
    // read, not each replacing the one before.
    told.clear();
    QTemporaryDir folder;
    QList<QUrl> chosen;
    for (const QString& name : {u"eins.txt"_s, u"zwei.txt"_s, u"drei.txt"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Inhalt von " + name.toUtf8());
        file.close();
        chosen.append(QUrl::fromLocalFile(file.fileName()));
    }
    TestTasks::wait(view.model().addAttachments(chosen));
    QApplication::processEvents();
    EXPECT_EQ(told, QStringList{u"Anhänge: eins.txt, zwei.txt, drei.txt"_s});

    // A file refused among good ones: two notices at once and a screen reader speaks one, so
    // the refusal and the files that came are told together. The refusal alone still shows.
    told.clear();
    view.model().setPending({});
    view.model().setError(std::nullopt);
    QList<QUrl> mixed;
    for (const auto& [name, content] : {std::pair{u"Rechnung.txt"_s, QByteArray("Betrag 12 Euro")},
                                        std::pair{u"programm.docx"_s, QByteArray("\x7f" "ELF kein Zip")},
                                        std::pair{u"Mahnung.txt"_s, QByteArray("Zweite Mahnung")}}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        mixed.append(QUrl::fromLocalFile(file.fileName()));
    }
    TestTasks::wait(view.model().addAttachments(mixed));
    QApplication::processEvents();
    ASSERT_TRUE(view.model().error().has_value());
    ASSERT_EQ(told.size(), 1) << told.join(u" | "_s).toStdString();
    EXPECT_EQ(told.first(), *view.model().error() + u"\nAnhänge: Rechnung.txt, Mahnung.txt"_s);
    EXPECT_EQ(view.messageList()->errorText(), *view.model().error());

    told.clear();
    view.model().setError(std::nullopt);
    TestTasks::wait(view.model().addAttachments({mixed.at(1)}));
    QApplication::processEvents();
    ASSERT_TRUE(view.model().error().has_value());
    EXPECT_EQ(told, QStringList{*view.model().error()}) << "a refusal alone is told once";
}

TEST_F(AccessibleAnswer, OneKeyFromTheInputReachesTheNewestAnswer) {
    field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field()->hasFocus(); }));
    // Without an answer the key leaves the keyboard where it is.
    QTest::keyClick(field(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(field()->hasFocus());

    ask(u"Erste Frage"_s, u"Erste Antwort."_s);
    ask(u"Zweite Frage"_s, u"Zweite Antwort, die neueste."_s);
    ASSERT_TRUE(field()->hasFocus());

    QTest::keyClick(field(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
    QWidget* newest = answerTextAt(-1);
    ASSERT_NE(newest, nullptr);
    EXPECT_TRUE(newest->hasFocus()) << "focus on " << QApplication::focusWidget();
    EXPECT_TRUE(newest->visibleRegion().boundingRect().height() > 0);
}

// With the list out of the Tab chain, reading an earlier answer again is done in it: the
// keyboard enters it at its start, whether by Shift+Tab or by Alt+Up, and the arrow keys,
// Home, End and Ctrl+Home move the caret line by line (each move is what a screen reader
// reads). One key goes back to the input from there, and the input names both keys.
TEST_F(AccessibleAnswer, AnEarlierAnswerIsEnteredAtItsStartAndReadLineByLine) {
    const QStringList agenda{u"Heute hast du drei Termine:"_s, u"09:00 Zahnarzt"_s, u"14:30 Teamrunde"_s};
    ask(u"Was steht heute an?"_s, agenda.join(u'\n'));
    ask(u"Danke"_s, u"Gern.\nSonst noch etwas?"_s);
    EXPECT_EQ(field()->accessibleDescription(), ChatView::keysHelp());
    const auto lineAtCaret = [](const QTextEdit* text) { return text->textCursor().block().text(); };

    QTest::keyClick(field(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
    auto* newest = qobject_cast<QTextEdit*>(answerTextAt(-1));
    ASSERT_TRUE(newest && newest->hasFocus());
    EXPECT_EQ(lineAtCaret(newest), u"Gern."_s) << "live: entered at the start";

    auto* earlier = qobject_cast<QTextEdit*>(answerTextAt(1));
    ASSERT_NE(earlier, nullptr);
    for (int press = 0; press < 20 && !earlier->hasFocus(); ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(earlier->hasFocus()) << "focus on " << QApplication::focusWidget();
    EXPECT_EQ(lineAtCaret(earlier), agenda.at(0));

    QSignalSpy moves(earlier, &QTextEdit::cursorPositionChanged);
    QStringList heard;
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(earlier, key);
        heard.append(lineAtCaret(earlier));
    }
    EXPECT_EQ(heard, (QStringList{agenda.at(1), agenda.at(2), agenda.at(1)}));
    EXPECT_EQ(moves.size(), 3);
    QTest::keyClick(earlier, Qt::Key_End);
    EXPECT_EQ(earlier->textCursor().positionInBlock(), agenda.at(1).size());
    QTest::keyClick(earlier, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(earlier->textCursor().position(), 0);
    EXPECT_TRUE(earlier->hasFocus());

    QTest::keyClick(earlier, ChatView::inputKey.key(), ChatView::inputKey.keyboardModifiers());
    EXPECT_TRUE(field()->hasFocus()) << "focus on " << QApplication::focusWidget();
}

// Tool chips take no focus: what the answer looked up is said with it, after its author.
TEST(AnswerDescription, TheToolChipsAreDescribedWithTheAnswer) {
    const UiLanguage german(Lang::de);
    ChatMessage answer(false, u"Morgen um 9 Uhr hast du einen Termin."_s);
    answer.tools = {u"Kalender: 17. Dez."_s, u"Erinnerung: Zahnarzt"_s};
    MessageRow row(answer);
    EXPECT_EQ(row.answerText()->accessibleDescription(), u"Velmora; Kalender: 17. Dez.; Erinnerung: Zahnarzt"_s);

    // The chips come when the turn ends, after the text: the same text tells them then.
    ChatMessage later(false, answer.text);
    MessageRow growing(later);
    QWidget* text = growing.answerText();
    EXPECT_EQ(text->accessibleDescription(), u"Velmora"_s);
    later.tools = {u"Wetter: Malmö"_s};
    growing.setMessage(later);
    EXPECT_EQ(growing.answerText(), text);
    EXPECT_EQ(text->accessibleDescription(), u"Velmora; Wetter: Malmö"_s);
    const UiLanguage english(Lang::en);
    MessageRow shownInEnglish(later);
    EXPECT_EQ(shownInEnglish.answerText()->accessibleDescription(), u"Velmora; Weather: Malmö"_s);
}

// The end of each turn makes the answer's row anew (read-aloud, export, the memory's note);
// its controls joined the window's chain after the input. From the newest answer Shift+Tab
// reads back through every message to the header, and Tab comes forward to the input.
TEST_F(AccessibleAnswer, ShiftTabFromTheNewestAnswerReadsBackThroughTheLiveChat) {
    AppSettings::shared().setAutoUpdate(true);
    ask(u"Erste Frage"_s, u"Erste Antwort."_s);
    ask(u"Zweite Frage"_s, u"Zweite Antwort."_s);
    ask(u"Dritte Frage"_s, u"Dritte Antwort, die neueste."_s);
    MessageList& list = *view.messageList();

    QTest::keyClick(field(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
    ASSERT_EQ(RowWalk::focusedRow(list), 5);
    EXPECT_EQ(RowWalk::walk(list, false), RowWalk::indices(5, 0));
    EXPECT_TRUE(view.header()->isAncestorOf(QApplication::focusWidget())) << "focus on " << QApplication::focusWidget();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(RowWalk::focusedRow(list), 0) << "focus on " << QApplication::focusWidget();
    EXPECT_EQ(RowWalk::walk(list, true), RowWalk::indices(0, 5));
    EXPECT_TRUE(view.inputBar()->isAncestorOf(QApplication::focusWidget())) << "focus on " << QApplication::focusWidget();
}

// The memory's learning after an answer takes seconds with a small model and minutes with a
// larger one: the answer is told when its text is complete, before the note of the update.
TEST_F(AccessibleAnswer, AnAnswerIsAnnouncedOnceWhenItsTextIsCompleteBeforeTheMemoryLearns) {
    AppSettings::shared().setAutoUpdate(true);
    QSignalSpy announced(view.messageList(), &MessageList::answerAnnounced);
    std::optional<bool> busyWhenTold;
    std::optional<QString> noteWhenTold;
    QObject::connect(view.messageList(), &MessageList::answerAnnounced, &view, [&] {
        busyWhenTold = view.model().isBusy();
        noteWhenTold = view.model().messages().last().note.value_or(QString());
    });
    const QString reply = u"Tyst faller snön över taken."_s;
    ask(u"Skriv en dikt om vintern."_s, reply);

    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced.at(0).at(1).toString(), reply);
    EXPECT_EQ(busyWhenTold, true);
    EXPECT_EQ(noteWhenTold, QString());
    EXPECT_TRUE(view.model().messages().last().note.has_value()) << "the memory's update ran after";
}

// Typed fast, a turn's new rows, their header lines, the answer's buttons, link chips and the
// memory's note each told a screen reader its name and its showing: Orca fell so far behind
// that it dropped the answer's announcement. Made and shown in one go, they tell nothing of
// themselves; a screen reader meets them as they are.
TEST_F(AccessibleAnswer, TheRowsOfATurnTellScreenReadersNothingOfTheirNewParts) {
    AppSettings::shared().setAutoUpdate(true);
    ToldOfShownRows rows(view.messageList());
    QSignalSpy announced(view.messageList(), &MessageList::answerAnnounced);
    ask(u"Wo finde ich den Fahrplan?"_s, u"Den Fahrplan findest du auf [der Seite des Verkehrsverbunds](https://example.org/fahrplan)."_s);
    ask(u"Schreib mir einen Vers zum Wochenende."_s, u"Am Wochenende fahren die Busse seltener."_s);

    ASSERT_EQ(announced.size(), 2);
    EXPECT_FALSE(view.messageList()->rows().last()->findChildren<QLabel*>(u"note"_s).isEmpty()) << "the memory's note came";
    EXPECT_EQ(rows.told, QStringList());
}

// Alt+Up while the answer streams; the end of the turn rebuilds the row (tools, the memory's
// note): the same view keeps the keyboard.
TEST_F(AccessibleAnswer, TheAnswerFocusedWhileItStreamsKeepsTheKeyboardWhenTheTurnEnds) {
    AppSettings::shared().setAutoUpdate(true);
    QPointer<QWidget> focused;
    QObject::connect(&view.model(), &ChatModel::messageUpdated, &view, [&](const QUuid& id) {
        const ChatMessage& message = view.model().messages().last();
        if (focused || message.id() != id || message.working || message.text.isEmpty())
            return;
        QTest::keyClick(field(), ChatView::newestAnswerKey.key(), ChatView::newestAnswerKey.keyboardModifiers());
        focused = QApplication::focusWidget();
    });
    ask(u"Schreib ein Gedicht."_s, u"Schnee fällt leise auf das Dach, der Winter hält die Welt noch wach."_s);

    ASSERT_NE(focused, nullptr) << "the answer was focused while it streamed";
    EXPECT_EQ(focused, answerTextAt(-1));
    EXPECT_TRUE(focused->hasFocus()) << "focus on " << QApplication::focusWidget();
    EXPECT_TRUE(view.model().messages().last().note.has_value()) << "the row was rebuilt with the note";
}

