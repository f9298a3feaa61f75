/*
 * Checks the chat model as a holder of observable state, with hardly any conversation going on.
 * One group looks at the values of a new chat and at how often a setter announces itself, another
 * at settings that all chats share through AppSettings, and a third at the equality of requests
 * and topics. The last test changes messages by id while the list around them moves. The fixture's
 * chat often stands beside a second one, which shows whether a value belongs to one chat or to the
 * whole program.
 */
#include "support/ChatFixture.h"

#include "engine/AppSettings.h"
#include "support/UiLanguage.h"

#include <QSignalSpy>

namespace {
class ChatModelTest : public ChatFixture {};

// Writes a value twice through a setter and counts the announcements.
struct Write {
    // Printed when a count is wrong, since the failing line is the same for the whole table.
    const char* property;
    std::function<void(ChatModel&)> write;
    // The signal as a member pointer, so that one loop can spy on a different signal for each
    // entry.
    void (ChatModel::*changed)();
    // Signals expected from two writes: 1 where the second, equal write stays silent, 2 where both
    // are announced.
    int announcements;
};
}

TEST_F(ChatModelTest, ANewChatIsEmpty) {
    // Has to come before the chat is built, which takes its first language from the interface.
    const UiLanguage ui(Lang::sv);
    const ChatModel fresh;

    EXPECT_TRUE(fresh.messages().isEmpty());
    EXPECT_EQ(fresh.input(), QString());
    EXPECT_FALSE(fresh.isBusy());
    EXPECT_EQ(fresh.error(), std::nullopt);
    EXPECT_EQ(fresh.lang(), Lang::sv);
    EXPECT_FALSE(fresh.chatID().isNull());
    // Two chats alive at the same time must not share an id, by which the history tells them
    // apart.
    EXPECT_NE(fresh.chatID(), chat.chatID());
    EXPECT_TRUE(fresh.contextIDs().isEmpty());
    EXPECT_EQ(fresh.writeTargetID(), std::nullopt);
    EXPECT_EQ(fresh.session(), nullptr);
    EXPECT_EQ(fresh.fileSession(), nullptr);
    EXPECT_TRUE(fresh.currentTools().isEmpty());
    EXPECT_TRUE(fresh.log().entries().isEmpty());
    EXPECT_TRUE(fresh.pending().isEmpty());
    EXPECT_FALSE(fresh.relaxed());
    // Building a chat must not call the model; a session is made when it is first needed.
    EXPECT_EQ(model->calls().size(), 0);
}

TEST_F(ChatModelTest, AnEqualValueIsStoredSilentlyWhileListsAnnounceEveryWrite) {
    const QUuid id = QUuid::createUuid();
    // Most setters write the same value twice and announce the first write. The language entry
    // expects 2 because its setter flips: from German to English and back, so both writes are real
    // changes. The two list entries also expect 2, even though an empty list replaces an empty
    // list, since lists are announced without being compared. The error goes from no value to an
    // empty text, which counts as a change.
    const Write writes[] = {
        {"input", [](ChatModel& c) { c.setInput("Hallo"); }, &ChatModel::inputChanged, 1},
        {"isBusy", [](ChatModel& c) { c.setBusy(true); }, &ChatModel::isBusyChanged, 1},
        {"error", [](ChatModel& c) { c.setError(QString()); }, &ChatModel::errorChanged, 1},
        {"lang", [](ChatModel& c) { c.setLang(c.lang() == Lang::de ? Lang::en : Lang::de); }, &ChatModel::langChanged, 2},
        {"chatID", [&](ChatModel& c) { c.setChatID(id); }, &ChatModel::chatIDChanged, 1},
        {"pendingCreate", [](ChatModel& c) { c.setPendingCreate("Brief"); }, &ChatModel::pendingCreateChanged, 1},
        {"imageRequest", [&](ChatModel& c) { c.setImageRequest(ChatModel::ImageRequest{id, "Katze"}); },
         &ChatModel::imageRequestChanged, 1},
        {"lastRoutedArt", [](ChatModel& c) { c.setLastRoutedArt(Art::antwort); }, &ChatModel::lastRoutedArtChanged, 1},
        {"lastWeatherPrompt", [](ChatModel& c) { c.setLastWeatherPrompt("Regen?"); }, &ChatModel::lastWeatherPromptChanged, 1},
        {"lastTopic", [](ChatModel& c) { c.setLastTopic(ChatModel::ContactTopic{"Anna"}); }, &ChatModel::lastTopicChanged, 1},
        {"suppressAutoUpdate", [](ChatModel& c) { c.setSuppressAutoUpdate(true); }, &ChatModel::suppressAutoUpdateChanged, 1},
        {"contextStatus", [](ChatModel& c) { c.setContextStatus("Kontext"); }, &ChatModel::contextStatusChanged, 1},
        {"conversationSummary", [](ChatModel& c) { c.setConversationSummary("kurz"); }, &ChatModel::conversationSummaryChanged, 1},
        {"contextIDs", [&](ChatModel& c) { c.setContextIDs({id}); }, &ChatModel::contextIDsChanged, 1},
        {"writeTargetID", [&](ChatModel& c) { c.setWriteTargetID(id); }, &ChatModel::writeTargetIDChanged, 1},
        {"loadingAttachments", [](ChatModel& c) { c.setLoadingAttachments(true); }, &ChatModel::loadingAttachmentsChanged, 1},
        {"messages", [](ChatModel& c) { c.setMessages({}); }, &ChatModel::messagesChanged, 2},
        {"pending", [](ChatModel& c) { c.setPending({}); }, &ChatModel::pendingChanged, 2},
    };
    for (const Write& w : writes) {
        // A new chat for each entry, so that every setter starts from the defaults and no earlier
        // write can make the first one silent.
        ChatModel fresh;
        // Must listen before the first write, as that is the one signal most entries expect.
        QSignalSpy changed(&fresh, w.changed);
        w.write(fresh);
        w.write(fresh);
        EXPECT_EQ(changed.count(), w.announcements) << w.property;
    }
}

TEST_F(ChatModelTest, SettingBusyToFalseWhileIdleAnnouncesNothing) {
    QSignalSpy busy(&chat, &ChatModel::isBusyChanged);

    chat.setBusy(false);
    chat.setBusy(true);
    chat.setBusy(false);
    chat.setBusy(false);

    // Of the four writes the first and the last change nothing. What counts is the step to true
    // and the step back.
    EXPECT_EQ(busy.count(), 2);
}

TEST_F(ChatModelTest, AutoUpdateIsOffWhileSuppressedAndWritesOnlyTheSetting) {
    AppSettings& settings = AppSettings::shared();
    // Shares the setting with the first chat but not its suppression, and so shows the setting by
    // itself.
    ChatModel other;
    chat.setSuppressAutoUpdate(true);
    // A chat updates automatically when the setting is on and the chat is not suppressed; this one
    // fails the second condition.
    EXPECT_FALSE(chat.autoUpdate());
    EXPECT_TRUE(other.autoUpdate());

    // Writing through a suppressed chat reaches the setting but does not lift the suppression, so
    // reading back gives false right after writing true.
    chat.setAutoUpdate(true);
    EXPECT_FALSE(chat.autoUpdate());
    EXPECT_TRUE(chat.suppressAutoUpdate());

    QSignalSpy otherChanged(&other, &ChatModel::autoUpdateChanged);
    chat.setAutoUpdate(false);
    EXPECT_FALSE(settings.autoUpdate());
    EXPECT_FALSE(other.autoUpdate());
    // The second chat announces a change it did not make: each chat passes on the change of the
    // shared setting, so views bound to either one stay current.
    EXPECT_EQ(otherChanged.count(), 1);
    EXPECT_TRUE(chat.suppressAutoUpdate());
}

TEST_F(ChatModelTest, SettingsAreSharedByEveryChat) {
    ChatModel other;
    // Listens to the chat that is not written to. A spy on the writing chat would also pass if
    // settings were kept per chat.
    QSignalSpy wiki(&other, &ChatModel::useWikiChanged);

    chat.setUseWiki(false);
    chat.setUseWeb(false);
    chat.setUseTools(false);
    chat.setInstructions(QStringLiteral("Kurz."));

    EXPECT_FALSE(other.useWiki());
    EXPECT_FALSE(other.useWeb());
    EXPECT_FALSE(other.useTools());
    EXPECT_EQ(other.instructions(), QStringLiteral("Kurz."));
    EXPECT_EQ(AppSettings::shared().instructions(), QStringLiteral("Kurz."));
    EXPECT_EQ(wiki.count(), 1);
}

TEST_F(ChatModelTest, ImageRequestsAndTopicsAreEqualOnlyInEveryPart) {
    const QUuid id = QUuid::createUuid();
    // The extra brackets keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((ChatModel::ImageRequest{id, "Katze"}), (ChatModel::ImageRequest{id, "Katze"}));
    EXPECT_NE((ChatModel::ImageRequest{id, "Katze"}), (ChatModel::ImageRequest{id, "Hund"}));
    EXPECT_NE((ChatModel::ImageRequest{id, "Katze"}), (ChatModel::ImageRequest{QUuid::createUuid(), "Katze"}));

    using Topic = ChatModel::Topic;
    EXPECT_EQ(Topic(ChatModel::ContactTopic{"Anna"}), Topic(ChatModel::ContactTopic{"Anna"}));
    EXPECT_NE(Topic(ChatModel::ContactTopic{"Anna"}), Topic(ChatModel::ContactTopic{"Ben"}));
    // Topics without content are told apart by their kind alone, and two of the same kind are
    // equal, as the photos below.
    EXPECT_NE(Topic(ChatModel::AgendaTopic{}), Topic(ChatModel::WeatherTopic{}));
    EXPECT_EQ(Topic(ChatModel::PhotosTopic{}), Topic(ChatModel::PhotosTopic{}));
    using Metric = HealthTool::Metric;
    // The metric takes part in the comparison: same kind of topic with another catalog entry or
    // another case is another topic.
    EXPECT_EQ(Topic(ChatModel::HealthTopic{Metric::catalog("steps")}), Topic(ChatModel::HealthTopic{Metric::catalog("steps")}));
    EXPECT_NE(Topic(ChatModel::HealthTopic{Metric::catalog("steps")}), Topic(ChatModel::HealthTopic{Metric::catalog("pulse")}));
    EXPECT_NE(Topic(ChatModel::HealthTopic{Metric{Metric::Case::sleep}}), Topic(ChatModel::HealthTopic{Metric{Metric::Case::heart}}));
}

TEST_F(ChatModelTest, MessagesAreChangedByIdAndOnlyWhileTheyExist) {
    chat.setMessages({question("Eins"), answer("Zwei")});
    // The id is taken while the message stands at index 1 and is used below after it has moved and
    // after it is gone.
    const QUuid second = chat.messages().at(1).id();
    QSignalSpy messages(&chat, &ChatModel::messagesChanged);

    EXPECT_TRUE(chat.updateMessage(second, [](ChatMessage& m) { m.text = QStringLiteral("Drei"); }));
    // Drops the first message. The second moves from index 1 to 0 and keeps its id, so a stored
    // index would now be wrong and the id still finds it.
    chat.setMessages(QList<ChatMessage>{chat.messages().at(1)});
    EXPECT_EQ(chat.indexOfMessage(second), 0);
    chat.reset();
    // Returns false and changes nothing, which lets a late answer to a cleared chat end without
    // harm.
    EXPECT_FALSE(chat.updateMessage(second, [](ChatMessage& m) { m.text = QStringLiteral("Vier"); }));

    EXPECT_EQ(chat.indexOfMessage(second), -1);
    // One signal each for the first update, the new list and the reset. The failed update adds
    // none.
    EXPECT_EQ(messages.count(), 3);
}
