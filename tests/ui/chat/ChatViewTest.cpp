/*
 * Runs a whole ChatView in a shown window with a scripted model behind it. Keys, clicks, drops,
 * outside requests and scans go in at the view, and their effect is read from the ChatModel; in
 * the other direction, changes made to the model are read back from rows, chips, colours and the
 * error line. Replies have to be queued before a message is sent. Loading, scanning and scrolling
 * finish later, so the tests poll with qWaitFor, which keeps the event loop turning meanwhile.
 */
#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "engine/ChatModel.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"
#include "support/SaneTestScanner.h"
#include "support/ScratchFolder.h"
#include "support/StoredTheme.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"
#include "ui/ClearScroller.h"
#include "ui/chat/AttachmentChip.h"
#include "ui/chat/Bubble.h"
#include "ui/chat/BusyRow.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/CoreSuggestion.h"
#include "ui/chat/DropHighlight.h"
#include "ui/chat/FileChip.h"
#include "ui/chat/EmptyChatState.h"
#include "ui/chat/InputBar.h"
#include "ui/chat/MessageField.h"
#include "ui/chat/MessageList.h"
#include "ui/chat/MessageRow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMenu>
#include <QThread>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Builds a message from the assistant's side. With `working` set and no text it is the placeholder
// that an answer is streamed into, and its id is what finds the row in the list.
ChatMessage answer(const QString& text, bool working = false) {
    ChatMessage message(false, text);
    message.working = working;
    return message;
}

// A scanner layer whose search for devices goes on until it is told to stop, as SANE's
// search of the network can for a minute. It says on which thread it ran.
class EndlessScannerSearch {
public:
    // The returned function holds the state by shared pointer and not through `this`, so a worker
    // still running may outlive this object.
    CameraImport::PageScanner layer() {
        return [state = m_state](std::stop_token stop) -> std::variant<SaneScanner::Page, SaneScanner::Failure> {
            // Written before `searching` is set, so a test that has seen searching() turn true can
            // rely on ranOnMainThread().
            state->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            state->searching = true;
            // Ends the loop after 20 seconds even if nobody asks it to stop, so a cancel that
            // fails makes the test fail instead of hanging.
            const QDeadlineTimer deadline(20000);
            while (!stop.stop_requested() && !deadline.hasExpired())
                QThread::msleep(5);
            // Cleared before `stopped` is set: whoever sees stopped() turn true also sees that
            // this search is over. If the deadline ended the loop, `stopped` stays false.
            state->searching = false;
            state->stopped = stop.stop_requested();
            // Reports a missing scanner even after a stop. The view must therefore drop the result
            // of a cancelled scan by itself, or an error line would appear.
            return SaneScanner::Failure::noScanner;
        };
    }
    bool searching() const { return m_state->searching; }
    bool stopped() const { return m_state->stopped; }
    bool ranOnMainThread() const { return m_state->onMainThread; }

private:
    // Atomic because the worker thread writes these while the test polls them from the main
    // thread.
    struct State {
        std::atomic<bool> searching = false;
        std::atomic<bool> stopped = false;
        std::atomic<bool> onMainThread = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Gives each test a shown, active ChatView with a scripted model and a folder of its own. The
// helpers read through the view, so they see the same field and model that the user's input
// reaches.
class ChatViewTest : public ::testing::Test {
protected:
    // Focus checks work only in an active window, so the constructor waits for that. It uses
    // EXPECT because gtest's ASSERT macros cannot be used in a constructor.
    ChatViewTest() {
        view.resize(600, 700);
        view.show();
        view.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    MessageField* field() const { return view.inputBar()->field(); }
    bool inputHasFocus() const { return field()->hasFocus(); }
    // A text file in the scratch folder, as the desktop hands it over.
    QUrl textFile(const QString& name, const QByteArray& content) const {
        folder.write(name, content);
        return QUrl::fromLocalFile(folder.path(name));
    }
    // Waits for both the running turn and the loading of files. If neither flag is set when it is
    // called it returns at once, so the action before it must have set one already.
    void waitUntilIdle() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model().isBusy() && !model().loadingAttachments(); }, 10000));
    }
    ChatModel& model() { return view.model(); }

    // Members are built in this order and destroyed in reverse: the scripted model is installed
    // before the view exists, and the view goes before the model and the folder do.
    std::shared_ptr<ScriptedModel> scripted = ScriptedModel::install();
    ScratchFolder folder;
    ChatView view;
};

}

TEST_F(ChatViewTest, TypingAndReturnSendsTheMessage) {
    // Queued first, because sending may ask the model for its answer right away.
    scripted->queueReply(QStringLiteral("Hallo zurück!"));
    field()->setFocus();
    QTest::keyClicks(field(), QStringLiteral("Hallo Velmora"));
    QTest::keyClick(field(), Qt::Key_Return);
    waitUntilIdle();

    ASSERT_FALSE(model().messages().isEmpty());
    EXPECT_TRUE(model().messages().first().isUser());
    EXPECT_EQ(model().messages().first().text, QStringLiteral("Hallo Velmora"));
    // Sending empties the draft in the model as well as in the visible field; the two are checked
    // separately since each could be left behind.
    EXPECT_EQ(model().input(), QString());
    EXPECT_EQ(field()->toPlainText(), QString());
    EXPECT_NE(view.messageList()->row(model().messages().first().id()), nullptr);
}

// The field keeps the keyboard, so that Return sends the example.
TEST_F(ChatViewTest, ClickingAnExampleLeavesTheKeyboardInTheInputField) {
    field()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inputHasFocus(); }));
    QTest::mouseClick(view.emptyState()->exampleButtons().at(0), Qt::LeftButton);
    // The example is only filled in, not sent.
    EXPECT_EQ(model().input(), view.emptyState()->exampleButtons().at(0)->text());
    EXPECT_TRUE(inputHasFocus());
}

TEST_F(ChatViewTest, AStreamedAnswerGrowsInOneRow) {
    ChatMessage question(true, QStringLiteral("Wetter?"));
    const ChatMessage working = answer(QString(), true);
    model().setMessages({question, working});
    // Kept as a plain pointer for comparison: the stream has to update this widget, not replace it
    // with a new one.
    MessageRow* const row = view.messageList()->row(working.id());
    ASSERT_NE(row, nullptr);

    scripted->queueReply(QStringLiteral("Morgen wird es in Malmö sonnig und warm, am Abend zieht Regen auf."));
    QList<MessageRow*> rowsSeen;
    QStringList textsSeen;
    // Records at each change which row stands for the answer and what its bubble shows. Qt calls
    // slots in the order they were connected, so this one runs after slots connected earlier to
    // the same signal.
    QObject::connect(&model(), &ChatModel::messagesChanged, &view, [&] {
        rowsSeen.append(view.messageList()->row(working.id()));
        textsSeen.append(row->findChild<Bubble*>()->shownText());
    });
    TestTasks::wait(model().streamAnswer(QStringLiteral("Wetter?"), working.id(), false));

    // With a single change there would be no growth to observe, and the checks below would prove
    // little.
    ASSERT_GE(rowsSeen.size(), 2);
    for (MessageRow* seen : rowsSeen)
        EXPECT_EQ(seen, row);
    EXPECT_EQ(view.messageList()->rows().size(), 2);
    // Text may only be added at the end. An empty first text passes too, being a prefix of
    // everything.
    EXPECT_TRUE(textsSeen.last().startsWith(textsSeen.first()));
    EXPECT_EQ(textsSeen.last(), QStringLiteral("Morgen wird es in Malmö sonnig und warm, am Abend zieht Regen auf."));
}

TEST_F(ChatViewTest, TheChatIsSavedWhenATurnEndsNotWhileItRuns) {
    model().setMessages({ChatMessage(true, QStringLiteral("Merk dir das")), answer(QStringLiteral("Gemerkt."))});
    // Looks for the model's current chat id, so other chats in the shared history do not count.
    const auto saved = [&] {
        const QList<SavedChat> chats = ChatHistory::shared().chats();
        return std::any_of(chats.begin(), chats.end(), [&](const SavedChat& chat) { return chat.id == model().chatID(); });
    };
    // Neither setting the messages nor becoming busy writes anything; the step from busy to idle
    // does.
    model().setBusy(true);
    EXPECT_FALSE(saved());
    model().setBusy(false);
    EXPECT_TRUE(saved());
}

TEST_F(ChatViewTest, RequestsFromOutsideFillTheInputAndWaitForSend) {
    struct Case {
        Lang ui;
        ChatRequest::Action action;
        QString text;
        QString inputAfter;
        bool focused;
    };
    // Stands for a draft by the user. Each expected input below begins with it, and what the
    // request adds follows on a new line.
    const QString halfWritten = QStringLiteral("halb geschrieben");
    // An empty `send` adds nothing, but an empty `translate` still leaves its prompt ready to be
    // completed. The target language follows the interface: English under a German one, German
    // under an English one. Scanning and the translator leave both the draft and the focus alone.
    const Case cases[] = {
        {Lang::en, ChatRequest::Action::ask, QString(), halfWritten, true},
        {Lang::en, ChatRequest::Action::send, QStringLiteral("Neuer Text"), halfWritten + QStringLiteral("\nNeuer Text"), true},
        {Lang::en, ChatRequest::Action::send, QString(), halfWritten, true},
        {Lang::en, ChatRequest::Action::summarize, QStringLiteral("Ein langer Text"),
         halfWritten + QStringLiteral("\nSummarise: Ein langer Text"), true},
        {Lang::de, ChatRequest::Action::translate, QStringLiteral("Hej"), halfWritten + QStringLiteral("\nÜbersetze auf Englisch: Hej"), true},
        {Lang::en, ChatRequest::Action::translate, QStringLiteral("Hej"), halfWritten + QStringLiteral("\nTranslate into German: Hej"), true},
        {Lang::de, ChatRequest::Action::translate, QString(), halfWritten + QStringLiteral("\nÜbersetze auf Englisch: "), true},
        {Lang::en, ChatRequest::Action::scan, QString(), halfWritten, false},
        {Lang::en, ChatRequest::Action::translator, QString(), halfWritten, false},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        model().setInput(halfWritten);
        // Takes the keyboard away from the field, so focus found there afterwards was set by the
        // request and is not left over from the previous case.
        view.setFocus();
        view.takeRequest({.action = c.action, .text = c.text});

        EXPECT_EQ(model().input(), c.inputAfter) << int(c.action);
        EXPECT_EQ(inputHasFocus(), c.focused) << int(c.action);
    }
    // Holds for all cases together: no request sent a message or called the model.
    EXPECT_TRUE(model().messages().isEmpty());
    EXPECT_EQ(scripted->calls().size(), 0);
}

// A half-typed question is the user's: a request keeps it and comes after it. What an
// earlier request wrote and nobody touched since gives way to the next one.
TEST_F(ChatViewTest, ARequestKeepsTheDraftAndReplacesOnlyAnEarlierRequestsText) {
    const UiLanguage english(Lang::en);
    const QUrl file = textFile(QStringLiteral("notiz.txt"), "Einkaufen: Milch, Brot.");
    // The draft ends in two spaces and a line break. These are trimmed before the request's text
    // is joined on, so exactly one line break separates the two.
    model().setInput(QStringLiteral("Was kostet ein Brot in  \n"));
    view.takeRequest({.action = ChatRequest::Action::summarize, .files = {file}});
    waitUntilIdle();
    EXPECT_EQ(model().input(), QStringLiteral("Was kostet ein Brot in\nSummarise the attachment."));
    ASSERT_EQ(model().pending().size(), 1);

    model().setInput(QString());
    view.takeRequest({.action = ChatRequest::Action::summarize, .text = QStringLiteral("Erster Text")});
    EXPECT_EQ(model().input(), QStringLiteral("Summarise: Erster Text"));
    view.takeRequest({.action = ChatRequest::Action::translate, .text = QStringLiteral("Hej")});
    // "Summarise: Erster Text" was still as the previous request had left it, so it is replaced
    // and not kept as a draft.
    EXPECT_EQ(model().input(), QStringLiteral("Translate into German: Hej"));
    // Adding one word turns the request's text into the user's own, so the next request has to
    // append to it.
    model().setInput(model().input() + QStringLiteral(" bitte"));
    view.takeRequest({.action = ChatRequest::Action::send, .text = QStringLiteral("Markierter Text")});
    EXPECT_EQ(model().input(), QStringLiteral("Translate into German: Hej bitte\nMarkierter Text"));
}

TEST_F(ChatViewTest, ARequestWithFilesAttachesThemBeforeFillingTheInput) {
    const UiLanguage english(Lang::en);
    const QUrl file = textFile(QStringLiteral("notiz.txt"), "Einkaufen: Milch, Brot.");
    // With files present the given text is dropped, and the prompt speaks of the attachment
    // instead.
    view.takeRequest({.action = ChatRequest::Action::summarize, .text = QStringLiteral("wird nicht benutzt"), .files = {file}});
    waitUntilIdle();

    ASSERT_EQ(model().pending().size(), 1);
    EXPECT_EQ(model().pending().first().name, QStringLiteral("notiz.txt"));
    EXPECT_EQ(model().input(), QStringLiteral("Summarise the attachment."));
    EXPECT_TRUE(model().messages().isEmpty());
}

TEST_F(ChatViewTest, DroppedFilesAreAttachedInDropOrder) {
    const QUrl first = textFile(QStringLiteral("eins.txt"), "Eins");
    const QUrl second = textFile(QStringLiteral("zwei.txt"), "Zwei");
    // Only borrowed by the two events below, so it has to outlive both.
    QMimeData data;
    data.setUrls({first, second});
    // A drag must enter the view before it drops; entering is what shows the highlight.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.dropHighlight()->isVisible());

    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view.dropHighlight()->isVisible());
    waitUntilIdle();

    // The files are read after the drop has returned, and the order of the URLs must survive that.
    ASSERT_EQ(model().pending().size(), 2);
    EXPECT_EQ(model().pending().at(0).name, QStringLiteral("eins.txt"));
    EXPECT_EQ(model().pending().at(1).name, QStringLiteral("zwei.txt"));
}

TEST_F(ChatViewTest, TheAttachButtonAttachesTheChosenFiles) {
    const QUrl file = textFile(QStringLiteral("liste.txt"), "Eins, zwei");
    // Stands in for the file dialog, which would otherwise wait for a person. The save dialog is
    // left empty because this test saves nothing.
    view.setDialogs({.chooseAttachments = [&](QWidget*) { return QList<QUrl>{file}; }, .chooseSavePath = {}});
    QTest::mouseClick(view.inputBar()->attachButton(), Qt::LeftButton);
    waitUntilIdle();
    ASSERT_EQ(model().pending().size(), 1);
    EXPECT_EQ(model().pending().first().name, QStringLiteral("liste.txt"));
}

// By keyboard: the space on the paperclip chooses, and what is typed next is the question,
// never a second press of the paperclip. Cancelling leaves the keyboard on the paperclip.
TEST_F(ChatViewTest, TypingAfterChoosingFilesGoesIntoTheInput) {
    const QUrl file = textFile(QStringLiteral("liste.txt"), "Eins, zwei");
    int dialogsOpened = 0;
    // Captured by reference, so one dialog function serves both parts of the test: empty it counts
    // as cancelled, and later it returns the file.
    QList<QUrl> chosen;
    view.setDialogs({.chooseAttachments = [&](QWidget*) { ++dialogsOpened; return chosen; }, .chooseSavePath = {}});
    QToolButton* paperclip = view.inputBar()->attachButton();
    paperclip->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paperclip->hasFocus(); }));

    // Space presses the focused button, as a click would.
    QTest::keyClick(paperclip, Qt::Key_Space);
    EXPECT_EQ(dialogsOpened, 1);
    EXPECT_TRUE(paperclip->hasFocus()) << "a cancelled choice moved the keyboard";

    chosen = {file};
    QTest::keyClick(paperclip, Qt::Key_Space);
    ASSERT_EQ(dialogsOpened, 2);
    ASSERT_TRUE(inputHasFocus());
    // The keys go to whatever widget has the focus, not directly to the field. The question
    // contains two spaces, each of which would open the dialog again if the paperclip still had
    // the keyboard; the count of 2 below rules that out.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Was steht da?"));
    waitUntilIdle();
    EXPECT_EQ(dialogsOpened, 2);
    EXPECT_EQ(model().input(), QStringLiteral("Was steht da?"));
    EXPECT_EQ(model().pending().size(), 1);
}

// Right after sending, the message with its files is what the list shows, not a blank stretch.
TEST_F(ChatViewTest, AMessageSentWithFilesShowsAtOnce) {
    QList<QUrl> files;
    // Seven files make a tall message in a window 600 px wide, so a wrong scroll position would
    // show.
    for (const char* name : {"mietvertrag-malmoe-2025.txt", "nebenkosten.txt", "kaution-quittung.txt", "uebergabe.txt",
                             "hausordnung.txt", "zaehlerstaende-maerz.txt", "grundriss-notizen.txt"})
        files.append(textFile(QString::fromLatin1(name), "Die Miete ist am dritten Werktag fällig."));
    view.setDialogs({.chooseAttachments = [&](QWidget*) { return files; }, .chooseSavePath = {}});
    QTest::mouseClick(view.inputBar()->attachButton(), Qt::LeftButton);
    waitUntilIdle();
    ASSERT_EQ(model().pending().size(), 7);
    scripted->queueReply(QStringLiteral("Am dritten Werktag."));
    // The field is empty here: attachments alone are enough to send.
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().messages().isEmpty(); }, 2000));

    MessageList* list = view.messageList();
    const QUuid sent = model().messages().first().id();
    // True when the row is built and its whole bubble lies in the visible part. Both rectangles
    // are in the coordinates of the list's content, where the scroll value is the top of what is
    // shown.
    const auto sentRowInView = [&] {
        const MessageRow* row = list->row(sent);
        if (!row || !row->isBuilt())
            return false;
        const int top = list->verticalScrollBar()->value();
        const QRect shown(0, top, list->viewport()->width(), list->viewport()->height());
        const auto* bubble = row->findChild<Bubble*>();
        return bubble && shown.contains(QRect(bubble->mapTo(list->widget(), QPoint(0, 0)), bubble->size()));
    };
    // Half a second is the limit for "at once"; the answer need not have arrived by then.
    EXPECT_TRUE(QTest::qWaitFor(sentRowInView, 500))
        << "scrolled to " << list->verticalScrollBar()->value() << " of " << list->verticalScrollBar()->maximum();
    // Lets the turn end before the view and the scripted model are destroyed.
    waitUntilIdle();
}

// The chips are made while their row is already shown; the row must still make room for them.
TEST_F(ChatViewTest, AnAttachedFileShowsAsAChipInTheShownWindow) {
    const QUrl file = textFile(QStringLiteral("liste.txt"), "Eins, zwei");
    view.setDialogs({.chooseAttachments = [&](QWidget*) { return QList<QUrl>{file}; }, .chooseSavePath = {}});
    QTest::mouseClick(view.inputBar()->attachButton(), Qt::LeftButton);
    waitUntilIdle();

    ASSERT_EQ(view.inputBar()->attachmentChips().size(), 1);
    AttachmentChip* chip = view.inputBar()->attachmentChips().first();
    // Being visible is not enough, since a chip squeezed to a few pixels is visible too. It must
    // have at least the height it asks for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chip->isVisible() && chip->height() >= chip->sizeHint().height(); }, 2000))
        << chip->isVisible() << " " << chip->height();
    const QRect inBar(chip->mapTo(view.inputBar(), QPoint(0, 0)), chip->size());
    EXPECT_TRUE(view.inputBar()->rect().contains(inBar)) << inBar.y() << "+" << inBar.height();
    // visibleRegion leaves out what the parents clip, so this also catches a chip that has its
    // place but is hidden by the area around it.
    EXPECT_FALSE(chip->visibleRegion().isEmpty());

    QTest::mouseClick(chip->findChild<QToolButton*>(QStringLiteral("removeAttachment")), Qt::LeftButton);
    EXPECT_TRUE(model().pending().isEmpty());
}

TEST_F(ChatViewTest, SavingAFileWritesItWhereTheUserChose) {
    const UiLanguage english(Lang::en);
    // The dialog function reads this variable by reference, so changing it later redirects the
    // second save.
    QString target = folder.path(QStringLiteral("Brief.pdf"));
    view.setDialogs({.chooseAttachments = {}, .chooseSavePath = [&](QWidget*, const GeneratedFile&) { return target; }});
    ChatMessage made = answer(QStringLiteral("Hier ist der Brief."));
    made.files = {GeneratedFile{.name = QStringLiteral("Brief.pdf"), .data = QByteArray("%PDF-1.4 Brief"), .format = ExportFormat::pdf}};
    model().setMessages({made});
    // The chip exists only after setMessages has built the row for the answer with its file.
    auto* save = view.findChild<FileChip*>()->findChild<QPushButton*>(QStringLiteral("saveFile"));

    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(folder.read(QStringLiteral("Brief.pdf")), QByteArray("%PDF-1.4 Brief"));
    EXPECT_FALSE(model().error().has_value());

    // The folder "fehlt" was not created, so the file cannot be opened for writing and the save
    // must report an error.
    target = folder.path(QStringLiteral("fehlt/Brief.pdf"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(model().error().has_value());
    EXPECT_TRUE(model().error()->startsWith(QStringLiteral("File not saved: ")));
    // The same error has to reach the list, where the user reads it, and not only the model.
    EXPECT_TRUE(view.messageList()->errorText().startsWith(QStringLiteral("File not saved: ")));
}

TEST_F(ChatViewTest, AnAnswerSavedAsTextIsNamedAfterItsFirstWords) {
    // Keeps what the view offered to the dialog, so that the suggested name and format can be
    // checked apart from the file written.
    GeneratedFile offered;
    view.setDialogs({.chooseAttachments = {}, .chooseSavePath = [&](QWidget*, const GeneratedFile& file) {
                         offered = file;
                         return folder.path(file.name);
                     }});
    const ChatMessage saved = answer(QStringLiteral("Liebe Anna, danke für die Einladung."));
    model().setMessages({saved});
    // Emits the row's signal directly, which tests the export without going through a menu.
    emit view.messageList()->row(saved.id())->exportRequested(ExportFormat::text);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.name.isEmpty(); }));
    // The name takes the first five words, "Liebe Anna, danke für die", and leaves out
    // "Einladung."; the extension follows the format.
    EXPECT_EQ(offered.name, QStringLiteral("Liebe Anna, danke für die.txt"));
    EXPECT_EQ(offered.format, ExportFormat::text);
    EXPECT_EQ(folder.read(offered.name), QByteArray("Liebe Anna, danke für die Einladung."));
}

TEST_F(ChatViewTest, AcceptingSuggestedFactsAdoptsThemIntoTheCore) {
    const UiLanguage english(Lang::en);
    // The core window must exist before a fact can be added to it, and coreWindow() is
    // dereferenced below.
    ContextStore::shared().ensureCore();
    ChatMessage offered = answer(QStringLiteral("Schön!"));
    offered.coreSuggestions = {QStringLiteral("Hat einen Hund namens Bruno.")};
    model().setMessages({ChatMessage(true, QStringLiteral("Mein Hund heißt Bruno.")), offered});

    QTest::mouseClick(view.findChild<CoreSuggestion*>(), Qt::LeftButton);
    // Cleared suggestions are the sign that the facts were taken over, so the note, the store and
    // the widget are read only after this.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().messages().last().coreSuggestions.isEmpty(); }));
    EXPECT_TRUE(model().messages().last().note.value_or(QString()).startsWith(QStringLiteral("Added to core knowledge: ")));
    const QList<MemoryEntry> core = ContextStore::shared().notes(*ContextStore::shared().coreWindow());
    EXPECT_TRUE(std::any_of(core.begin(), core.end(),
                            [](const MemoryEntry& note) { return note.text == QStringLiteral("Hat einen Hund namens Bruno."); }));
    // The offer has to disappear once accepted, or a second click could add the same fact again.
    EXPECT_EQ(view.findChild<CoreSuggestion*>(), nullptr);
}

namespace {
// How many pixels of the image are within a few steps of `colour`.
int pixelsNear(const QImage& image, const QColor& colour) {
    // Adds up the differences of the three channels. A pixel off by 2 in each makes 6 and counts;
    // one off by 7 in a single channel does not, so most blended edge pixels are left out.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                    + std::abs(pixel.blue() - colour.blue()) <= 6)
                ++count;
        }
    }
    return count;
}
}

// A new theme shows at once: the user's bubble and the send button take its accent.
TEST_F(ChatViewTest, ChoosingAThemeRecoloursTheBubblesAndTheSendButton) {
    // Created before the theme is changed, so that it covers the whole change.
    const ForgetTheme forget;
    model().setMessages({ChatMessage(true, QStringLiteral("Wie warm wird es morgen in Malmö?"))});
    model().setInput(QStringLiteral("Und übermorgen?"));
    QTest::qWait(50);
    const QColor brandBubble = Palette::userBubble();
    const QImage before = view.messageList()->rows().first()->grab().toImage();
    // Proves that the bubble was painted in the old colour in the first place; without it, finding
    // none of that colour later would say nothing.
    ASSERT_GT(pixelsNear(before, brandBubble), 500);

    AppTheme::store(AppTheme::amber);
    QTest::qWait(50);
    const QColor amberBubble = Palette::userBubble();
    const QImage after = view.messageList()->rows().first()->grab().toImage();
    EXPECT_GT(pixelsNear(after, amberBubble), 500);
    // Not one pixel of the old colour may be left, which a bubble repainted only in part would
    // show.
    EXPECT_EQ(pixelsNear(after, brandBubble), 0);
    const QColor accent = AppTheme(AppTheme::amber).accent();
    // The pattern ends at the comma after blue, so the accent matches with any opacity.
    EXPECT_TRUE(view.inputBar()->sendButton()->styleSheet().contains(
        QStringLiteral("rgba(%1, %2, %3,").arg(accent.red()).arg(accent.green()).arg(accent.blue())));
}

TEST_F(ChatViewTest, AScanRequestOpensTheScanMenuAMomentLaterAndAScannedPageIsAttached) {
    const UiLanguage german(Lang::de);
    SaneTestScanner sane;
    ASSERT_TRUE(sane.enable("number_of_devices 1\nmode Gray\nresolution 50.0\nbr_x 40.0\nbr_y 40.0\n"));

    view.takeRequest({.action = ChatRequest::Action::scan});
    QMenu* menu = view.inputBar()->scanMenu();
    // The request returns before the menu opens; the menu comes up later from the event loop,
    // which the next line waits for.
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Dokument scannen"));
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral("Foto aufnehmen"));

    menu->actions().at(0)->trigger();
    // Triggering from code leaves the popup open, so it is hidden by hand.
    menu->hide();
    // The test scanner's page holds no text, so the loader takes the scan and says so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().error().has_value(); }, 10000));
    waitUntilIdle();
    // The error names the scanned file, which shows that the page went through the scan and on to
    // the loader as a PDF.
    EXPECT_TRUE(model().error()->contains(QStringLiteral("Scan-"))) << model().error()->toStdString();
    EXPECT_TRUE(model().error()->contains(QStringLiteral(".pdf")));
}

// The first scan showed nothing for over a minute while SANE searched the network.
TEST_F(ChatViewTest, AScanShowsItsBusyRowAtOnceAndCancelStopsTheSearch) {
    const UiLanguage german(Lang::de);
    EndlessScannerSearch scanner;
    view.setScanner(scanner.layer());
    BusyRow* row = view.inputBar()->scanningRow();
    EXPECT_FALSE(row->isVisible());

    view.inputBar()->scanMenu()->actions().at(0)->trigger();

    // Checked with no wait after the trigger: the row must appear in the same step, before the
    // worker has reported anything.
    EXPECT_TRUE(row->isVisible()) << "not at once";
    EXPECT_EQ(row->label()->text(), QStringLiteral("Suche Scanner …"));
    EXPECT_EQ(row->cancelButton()->text(), QStringLiteral("Abbrechen"));
    // Cancelling makes sense only once the worker is inside its search, so the test waits for that
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.searching(); }, 5000));
    EXPECT_FALSE(scanner.ranOnMainThread());
    // Measured against the scroller around the row, because a row scrolled out of it would still
    // count as visible.
    const QRect inRow(row->mapTo(view.inputBar()->chipScroller(), QPoint(0, 0)), row->size());
    EXPECT_GT(row->height(), 10);
    EXPECT_TRUE(view.inputBar()->chipScroller()->rect().contains(inRow));

    QTest::mouseClick(row->cancelButton(), Qt::LeftButton);

    // The row goes with the click itself, without waiting for the worker to notice the stop.
    EXPECT_FALSE(row->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scanner.stopped(); }, 5000));
    QTest::qWait(50);  // the worker's answer comes back
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(model().error(), std::nullopt) << "a cancelled scan is no failure";
    EXPECT_TRUE(model().pending().isEmpty());

    // The next scan starts afresh.
    view.inputBar()->scanMenu()->actions().at(0)->trigger();
    EXPECT_TRUE(row->isVisible());
    // The first search cleared this flag before it reported its stop, so seeing it set again means
    // that the second one is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanner.searching(); }, 5000));
    QTest::mouseClick(row->cancelButton(), Qt::LeftButton);
    // Waits for the search to end and not for stopped(), which has stayed true since the first
    // scan and would pass at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !scanner.searching(); }, 5000));
}

TEST_F(ChatViewTest, WithoutAScannerTheErrorLineSaysWhatWasLookedFor) {
    const UiLanguage english(Lang::en);
    // Not enabled, unlike in the test of the scanned page, so the search is expected to find no
    // device.
    const SaneTestScanner noBackend;

    view.inputBar()->scanMenu()->actions().at(0)->trigger();

    EXPECT_TRUE(QTest::qWaitFor([&] { return model().error().has_value(); }, 10000));
    EXPECT_EQ(view.messageList()->errorText(), QStringLiteral("No scanner found. I looked for scanners on USB and on the network."));
    EXPECT_TRUE(model().pending().isEmpty());
}

TEST_F(ChatViewTest, WithoutACameraTheErrorLineSaysWhatWasLookedFor) {
    const UiLanguage english(Lang::en);
    // The second entry of the scan menu is the one for taking a photo.
    view.inputBar()->scanMenu()->actions().at(1)->trigger();

    EXPECT_TRUE(QTest::qWaitFor([&] { return model().error().has_value(); }, 10000));
    EXPECT_EQ(view.messageList()->errorText(), QStringLiteral("No camera found. I looked for a built-in or connected camera."));
}

// An answer finishes in steps after the list scrolled to it: the end of the stream brings
// its chips, the memory update later its note and the facts it offers. Once the first
// answer of a fresh window stayed below the fold.
TEST(ChatViewAnswer, AFinishedAnswersBottomEdgeIsInViewInAFreshWindow) {
    // Uses a window of its own for each case instead of the fixture's, because both the smaller
    // size and the first answer in a fresh view matter here.
    struct Case {
        const char* name;
        int paragraphs;  // few: the answer fits the view until it finishes
    };
    const Case cases[] = {{"a short answer", 3}, {"a long answer", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scripted = ScriptedModel::install();
        ChatView view;
        view.resize(520, 560);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ChatModel& chat = view.model();
        MessageList* list = view.messageList();
        // True when the row's lower edge is at or above that of the viewport. An id without a row
        // counts as not in view.
        const auto bottomInView = [&](const QUuid& id) {
            const MessageRow* row = list->row(id);
            return row && row->mapTo(list->viewport(), QPoint(0, row->height())).y() <= list->viewport()->height();
        };

        ChatMessage working = answer(QString(), true);
        chat.setMessages({ChatMessage(true, QStringLiteral("Habe ich neue Mails?")), working});
        QString text;
        for (int paragraph = 0; paragraph < c.paragraphs; ++paragraph) {
            text += QStringLiteral("Du hast drei neue Mails: eine von Anna über das Treffen am Freitag, eine "
                                   "Rechnung und einen Newsletter.\n\n");
            // Passes the whole text so far each time, growing by one paragraph, as a stream does.
            // The short wait lets the list lay out and scroll between the steps.
            chat.updateMessage(working.id(), [&](ChatMessage& message) { message.text = text; });
            QTest::qWait(20);
        }
        QTest::qWait(400);  // the list's scroll has ended
        // The starting point: the view has followed the stream to its end, so anything out of view
        // later comes from the finishing steps.
        ASSERT_TRUE(bottomInView(working.id()));

        chat.updateMessage(working.id(), [&](ChatMessage& message) {
            message.working = false;
            // Twelve chips add a good deal of height in one step, after the scrolling for the text
            // has already ended.
            for (int mail = 1; mail <= 12; ++mail)
                message.tools.append(QStringLiteral("Mail: Posteingang (%1 neu)").arg(mail));
        });
        QTest::qWait(400);
        // The second late step, with a note and three offered facts, makes the row grow once more,
        // so following the answer only once is not enough.
        chat.updateMessage(working.id(), [&](ChatMessage& message) {
            message.note = QStringLiteral("Kontext aktualisiert");
            message.coreSuggestions = {QStringLiteral("Bekommt Rechnungen per Mail."),
                                       QStringLiteral("Trifft Anna freitags."), QStringLiteral("Liest Newsletter.")};
        });

        // If everything fitted without scrolling, the check after this would hold whatever the
        // list did.
        ASSERT_GT(list->verticalScrollBar()->maximum(), 0) << "the finished answer fits the view anyway";
        EXPECT_TRUE(QTest::qWaitFor([&] { return bottomInView(working.id()); }, 2000))
            << list->verticalScrollBar()->value() << " of " << list->verticalScrollBar()->maximum();

        // A reader who scrolled up keeps the place.
        list->verticalScrollBar()->setValue(0);
        // A note of two lines changes the row's height again, but now the scroll bar is at 0 and
        // has to stay there.
        chat.updateMessage(working.id(), [&](ChatMessage& message) { message.note = QStringLiteral("Fertig.\nZwei Zeilen."); });
        QTest::qWait(100);
        EXPECT_EQ(list->verticalScrollBar()->value(), 0);
    }
}
