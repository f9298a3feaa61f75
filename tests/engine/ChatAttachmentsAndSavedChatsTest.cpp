/*
 * Exercises a chat through three jobs: loading files as attachments, opening a saved conversation,
 * and moving suggested notes into core knowledge. The loading tests write real files to a scratch
 * folder, wait for the load to end and then read the chat's waiting list, its error text and its
 * loading flag. The cancel tests stop a load from outside by a timer, or from inside by a text
 * recogniser that presses Cancel itself. The later tests fill the chat with old state first, so
 * that whatever survives or vanishes can be told apart. Order matters throughout: signal spies,
 * language and time budget are set before the call they are meant to observe.
 */
#include "support/ChatFixture.h"

#include "documents/AttachmentLoader.h"
#include "memory/SavedChat.h"
#include "platform/vision/TextRecognizer.h"
#include "support/HostilePdfs.h"
#include "support/HostilePictures.h"
#include "support/ScratchFolder.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

namespace {
// Reads a picture's text while the user presses Cancel: the load itself finishes.
class CancelledWhileRecognising final : public TextRecognizer {
public:
    explicit CancelledWhileRecognising(ChatModel& chat) : m_chat(chat) {}

    // Cancels from inside the recognition and still returns a text, so the load has a complete
    // result in hand although it was cancelled. A loader that looks for the cancel just before
    // this step would attach the picture.
    QCoro::Task<QString> recognize(QImage) override {
        m_chat.cancelLoadingAttachments();
        co_return QStringLiteral("Text");
    }

private:
    ChatModel& m_chat;
};

class ChatOperationsTest : public ChatFixture {
protected:
    // The three trailing braces leave the rest of the message empty; a test that needs tools on a
    // message sets them afterwards.
    static SavedMessage saved(bool isUser, const QString& text) {
        return SavedMessage{isUser, text, monday(), {}, {}, {}};
    }

    // Replaces the whole conversation by one question and one answer carrying the suggestions. The
    // id is read back from the chat, since promoteToCore finds its answer by id.
    QUuid answerSuggesting(const QStringList& suggestions) {
        ChatMessage reply = answer("Gern.");
        reply.coreSuggestions = suggestions;
        chat.setMessages({question("Merk dir das"), reply});
        return chat.messages().last().id();
    }

    // Cancel pressed half a second into `loading`: the milliseconds from Cancel to its end,
    // none when it ended before.
    std::optional<qint64> cancelledHalfASecondIn(QCoro::Task<> loading) {
        // Stays invalid until Cancel starts it. That is how the return value tells a load that was
        // really cancelled from one that had ended by itself.
        QElapsedTimer sinceCancel;
        QTimer::singleShot(500, &chat, [&] {
            chat.cancelLoadingAttachments();
            sinceCancel.start();
        });
        TestTasks::wait(std::move(loading));
        return sinceCancel.isValid() ? std::optional<qint64>(sinceCancel.elapsed()) : std::nullopt;
    }

    // GoogleTest builds a new fixture object for each test, so tests can use the same file names,
    // such as a.txt, without sharing this object.
    ScratchFolder files;
};
}

// Sends one unreadable file between two readable ones, to show that a failure neither stops the
// load nor drops the files around it.
TEST_F(ChatOperationsTest, AttachingLoadsEveryFileAndReportsTheOneThatFails) {
    files.write(QStringLiteral("a.txt"), "Erste Datei");
    files.write(QStringLiteral("b.xlsx"), "Tabelle");
    files.write(QStringLiteral("c.csv"), "x;y\n1;2\n");
    QSignalSpy loading(&chat, &ChatModel::loadingAttachmentsChanged);

    TestTasks::wait(chat.addAttachments({QUrl::fromLocalFile(files.path(QStringLiteral("a.txt"))),
                                         QUrl::fromLocalFile(files.path(QStringLiteral("b.xlsx"))),
                                         QUrl::fromLocalFile(files.path(QStringLiteral("c.csv")))}));

    // An ASSERT, because the lines below index into the list and must not run when it is shorter.
    ASSERT_EQ(chat.pending().size(), 2);
    EXPECT_EQ(chat.pending().at(0).text, QStringLiteral("Erste Datei"));
    // The refused b.xlsx leaves no gap: c.csv was third in the request and is second in the
    // waiting list.
    EXPECT_EQ(chat.pending().at(1).kind, ChatAttachment::Kind::table);
    EXPECT_EQ(chat.error(), QStringLiteral("\u00BBb.xlsx\u00AB: Dieses Format kann ich nicht lesen. Tabellen bitte als "
                                           "CSV exportieren, Präsentationen als PDF."));
    EXPECT_FALSE(chat.loadingAttachments());
    // One change to true and one back to false for the whole batch. Switching per file would give
    // six signals for three files.
    EXPECT_EQ(loading.count(), 2);

    // An empty request still goes through on and off, so the count rises from 2 to 4. It adds
    // nothing and leaves the two waiting files alone.
    TestTasks::wait(chat.addAttachments({}));
    EXPECT_EQ(loading.count(), 4);
    EXPECT_EQ(chat.pending().size(), 2);
}

// A page of 800 bytes, a tiling pattern of tiny glyphs, kept the chat loading for a quarter of
// an hour, and Cancel did nothing.
TEST_F(ChatOperationsTest, APatternPdfIsGivenUpAtTheBudgetAndCancelEndsItWithinASecond) {
    files.write(QStringLiteral("muster.pdf"), HostilePdfs::patternOfGlyphs());
    const QUrl url = QUrl::fromLocalFile(files.path(QStringLiteral("muster.pdf")));

    // The budget is static and so applies to any chat in the process. It is shortened for this one
    // load and put back right after it.
    AttachmentLoader::setPdfBudgetForTesting(std::chrono::milliseconds(500));
    QElapsedTimer clock;
    clock.start();
    TestTasks::wait(chat.addAttachments({url}));
    AttachmentLoader::setPdfBudgetForTesting(std::nullopt);
    // Leaves two seconds above the budget of 500 ms for the loader to notice that its time is up
    // and to unwind.
    EXPECT_LT(clock.elapsed(), 2500);
    // The sentence speaks of 30 seconds even though the load ran with 500 ms: the text does not
    // follow the budget set for testing.
    EXPECT_EQ(chat.error(), QStringLiteral("\u00BBmuster.pdf\u00AB ist zu lang zum Lesen (mehr als 30 Sekunden)."));
    EXPECT_TRUE(chat.pending().isEmpty());

    // Runs with the normal budget again. With 500 ms still in force the load could end by itself
    // just as Cancel is pressed, and the test would measure the wrong thing.
    const std::optional<qint64> endedAfterCancel = cancelledHalfASecondIn(chat.addAttachments({url}));
    // No value means that the load was over before Cancel came. The ASSERT also guards the
    // dereference on the next line.
    ASSERT_TRUE(endedAfterCancel);
    EXPECT_LT(*endedAfterCancel, 1000);
    EXPECT_FALSE(chat.loadingAttachments());
    EXPECT_TRUE(chat.pending().isEmpty());
}

// An SVG of nested uses kept "Lese Datei …" after Cancel, and the cancelled file was attached
// when its decoding ended minutes later.
TEST_F(ChatOperationsTest, ACancelledFileIsNeverAttached) {
    files.write(QStringLiteral("verschachtelt.svg"), HostilePictures::nestedUses());
    // A second, harmless file queued behind the slow one: Cancel must drop the rest of the batch
    // too, or this file would turn up in the waiting list.
    files.write(QStringLiteral("danach.txt"), "Noch eine Datei");
    const std::optional<qint64> endedAfterCancel =
        cancelledHalfASecondIn(chat.addAttachments({QUrl::fromLocalFile(files.path(QStringLiteral("verschachtelt.svg"))),
                                                    QUrl::fromLocalFile(files.path(QStringLiteral("danach.txt")))}));
    ASSERT_TRUE(endedAfterCancel);
    EXPECT_LT(*endedAfterCancel, 1000);
    EXPECT_FALSE(chat.loadingAttachments());
    EXPECT_TRUE(chat.pending().isEmpty());
    // Cancelling is no failure, so no refusal is reported for either file.
    EXPECT_EQ(chat.error(), std::nullopt);

    // Cancel pressed during the last step, which finishes all the same.
    QImage photo(200, 100, QImage::Format_RGB32);
    photo.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is complete before
    // the picture is saved.
    QPainter(&photo).fillRect(QRect(10, 10, 100, 10), Qt::black);
    photo.save(files.path(QStringLiteral("foto.png")));
    const auto recognizer = std::make_shared<CancelledWhileRecognising>(chat);
    TextRecognizer::install(recognizer);
    TestTasks::wait(chat.addAttachments({QUrl::fromLocalFile(files.path(QStringLiteral("foto.png")))}));
    EXPECT_TRUE(chat.pending().isEmpty());
    EXPECT_FALSE(chat.loadingAttachments());
}

// Only the last refusal was shown (a broken .docx vanished without a word), and a file already
// waiting could be attached a second time.
TEST_F(ChatOperationsTest, EveryRefusalIsNamedAndAFileAlreadyWaitingIsAttachedOnce) {
    files.write(QStringLiteral("a.txt"), "Erste Datei");
    // Plain text under a .docx name: the format is one the loader accepts by its ending, but its
    // content cannot be opened.
    files.write(QStringLiteral("bericht.docx"), "kein Zip");
    files.write(QStringLiteral("b.xlsx"), "Tabelle");
    const QUrl a = QUrl::fromLocalFile(files.path(QStringLiteral("a.txt")));
    // The same file spelled with extra "." steps. Comparing the URLs as text would take it for
    // another file, so the duplicate check has to see through the spelling.
    const QUrl sameA = QUrl::fromLocalFile(files.path(QStringLiteral(".")) + QStringLiteral("/./a.txt"));

    TestTasks::wait(chat.addAttachments({a, QUrl::fromLocalFile(files.path(QStringLiteral("bericht.docx"))),
                                         QUrl::fromLocalFile(files.path(QStringLiteral("b.xlsx"))), sameA}));

    // Of four URLs one is attached, two are refused and the repeated a.txt is passed over.
    ASSERT_EQ(chat.pending().size(), 1);
    EXPECT_EQ(chat.pending().at(0).name, QStringLiteral("a.txt"));
    ASSERT_TRUE(chat.error().has_value());
    const QStringList refusals = chat.error()->split(u'\n');
    // Refusals stand one to a line in the order of the files. Two lines for four URLs also show
    // that the duplicate is skipped without a message.
    ASSERT_EQ(refusals.size(), 2) << chat.error()->toStdString();
    EXPECT_TRUE(refusals.at(0).startsWith(QStringLiteral("\u00BBbericht.docx\u00AB"))) << refusals.at(0).toStdString();
    EXPECT_TRUE(refusals.at(1).startsWith(QStringLiteral("\u00BBb.xlsx\u00AB"))) << refusals.at(1).toStdString();

    TestTasks::wait(chat.addAttachments({sameA}));
    EXPECT_EQ(chat.pending().size(), 1) << "already waiting";
    // The duplicate check looks at what is waiting now, not at what was attached earlier, so
    // emptying the list lets the file in again.
    chat.setPending({});
    TestTasks::wait(chat.addAttachments({sameA}));
    EXPECT_EQ(chat.pending().size(), 1) << "taken off, it can come again";
}

// Gives the chat a value in each field that opening might touch, then checks which are replaced,
// which are cleared and which stay.
TEST_F(ChatOperationsTest, OpeningASavedChatReplacesTheConversationAndSummarisesItsEnd) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000);
    const ContextWindow work = window(QStringLiteral("Arbeit"), 1000);
    // The second id belongs to no window in the store, as if that window had been deleted after
    // the chat was saved.
    SavedChat saved{QUuid::createUuid(), QStringLiteral("Reise"), monday(), {}, {trip.id, QUuid::createUuid()}};
    // Odd numbers come from the user, even ones from the assistant. Each text is longer than 200
    // characters: "Nachricht 1 " has 12, and 250 more follow.
    for (int index = 1; index <= 10; ++index)
        saved.messages.append(ChatOperationsTest::saved(index % 2 == 1, QStringLiteral("Nachricht %1 ").arg(index) + QString(250, u'x')));
    saved.messages[9].tools = {QStringLiteral("Websuche: Malmö")};
    chat.setContextIDs({work.id});
    chat.setMessages({question("Alt"), answer("Alte Antwort", true)});
    chat.setError(QStringLiteral("Fehler"));
    chat.setLastRoutedArt(Art::aktuell);
    chat.setFileMode(true);
    chat.setFileAtts({ChatAttachment{}});
    chat.setPending({ChatAttachment{.name = QStringLiteral("bleibt.txt")}});
    chat.makeSession();
    chat.log().add(QStringLiteral("Zeile"));
    const quint64 conversation = chat.conversationNumber();

    chat.open(saved);

    EXPECT_EQ(chat.chatID(), saved.id);
    EXPECT_EQ(chat.contextIDs(), QSet<QUuid>{trip.id}) << "a deleted window is dropped";
    ASSERT_EQ(chat.messages().size(), 10);
    EXPECT_TRUE(chat.messages().first().isUser());
    EXPECT_EQ(chat.messages().last().tools, saved.messages[9].tools);
    EXPECT_FALSE(chat.messages().last().working);
    QStringList lines;
    // The summary takes the last six of the ten messages, numbers 5 to 10, and cuts each text to
    // 200 characters before the speaker is put in front. Message 5 keeps its 12 leading characters
    // and 188 of the x, and with "Nutzer: " its line is 208 long.
    for (int index = 5; index <= 10; ++index)
        lines.append((index % 2 == 1 ? QStringLiteral("Nutzer: ") : QStringLiteral("KI: ")) +
                     (QStringLiteral("Nachricht %1 ").arg(index) + QString(250, u'x')).left(200));
    EXPECT_EQ(chat.conversationSummary(), lines.join(u'\n'));
    EXPECT_EQ(chat.session(), nullptr);
    EXPECT_FALSE(chat.fileMode());
    EXPECT_TRUE(chat.fileAtts().isEmpty());
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(chat.lastRoutedArt(), std::nullopt);
    EXPECT_NE(chat.conversationNumber(), conversation) << "late writes of an earlier turn must be dropped";
    // Files waiting to be sent and the research log are not part of the conversation being
    // replaced, so both survive.
    EXPECT_EQ(chat.pending().size(), 1);
    EXPECT_EQ(chat.log().count(), 1);
    EXPECT_TRUE(chat.contextStatus().has_value()) << "the chat's windows are announced";
}

TEST_F(ChatOperationsTest, OpeningAnEmptyChatWithTheSameWindowsKeepsThemAndHasNoSummary) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000);
    chat.setContextIDs({trip.id});
    chat.setConversationSummary(QStringLiteral("Alt"));
    // Created after the windows are set, so it counts just what open() announces. The saved chat
    // names the same window, hence no signal.
    QSignalSpy windows(&chat, &ChatModel::contextIDsChanged);

    chat.open(SavedChat{QUuid::createUuid(), QStringLiteral("Leer"), monday(), {}, {trip.id}});

    EXPECT_EQ(windows.count(), 0);
    EXPECT_TRUE(chat.messages().isEmpty());
    // A chat without messages gets no summary at all; the old one must not be carried over.
    EXPECT_EQ(chat.conversationSummary(), std::nullopt);
}

TEST_F(ChatOperationsTest, PromotingMovesExistingNotesAndAddsNewOnes) {
    const UiLanguage ui(Lang::de);
    const ContextWindow core = coreWithNotes({});
    // One of the two suggestions already exists as a note in this window, the other is nowhere
    // yet. Promoting has to move the first and create the second.
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000, {QStringLiteral("Der Nutzer heißt Anna")});
    const QUuid answerID = answerSuggesting({QStringLiteral("Der Nutzer heißt Anna"), QStringLiteral("Der Nutzer wohnt in Bern")});
    chat.makeSession();

    TestTasks::wait(chat.promoteToCore({QStringLiteral("Der Nutzer heißt Anna"), QStringLiteral("Der Nutzer wohnt in Bern")},
                                       answerID));

    QStringList coreNotes;
    for (const MemoryEntry& note : store.notes(core))
        coreNotes.append(note.text);
    // Exactly two, so the moved note was not also added as a new one.
    EXPECT_EQ(coreNotes.size(), 2);
    EXPECT_TRUE(coreNotes.contains(QStringLiteral("Der Nutzer heißt Anna")));
    EXPECT_TRUE(coreNotes.contains(QStringLiteral("Der Nutzer wohnt in Bern")));
    EXPECT_TRUE(store.notes(trip).isEmpty()) << "moved, not copied";
    EXPECT_TRUE(chat.messages().last().coreSuggestions.isEmpty());
    // The promoted texts are joined by a single space, in the order in which they were passed.
    EXPECT_EQ(chat.messages().last().note,
              QStringLiteral("Ins Grundwissen übernommen: Der Nutzer heißt Anna Der Nutzer wohnt in Bern"));
    EXPECT_EQ(chat.session(), nullptr) << "the next turn must see the new core knowledge";
}

TEST_F(ChatOperationsTest, PromotingIntoAFullCoreSaysSoAndClearsTheSuggestions) {
    const UiLanguage ui(Lang::en);
    coreWithNotes({QString(1580, u'k')});  // 397 of 400 tokens
    // Two suggestions, of which the test promotes one. The 3 tokens left in the core are too few
    // for its 18 characters.
    const QUuid answerID = answerSuggesting({QStringLiteral("Der Nutzer mag Tee"), QStringLiteral("Der Nutzer hat einen Hund")});

    TestTasks::wait(chat.promoteToCore({QStringLiteral("Der Nutzer mag Tee")}, answerID));

    // The suggestion that was never chosen goes as well: one decision settles the whole offer,
    // even when nothing could be stored.
    EXPECT_TRUE(chat.messages().last().coreSuggestions.isEmpty());
    // Nothing was taken over, so the note consists of the warning alone, with the space that
    // separates it from a preceding sentence.
    EXPECT_EQ(chat.messages().last().note,
              QStringLiteral(" Core knowledge is full \u2013 please tidy up or condense it in the Context tab."));
}
