/*
 * Runs whole answers through ChatModel against a scripted language model and checks what the
 * conversation looks like while text arrives and after the stream ends, fails or is cut off. A
 * test adds a question and a working answer, queues a reply or an error, streams to the end, then
 * reads the last message and the recorded calls. Queuing has to come before streaming, because the
 * helper waits for the whole exchange. Later tests cover the session used for attached files: its
 * instructions, tools, transcript and lifetime.
 */
#include "support/ChatFixture.h"

#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "support/TestTasks.h"

namespace {
// The expected instructions are compared character by character. The tests add a space after this
// text, and the user's notes follow that space when there are any.
const QString fileRules = QStringLiteral(
    "Antworte kurz, freundlich und sachlich in der Sprache des Nutzers. Beantworte Fragen nur anhand der "
    "angehängten Datei und des Gesprächs. Nutze kein anderes Wissen und keine anderen Quellen. Steht etwas "
    "nicht in der Datei, sage das.");

// What the answer looked like at one messagesChanged signal.
struct Seen {
    bool working;
    QString text;
};

class ChatStreamingTest : public ChatFixture {
protected:
    // A question and its working answer; gives the answer's id.
    QUuid startTurn(const QString& text) {
        // Works on a copy of the list and hands it back whole. The returned id belongs to the
        // working answer, which is how streamAnswer is told where to write.
        QList<ChatMessage> messages = chat.messages();
        messages.append(question(text));
        messages.append(answer(QString(), true));
        chat.setMessages(messages);
        return messages.last().id();
    }

    // Blocks until the coroutine has finished and lets its exception through, so tests can catch
    // errors around this call.
    void stream(const QString& prompt, const QUuid& answerID, bool file = false) {
        TestTasks::wait(chat.streamAnswer(prompt, answerID, file));
    }

    // Looks the message up anew on each call and so follows the list as snapshots change it. The
    // conversation must not be empty.
    const ChatMessage& last() const { return chat.messages().last(); }

    ChatAttachment csv = {.name = "konto.csv", .kind = ChatAttachment::Kind::table, .table = CSVTable{{"Datum", "Betrag"}, {}}};
    ChatAttachment pdf = {.name = "brief.pdf", .kind = ChatAttachment::Kind::pdf, .text = "PDF mit 1 Seite.\nHallo"};
};
}

TEST_F(ChatStreamingTest, EachSnapshotReplacesTheAnswersTextAndEndsItsWorkingState) {
    const QUuid answerID = startTurn(QStringLiteral("Wetter?"));
    model->queueReply(QStringLiteral("Morgen wird es in Malmö sonnig und warm."));
    QList<Seen> seen;
    // Connected after startTurn, so the change made by adding the question and answer is not
    // counted among the snapshots.
    QObject::connect(&chat, &ChatModel::messagesChanged, [&] { seen.append({last().working, last().text}); });

    stream(QStringLiteral("Wetter?"), answerID);

    // The index accesses below need these entries, hence ASSERT rather than EXPECT.
    ASSERT_EQ(seen.size(), 3);
    for (const Seen& snapshot : seen)
        EXPECT_FALSE(snapshot.working);
    // A snapshot holds all the text so far, not just the new piece, so each one must begin with
    // the one before it.
    EXPECT_TRUE(seen.at(1).text.startsWith(seen.at(0).text));
    EXPECT_EQ(last().text, QStringLiteral("Morgen wird es in Malmö sonnig und warm."));
    EXPECT_TRUE(model->calls().first().streamed);
    EXPECT_FALSE(model->calls().first().options.greedy);
}

TEST_F(ChatStreamingTest, AFailedStreamKeepsWhatItShowedAndPassesTheErrorOn) {
    const QUuid answerID = startTurn(QStringLiteral("Erzähl was."));
    // The second argument is the text the model shows before it fails.
    model->queueError(GenerationError::Kind::exceededContextWindowSize, QStringLiteral("Es war einmal"));

    try {
        stream(QStringLiteral("Erzähl was."), answerID);
        // Without this, a stream that ended normally would skip the catch block and the missing
        // error would go unnoticed.
        FAIL() << "no error";
    } catch (const GenerationError& error) {
        EXPECT_TRUE(ChatModel::isContextOverflow(error));
    }
    EXPECT_EQ(last().text, QStringLiteral("Es war einmal"));
    EXPECT_FALSE(last().working);
}

// With no text to show, no snapshot ends the working state. The caller gets a decodingFailure and
// finds the answer still working.
TEST_F(ChatStreamingTest, AnEmptyAnswerFailsAndLeavesTheAnswerWorking) {
    const QUuid answerID = startTurn(QStringLiteral("Und?"));
    model->queueReply(QString());

    try {
        stream(QStringLiteral("Und?"), answerID);
        FAIL() << "no error";
    } catch (const GenerationError& error) {
        EXPECT_EQ(error.kind(), GenerationError::Kind::decodingFailure);
    }
    EXPECT_TRUE(last().working);
    EXPECT_EQ(last().text, QString());
}

namespace {
// Streams some text, then its final output parses to nothing (a malformed tool call).
class EmptyFinalBackend final : public LanguageModelBackend {
public:
    ModelAvailability availability() override { return ModelAvailability::available(); }
    QCoro::Task<ModelAvailability> prepare() override { co_return ModelAvailability::available(); }
    QCoro::Task<int> tokenCount(QString text) override { co_return int(text.size() / 4); }
    int openSession() override { return 1; }
    void closeSession(int) override {}
    QCoro::Task<ModelReply> generate(int, ModelRequest, SnapshotHandler onSnapshot) override {
        // The handler may be empty when a caller does not want snapshots, and calling an empty one
        // would fail.
        if (onSnapshot)
            onSnapshot(QStringLiteral("Es war einmal"));
        // The default reply carries no text, although a snapshot with text has already gone out.
        co_return ModelReply{};
    }
};
}

// Differs from the empty answer above in that text was already shown, so it stays and the working
// state is over, but the error still reaches the caller.
TEST_F(ChatStreamingTest, AStreamWhoseFinalAnswerIsEmptyKeepsTheStreamedTextAndFails) {
    const auto backend = std::make_shared<EmptyFinalBackend>();
    LanguageModelBackend::install(backend);
    const QUuid answerID = startTurn(QStringLiteral("Erzähl was."));

    EXPECT_THROW(stream(QStringLiteral("Erzähl was."), answerID), GenerationError);

    EXPECT_EQ(last().text, QStringLiteral("Es war einmal"));
    EXPECT_FALSE(last().working);
    // Puts the fixture's scripted model back in place of the stub. EXPECT_THROW carries on after a
    // failure, so this line is reached then too.
    LanguageModelBackend::install(model);
}

TEST_F(ChatStreamingTest, AResetDuringTheStreamLeavesTheNewConversationUntouched) {
    const QUuid answerID = startTurn(QStringLiteral("Alte Frage"));
    model->queueReply(QStringLiteral("Eine lange Antwort auf die alte Frage."));
    bool replaced = false;
    QObject::connect(&chat, &ChatModel::messagesChanged, [&] {
        if (!replaced) {
            // Set before the calls below, since they change the messages and may raise this same
            // signal again.
            replaced = true;
            chat.reset();
            startTurn(QStringLiteral("Neue Frage"));
        }
    });

    stream(QStringLiteral("Alte Frage"), answerID);

    ASSERT_EQ(chat.messages().size(), 2);
    EXPECT_EQ(chat.messages().at(0).text, QStringLiteral("Neue Frage"));
    // The new answer is untouched: nothing from the old stream was written into it. The stream
    // also has to end without an exception, or the test would fail at the wait.
    EXPECT_EQ(last().text, QString());
    EXPECT_TRUE(last().working);
}

TEST_F(ChatStreamingTest, NewChatDuringTheStreamAlsoDropsTheRest) {
    const QUuid answerID = startTurn(QStringLiteral("Alte Frage"));
    model->queueReply(QStringLiteral("Eine lange Antwort auf die alte Frage."));
    const quint64 before = chat.conversationNumber();
    QObject::connect(&chat, &ChatModel::messagesChanged, [&] {
        // Calls newChat once only if that raises the number before it signals a change; otherwise
        // this handler would call itself without end.
        if (chat.conversationNumber() == before)
            chat.newChat();
    });

    stream(QStringLiteral("Alte Frage"), answerID);

    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_GT(chat.conversationNumber(), before);
}

// One table is enough for the tool, and two tables with a document still list it once.
TEST_F(ChatStreamingTest, TheFileSessionAnswersFromTheFilesWithTheTableToolOnlyForTables) {
    struct Case {
        const char* what;
        QList<ChatAttachment> attachments;
        QStringList tools;
    };
    const Case cases[] = {
        {"a table", {csv}, {"tabelle"}},
        {"a document and a table", {pdf, csv, csv}, {"tabelle"}},
        {"only a document", {pdf}, {}},
    };
    for (const Case& c : cases) {
        // Starts each case in a new conversation, so the attachments and session of the case
        // before do not carry over.
        chat.reset();
        chat.setFileAtts(c.attachments);
        chat.setFileMode(true);
        model->queueReply(QStringLiteral("Steht in der Datei."));

        stream(QStringLiteral("Was steht drin?"), startTurn(QStringLiteral("Was steht drin?")), true);

        const ScriptedCall call = model->calls().last();
        EXPECT_EQ(call.toolNames, c.tools) << c.what;
        EXPECT_EQ(call.instructions, fileRules + " ") << c.what;
        EXPECT_EQ(call.model, SystemLanguageModel::defaultModel()) << c.what;
    }
}

TEST_F(ChatStreamingTest, TheFileSessionCarriesTheChatsMemory) {
    coreWithNotes({QStringLiteral("Der Nutzer heißt Mika")});
    model->queueReply(QStringLiteral("Ja."));

    // The last argument alone picks the file session; this test sets neither attachments nor file
    // mode.
    stream(QStringLiteral("Und?"), startTurn(QStringLiteral("Und?")), true);

    EXPECT_EQ(model->calls().last().instructions,
              fileRules + " Grundwissen über den Nutzer (gilt immer): Der Nutzer heißt Mika. ");
}

TEST_F(ChatStreamingTest, SuccessiveFileTurnsShareOneSessionUntilItIsDropped) {
    chat.setFileAtts({csv});
    model->queueReply(QStringLiteral("Zwei Spalten."));
    model->queueReply(QStringLiteral("Datum und Betrag."));
    model->queueReply(QStringLiteral("Neu."));

    stream(QStringLiteral("Wie viele Spalten?"), startTurn(QStringLiteral("Wie viele Spalten?")), true);
    stream(QStringLiteral("Welche?"), startTurn(QStringLiteral("Welche?")), true);
    // Dropping the session makes the next turn open a new one, which knows nothing of the first
    // two questions.
    chat.setFileSession(nullptr);
    stream(QStringLiteral("Und jetzt?"), startTurn(QStringLiteral("Und jetzt?")), true);

    const QList<ScriptedCall> calls = model->calls();
    EXPECT_EQ(calls.at(0).session, calls.at(1).session);
    EXPECT_EQ(calls.at(1).transcript.entries.size(), 4);  // instructions, first exchange, second prompt
    EXPECT_NE(calls.at(2).session, calls.at(1).session);
    // Only the instructions and the new prompt. The transcript is the one the model was given, so
    // its own reply is not in it.
    EXPECT_EQ(calls.at(2).transcript.entries.size(), 2);
    EXPECT_TRUE(chat.session() == nullptr);  // the main session was never needed
}

TEST_F(ChatStreamingTest, AttachedImagesAreOnePromptOfTheFileSessionThatTheNextAnswerContinues) {
    chat.setFileAtts({pdf});
    // Different sizes and colours give different picture bytes, so a swapped order would show in
    // the comparison below.
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QList<QByteArray> pictures{*PngPicture::of(red), *PngPicture::of(blue)};
    chat.attachImages(pictures, {QStringLiteral("a.png"), QStringLiteral("b.jpg")});
    // Attaching alone asks the model nothing; the pictures wait in the transcript until the next
    // question.
    EXPECT_TRUE(model->calls().isEmpty());

    const QUuid answerID = startTurn(QStringLiteral("Was zeigen die Bilder?"));
    model->queueReply(QStringLiteral("Rot und Blau."));
    stream(QStringLiteral("Was zeigen die Bilder?"), answerID, true);

    ASSERT_EQ(model->calls().size(), 1);
    const QList<TranscriptEntry> seen = model->calls().first().transcript.entries;
    // Instructions, the pictures' prompt and the question, with no reply between the two prompts.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen.at(0).text, fileRules + QStringLiteral(" "));
    EXPECT_EQ(seen.at(1).kind, TranscriptEntry::Kind::prompt);
    EXPECT_EQ(seen.at(1).text, QStringLiteral("Angehängte Bilder: a.png, b.jpg"));
    EXPECT_EQ(seen.at(1).images, pictures);
    EXPECT_EQ(seen.at(2).text, QStringLiteral("Was zeigen die Bilder?"));
    // The pictures are not sent a second time with the question.
    EXPECT_TRUE(seen.at(2).images.isEmpty());
    EXPECT_EQ(last().text, QStringLiteral("Rot und Blau."));
}
