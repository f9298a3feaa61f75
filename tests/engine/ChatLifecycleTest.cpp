/*
 * Follows a chat from its reset to the arrival of an ordered image and the status line about its
 * memory windows. The reset tests fill the chat, clear it and compare what is gone with what
 * stays. The image tests place a request that names an answer by id, hand finishImage a path and
 * look at that answer, at the request and at the shared history. The context tests choose windows
 * and a write target, call announceContext and compare the exact sentence, which follows the UI
 * language rather than the chat's own.
 */
#include "support/ChatFixture.h"

#include "engine/AppSettings.h"
#include "memory/ChatHistory.h"
#include "support/ScratchFolder.h"
#include "support/UiLanguage.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

namespace {
class ChatLifecycleTest : public ChatFixture {
protected:
    // Looks for the chat's present id in the shared history. After a reset the chat has a new id,
    // so this then asks about the new conversation and not the old one.
    bool saved() const {
        for (const SavedChat& saved : ChatHistory::shared().chats()) {
            if (saved.id == chat.chatID())
                return true;
        }
        return false;
    }

    // A finished exchange whose answer asks for an image; gives the answer's id.
    QUuid askForImage() {
        chat.setMessages({question("Male einen Leuchtturm"), answer("Ich male …")});
        const QUuid answerID = chat.messages().last().id();
        // The request ties the subject to the answer's id. finishImage uses the id to find where
        // the picture goes and the subject for the caption.
        chat.setImageRequest(ChatModel::ImageRequest{answerID, QStringLiteral("Leuchtturm im Sturm")});
        return answerID;
    }

    ScratchFolder files;
};
}

TEST_F(ChatLifecycleTest, ResetEmptiesTheConversationButKeepsWindowsInputAndPendingFiles) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000);
    const ContextWindow work = window(QStringLiteral("Arbeit"), 500);
    chat.setContextIDs({trip.id, work.id});
    chat.setWriteTargetID(work.id);
    chat.setMessages({question("Hallo"), answer("Hallo!")});
    chat.setInput(QStringLiteral("Noch eine Frage"));
    chat.setPending({ChatAttachment{.name = QStringLiteral("a.txt")}});
    chat.setError(QStringLiteral("Fehler"));
    chat.setContextStatus(QStringLiteral("Kontext geladen: …"));
    chat.setConversationSummary(QStringLiteral("Zusammenfassung"));
    chat.setLastRoutedArt(Art::aktuell);
    chat.setLastTopic(ChatModel::WeatherTopic{});
    chat.setLastWeatherPrompt(QStringLiteral("Wetter?"));
    chat.setPendingCreate(QStringLiteral("Brief an Anna"));
    chat.setFileAtts({ChatAttachment{}});
    chat.setFileMode(true);
    chat.makeSession();
    chat.makeFileSession();
    chat.switchToRelaxedModel();
    chat.log().add(QStringLiteral("Websuche: Malmö"));
    // Both are read before the reset, since they can be judged only against their old values.
    const QUuid oldID = chat.chatID();
    const quint64 oldConversation = chat.conversationNumber();

    chat.reset();

    // From here to the conversation number: what belongs to the old conversation and must be
    // empty, renewed or back at its default.
    EXPECT_TRUE(chat.messages().isEmpty());
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(chat.contextStatus(), std::nullopt);
    EXPECT_EQ(chat.conversationSummary(), std::nullopt);
    EXPECT_EQ(chat.lastRoutedArt(), std::nullopt);
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
    EXPECT_NE(chat.chatID(), oldID);
    EXPECT_EQ(chat.session(), nullptr);
    EXPECT_EQ(chat.fileSession(), nullptr);
    EXPECT_FALSE(chat.fileMode());
    EXPECT_TRUE(chat.fileAtts().isEmpty());
    EXPECT_FALSE(chat.relaxed());
    EXPECT_TRUE(chat.log().entries().isEmpty());
    // The number has to grow, not merely the messages vanish, so that work begun under the old
    // number can be recognised as outdated.
    EXPECT_GT(chat.conversationNumber(), oldConversation);

    // From here on: what the user has set up or typed and would miss after a reset.
    EXPECT_EQ(chat.contextIDs(), (QSet<QUuid>{trip.id, work.id}));
    EXPECT_EQ(chat.writeTargetID(), work.id);
    EXPECT_EQ(chat.input(), QStringLiteral("Noch eine Frage"));
    EXPECT_EQ(chat.pending().size(), 1);
    // The last weather prompt and the pending creation stay, although the last topic and the last
    // routing are cleared above.
    EXPECT_EQ(chat.lastWeatherPrompt(), QStringLiteral("Wetter?"));
    EXPECT_EQ(chat.pendingCreate(), QStringLiteral("Brief an Anna"));
    // The seven tools remain listed although the session they were made for is gone.
    EXPECT_EQ(toolNames(chat.currentTools()).size(), 7);
}

// Goes further than a reset, which keeps the chosen windows and the write target.
TEST_F(ChatLifecycleTest, NewChatAlsoLeavesEveryMemoryWindow) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000);
    chat.setContextIDs({trip.id});
    chat.setWriteTargetID(trip.id);
    chat.setMessages({question("Hallo")});

    chat.newChat();

    EXPECT_TRUE(chat.contextIDs().isEmpty());
    EXPECT_EQ(chat.writeTargetID(), std::nullopt);
    EXPECT_TRUE(chat.messages().isEmpty());
}

TEST_F(ChatLifecycleTest, FinishImageWithoutARequestChangesAndSavesNothing) {
    chat.setMessages({question("Hallo"), answer("Hallo!")});
    // Placed after setMessages, so a count of zero speaks for finishImage alone.
    QSignalSpy messages(&chat, &ChatModel::messagesChanged);

    // This file was never written. Had a request been open, the answer's text would now say that
    // no image was created; unchanged messages show that the missing request comes first.
    chat.finishImage(files.path("bild.png"));

    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(saved());
}

TEST_F(ChatLifecycleTest, FinishImagePutsTheImageAsPngIntoTheAskingAnswer) {
    const QUuid answerID = askForImage();
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(files.path("bild.jpg"), "JPEG");
    // German subject, Swedish interface: the sentence around the subject is translated, the
    // subject itself stays as requested.
    const UiLanguage ui(Lang::sv);

    chat.finishImage(files.path("bild.jpg"));

    const ChatMessage& answered = chat.messages().last();
    EXPECT_EQ(answered.id(), answerID);
    EXPECT_EQ(answered.text, QStringLiteral("Här är din bild: **Leuchtturm im Sturm**"));
    ASSERT_EQ(answered.imageData.size(), 1);
    // A JPEG went in and the PNG signature comes out, so the picture was converted and not just
    // copied. The escape ends after 89, as P is no hexadecimal digit.
    EXPECT_TRUE(answered.imageData.first().startsWith("\x89PNG"));
    // Compares dimensions and not pixels, because JPEG may change the colours slightly.
    EXPECT_EQ(QImage::fromData(answered.imageData.first()).size(), QSize(4, 3));
    // A finished request is used up; left open, a second call would write into the answer again.
    EXPECT_EQ(chat.imageRequest(), std::nullopt);
    EXPECT_TRUE(saved());
}

TEST_F(ChatLifecycleTest, FinishImageKeepsBytesThatAreNoImage) {
    askForImage();
    // Ordinary text under a .png name. It cannot be decoded and so not converted, and the bytes
    // are attached unchanged with the usual caption.
    files.write("bild.png", "kein Bild");
    const UiLanguage ui(Lang::de);

    chat.finishImage(files.path("bild.png"));

    EXPECT_EQ(chat.messages().last().imageData, QList<QByteArray>{"kein Bild"});
    EXPECT_EQ(chat.messages().last().text, QStringLiteral("Hier ist dein Bild: **Leuchtturm im Sturm**"));
}

TEST_F(ChatLifecycleTest, FinishImageWithoutAFileSaysSoInTheUiLanguage) {
    struct Case {
        Lang ui;
        std::optional<QString> file;
        QString text;
    };
    // A path that leads nowhere and no path at all end in the same sentence, so the caller need
    // not check the file first.
    const Case cases[] = {
        {Lang::de, QStringLiteral("/nicht/da.png"), QStringLiteral("Kein Bild erstellt.")},
        {Lang::en, std::nullopt, QStringLiteral("No image created.")},
        {Lang::sv, std::nullopt, QStringLiteral("Ingen bild skapades.")},
    };
    for (const Case& c : cases) {
        // Needed in each round: finishImage uses up the request, and without a new one the next
        // call would do nothing.
        askForImage();
        const UiLanguage ui(c.ui);
        chat.finishImage(c.file);
        EXPECT_EQ(chat.messages().last().text, c.text);
        EXPECT_TRUE(chat.messages().last().imageData.isEmpty());
        EXPECT_EQ(chat.imageRequest(), std::nullopt);
        EXPECT_TRUE(saved());
    }
}

TEST_F(ChatLifecycleTest, AnImageForAnAnswerThatIsGoneIsDropped) {
    askForImage();
    // Copied before the reset and put back after it. This gives a request whose answer id no
    // longer matches a message, as when an image arrives after the user has moved on.
    const ChatModel::ImageRequest request = *chat.imageRequest();
    chat.reset();
    chat.setImageRequest(request);
    chat.setMessages({question("Neue Frage"), answer("Neue Antwort")});
    // The file exists, so the missing answer is the sole reason for dropping the image.
    files.write("bild.png", "x");

    chat.finishImage(files.path("bild.png"));

    EXPECT_EQ(chat.imageRequest(), std::nullopt);
    EXPECT_EQ(chat.messages().last().text, QStringLiteral("Neue Antwort"));
    // Dropping the image must not store the new conversation as a side effect either.
    EXPECT_FALSE(saved());
}

TEST_F(ChatLifecycleTest, AnnounceContextDescribesTheActiveWindowsAndTheWriteTarget) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000,
                                      {QStringLiteral("Flug am Freitag"), QStringLiteral("Hotel in Malmö"),
                                       QStringLiteral("Mietwagen ab Kastrup")});
    const ContextWindow unused = window(QStringLiteral("Garten"), 300);
    const ContextWindow work = window(QStringLiteral("Arbeit"), 500);
    // The set names Arbeit before Reise and adds an id without a window. The status skips the
    // unknown id and lists Reise first, in the order in which the windows were created here.
    chat.setContextIDs({work.id, trip.id, QUuid::createUuid()});
    chat.setWriteTargetID(work.id);
    // The chat speaks Swedish and the interface German; the German status shows which of the two
    // decides.
    chat.setLang(Lang::sv);
    const UiLanguage ui(Lang::de);

    chat.announceContext();

    EXPECT_EQ(chat.contextStatus(),
              QStringLiteral("Kontext geladen: Reise (3 Notizen, %1/1000), Arbeit (0 Notizen, 0/500). "
                             "Neue Notizen gehen in »Arbeit«.")
                  .arg(store.used(trip)));
    // Guards the comparison above: if the store counted nothing for the three notes, "0/1000"
    // would match without proving anything.
    EXPECT_GT(store.used(trip), 0);
    EXPECT_EQ(chat.writeTargetID(), work.id);
    Q_UNUSED(unused);
}

TEST_F(ChatLifecycleTest, AnnounceContextMovesAStrayTargetToTheFirstActiveWindow) {
    const ContextWindow trip = window(QStringLiteral("Reise"), 1000);
    const ContextWindow work = window(QStringLiteral("Arbeit"), 500);
    chat.setContextIDs({work.id, trip.id});
    // The target is an id that no active window has. It moves to Reise, the first in the status,
    // though Arbeit was named first in the set.
    chat.setWriteTargetID(QUuid::createUuid());
    const UiLanguage ui(Lang::en);

    chat.announceContext();

    EXPECT_EQ(chat.writeTargetID(), trip.id);
    EXPECT_EQ(chat.contextStatus(), QStringLiteral("Context loaded: Reise (0 notes, 0/1000), Arbeit (0 notes, 0/500). "
                                                   "New notes go into »Reise«."));
}

TEST_F(ChatLifecycleTest, AnnounceContextShowsPercentSignsInANameAsWritten) {
    // The name contains what QString::arg takes for placeholders. Filling in the name first and
    // the numbers with a later arg() would replace its %1 or %2 by a count.
    const ContextWindow savings = window(QStringLiteral("Sparziel 5%2 %1"), 1000);
    // No write target is set here, and the status still ends by naming one: the only active window
    // is chosen.
    chat.setContextIDs({savings.id});
    const UiLanguage ui(Lang::de);

    chat.announceContext();

    EXPECT_EQ(chat.contextStatus(), QStringLiteral("Kontext geladen: Sparziel 5%2 %1 (0 Notizen, 0/1000). "
                                                   "Neue Notizen gehen in »Sparziel 5%2 %1«."));
}

TEST_F(ChatLifecycleTest, AnnounceContextWithoutActiveWindowsKeepsTheOldStatus) {
    window(QStringLiteral("Reise"), 1000);
    // The window made above exists but is not chosen, and the chosen id has no window. So none is
    // active, and a target without an active window is cleared.
    chat.setContextIDs({QUuid::createUuid()});
    chat.setWriteTargetID(QUuid::createUuid());
    chat.setContextStatus(QStringLiteral("vorher"));

    chat.announceContext();

    EXPECT_EQ(chat.writeTargetID(), std::nullopt);
    EXPECT_EQ(chat.contextStatus(), QStringLiteral("vorher"));
}

TEST_F(ChatLifecycleTest, NoWriteTargetSentenceWithoutAutomaticNotes) {
    const ContextWindow trip = window(QStringLiteral("Resa"), 800);
    const UiLanguage ui(Lang::sv);
    // The same line as usual, minus the closing sentence about where new notes go.
    const QString status = QStringLiteral("Kontext laddad: Resa (0 anteckningar, 0/800).");

    chat.setContextIDs({trip.id});
    AppSettings::shared().setAutoUpdate(false);
    chat.announceContext();
    EXPECT_EQ(chat.contextStatus(), status);

    // Switched on again, so that in the second half the chat's own suppression is the one thing
    // that can remove the sentence.
    AppSettings::shared().setAutoUpdate(true);
    chat.setSuppressAutoUpdate(true);
    chat.announceContext();
    EXPECT_EQ(chat.contextStatus(), status);
    // Leaving out the sentence does not unset the target: it is ready as soon as automatic notes
    // return.
    EXPECT_EQ(chat.writeTargetID(), trip.id);
}
