#include "engine/ChatModel.h"
#include "support/QtPrinters.h"
#include "ui/TextView.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int bubblePadding = 12;  // above and below the text

// Pieces of the kind a small random model strings together: words and fragments of many
// scripts, code, marks of its vocabulary and runs without a blank, which wrap anywhere.
const QStringList mixedPieces = {
    u"PH_scaling"_s, u"غرفة"_s, u"groups"_s, u"関数"_s, u"VLC"_s, u"veniam"_s, u"Heritage"_s, u"cohort"_s,
    u"Config"_s, u"länger"_s, u"Respir"_s, u"rfcrex"_s, u"[PAD151839]"_s, u"spiders"_s, u"спелл"_s,
    u"onResume"_s, u"שלום"_s, u"islanders"_s, u"ภาษาไทยไม่มีช่องว่าง"_s, u"देवनागरी"_s, u"😀"_s,
    u"restraint"_s, u"appeEventManager"_s, u"这是一个很长的没有空格的中文句子它必须在任何地方换行才能放进气泡里"_s,
    u"Dialog"_s, u"ThanOr"_s, u"Rewrite"_s, u"photoEqu"_s, u"bachesworking_tphabetrical"_s, u"userInfo"_s,
    u"wikerspective"_s, u"Reward.RemoveEmptyEntries"_s, u"notatedfibfibSharedPtr"_s, u"evenkeepers"_s,
    u"Ελληνικά"_s, u"한국어"_s, u"getterskeepersoforrecon"_s, u"{"_s, u"});"_s, u"std::vector<int>"_s,
};

QString mixedScriptAnswer(int pieces) {
    QRandomGenerator random(52);
    QString text;
    for (int i = 0; i < pieces; ++i) {
        if (i > 0)
            text += random.bounded(14) == 0 ? u"\n"_s : u" "_s;
        text += mixedPieces.at(random.bounded(int(mixedPieces.size())));
    }
    return text;
}

QString proseAnswer(int stanzas) {
    const QStringList lines = {
        u"Der Winter kommt mit leisen Schritten über das weite, stille Land,"_s,
        u"er legt auf Felder, Dächer, Wege sein weißes, weiches Schneegewand."_s,
        u"Die Bäume tragen Silberkronen, der Bach verstummt im klaren Eis,"_s,
        u"und in den Fenstern glühen Kerzen, die Abende sind lang und leis."_s,
    };
    QStringList stanzaList;
    for (int i = 0; i < stanzas; ++i)
        stanzaList.append(lines.join(u'\n'));
    return stanzaList.join(u"\n\n"_s);
}

// The growing texts a stream hands over: one more word (or line) each time.
QStringList snapshotsOf(const QString& text) {
    QStringList snapshots;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i).isSpace() && !text.at(i - 1).isSpace())
            snapshots.append(text.left(i));
    }
    snapshots.append(text);
    return snapshots;
}

// The height of the shown text as a fresh document lays it out at the width it is shown at,
// with the room the view keeps around it.
int textHeight(const TextView& view) {
    QTextDocument document;
    document.setDocumentMargin(view.document()->documentMargin());
    document.setDefaultFont(view.font());
    document.setPlainText(view.toPlainText());
    document.setTextWidth(view.viewport()->width());
    return int(std::ceil(document.size().height()));
}

// Looks at every frame in which a bubble's text is painted: bubble and text must be as
// tall as the text is at that moment.
class BubbleFrames : public QObject {
public:
    BubbleFrames() { qApp->installEventFilter(this); }
    ~BubbleFrames() override { qApp->removeEventFilter(this); }

    int frames = 0;
    QStringList wrong;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* view = qobject_cast<TextView*>(watched->parent());
        auto* bubble = view ? qobject_cast<Bubble*>(view->parent()) : nullptr;
        if (!bubble || watched != view->viewport())
            return false;
        ++frames;
        const int expected = textHeight(*view);
        const int textRoom = 2 * int(view->document()->documentMargin());
        if (view->height() != expected || bubble->height() != expected - textRoom + 2 * bubblePadding) {
            wrong.append(u"text %1 px, bubble %2 px for %3 px of text"_s.arg(view->height())
                             .arg(bubble->height())
                             .arg(expected));
        }
        return false;
    }
};

void wheelUp(MessageList& list, int notches) {
    const QPointF at(40, 40);
    QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list.viewport(), &wheel);
}

struct Case {
    const char* name;
    QString text;
    QSize window;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// A question and its answer streamed into a shown list, in windows as small and as large
// as the app's.
class StreamingAnswer : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        list.resize(GetParam().window);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ChatMessage working(false, QString());
        working.working = true;
        answerID = working.id();
        // Earlier exchanges above, so that there is somewhere to scroll up to.
        QList<ChatMessage> messages;
        for (int i = 0; i < 3; ++i) {
            messages.append(ChatMessage(true, u"Frage %1"_s.arg(i)));
            messages.append(ChatMessage(false, u"Antwort %1, kurz und knapp."_s.arg(i)));
        }
        messages.append(ChatMessage(true, u"Schreib ein langes Gedicht zum Winter."_s));
        messages.append(working);
        model.setMessages(messages);
        QTest::qWait(300);
    }

    // Hands the snapshot over as the model's thread does, and lets the list take it in.
    void stream(const QString& snapshot) {
        model.updateMessage(answerID, [&](ChatMessage& message) {
            message.working = false;
            message.text = snapshot;
        });
        QCoreApplication::processEvents();
    }

    // The answer's text as the list shows it.
    TextView* answerText() const { return list.row(answerID)->findChild<TextView*>(); }

    // Where the bottom of the answer's text lies in the visible part of the list.
    int textBottomInView() const {
        const TextView* text = answerText();
        return text->mapTo(list.viewport(), QPoint(0, text->height())).y();
    }

    // The end of the answer's text is at the bottom of the view, not below it, and no empty
    // stretch lies under it.
    bool endInView() const {
        const int bottom = textBottomInView();
        const int viewHeight = list.viewport()->height();
        const bool allInView = list.verticalScrollBar()->maximum() == 0;
        return bottom <= viewHeight && (bottom > viewHeight - 80 || allInView);
    }

    ChatModel model;
    MessageList list{model};
    QUuid answerID;
};

}

TEST_P(StreamingAnswer, TheBubbleIsAsTallAsItsTextAndTheViewFollowsItsEnd) {
    BubbleFrames frames;
    const QStringList snapshots = snapshotsOf(GetParam().text);
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        stream(snapshots.at(i));
        const TextView* text = answerText();
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->toPlainText(), snapshots.at(i)) << "snapshot " << i;
        ASSERT_EQ(text->height(), textHeight(*text)) << "snapshot " << i;
        // Now and then the stream pauses, as a model does: the view has come to the end.
        if (i % 60 == 59) {
            QTest::qWait(350);
            EXPECT_TRUE(endInView()) << "snapshot " << i << ": text ends at " << textBottomInView() << " of "
                                     << list.viewport()->height();
        }
    }
    // The answer ends: its research lines and the memory note come under it.
    model.updateMessage(answerID, [](ChatMessage& message) {
        message.tools = {u"Verstanden als: Gedicht"_s};
        message.note = u"Kontext wird aktualisiert …"_s;
    });
    QTest::qWait(350);
    EXPECT_TRUE(endInView()) << "text ends at " << textBottomInView() << " of " << list.viewport()->height();
    // Nor is there an empty stretch below it to scroll into.
    const int rowsEnd = list.rows().last()->geometry().bottom();
    EXPECT_LE(list.widget()->height(), std::max(list.viewport()->height(), rowsEnd + 60));
    EXPECT_GT(frames.frames, 0);
    EXPECT_EQ(frames.wrong, QStringList()) << "of " << frames.frames << " frames";
}

// A reader who scrolls up while the answer streams reads on undisturbed; the next question
// brings the list back to the end.
TEST_P(StreamingAnswer, AReaderWhoScrolledUpIsLeftWhereTheyRead) {
    const QStringList snapshots = snapshotsOf(GetParam().text);
    QScrollBar* bar = list.verticalScrollBar();
    // Half the answer, and as much more as it takes to fill more than the view.
    qsizetype streamed = 0;
    while (streamed < snapshots.size() && (streamed < snapshots.size() / 2 || bar->maximum() < 200))
        stream(snapshots.at(streamed++));
    QTest::qWait(350);
    ASSERT_TRUE(endInView());

    wheelUp(list, 3);
    QTest::qWait(50);
    const int readAt = bar->value();
    ASSERT_LT(readAt, bar->maximum());
    while (streamed < snapshots.size())
        stream(snapshots.at(streamed++));
    QTest::qWait(350);
    EXPECT_EQ(bar->value(), readAt);
    EXPECT_GT(textBottomInView(), list.viewport()->height());

    QList<ChatMessage> messages = model.messages();
    messages.append(ChatMessage(true, u"Noch eins, bitte."_s));
    model.setMessages(messages);
    const MessageRow* question = list.rows().last();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int bottom = question->geometry().bottom() - bar->value();
            return bottom <= list.viewport()->height() && bottom > list.viewport()->height() - 40;
        },
        2000))
        << bar->value() << " of " << bar->maximum();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StreamingAnswer,
    ::testing::Values(Case{"mixedScriptSmall", mixedScriptAnswer(300), QSize(520, 560)},
                      Case{"mixedScriptLarge", mixedScriptAnswer(300), QSize(1200, 900)},
                      Case{"proseSmall", proseAnswer(9), QSize(520, 560)},
                      Case{"proseLarge", proseAnswer(9), QSize(1200, 900)}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
