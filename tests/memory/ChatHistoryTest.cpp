/*
 * Checks how ChatHistory turns live messages into saved chats, keeps them newest first with a cap
 * of 200, and mirrors them in chats.json. A chat lists ids of windows in the ContextStore, so the
 * tests follow both sides: deleting a chat can delete windows, and windows without a chat can
 * become chats. The last tests put an unreadable file, a pipe or a size limit in the way and
 * expect the new chat to stay in memory while the data on disk is preserved. The file is read when
 * the history is opened, so its content must be in place before openHistory.
 */
#include "MemoryTesting.h"
#include "engine/ChatMessage.h"
#include "memory/ChatHistory.h"
#include "memory/ChatsFile.h"
#include "memory/ContextStore.h"
#include "support/Fifo.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace MemoryTesting;

namespace {
const QString chatsFile = QStringLiteral("chats.json");

// The date is set by hand so that expected chat dates can be computed exactly from the fixture's
// clock.
ChatMessage message(bool isUser, const QString& text, const QDateTime& date) {
    ChatMessage m(isUser, text);
    m.date = date;
    return m;
}

// The answer comes five seconds after the question, so a chat ending in an exchange at now + 600
// is dated now + 605.
QList<ChatMessage> exchange(const QString& question, const QDateTime& date) {
    return {message(true, question, date), message(false, "Antwort", date.addSecs(5))};
}

class ChatHistoryTest : public MemoryTest {
protected:
    // The history works on the fixture's store, so windows added through the store are visible to
    // it. It is held in a local variable of the test and is therefore gone before the store is
    // destroyed.
    std::unique_ptr<ChatHistory> openHistory() { return std::make_unique<ChatHistory>(folder.path(), *store, clock()); }

    std::unique_ptr<ContextStore> store = openStore();
};
}

TEST_F(ChatHistoryTest, ReadsEveryFieldAndWritesTheSameDocumentBack) {
    const QByteArray original = fixture(chatsFile);
    folder.write(chatsFile, original);

    const auto history = openHistory();

    // The dates cover fractions of a second and a negative offset from the reference date, so
    // rounding or an unsigned reading would show. The second chat has neither messages nor windows
    // and must still load.
    const QList<SavedChat> expected{
        {QUuid("D0000000-0000-4000-8000-000000000001"),
         "Wie warm wird es morgen in Malmö?",
         referenceDate(739100060.75),
         {{true, "Wie warm wird es morgen in Malmö?", referenceDate(739100000.5), {}, {}, {}},
          {false, "Morgen **21 Grad**.", referenceDate(739100060.75), {"Wetter: Malmö"},
           {"7B2C-AF01/L0/001"}, {QByteArray::fromHex("89504e470d0a1a0a")}}},
         {QUuid("5A9E2C44-1B7D-4F03-8E2A-6C1D9B3F7A02")}},
        {QUuid("D0000000-0000-4000-8000-000000000002"), "Reise", referenceDate(-3600.5), {}, {}}};
    EXPECT_EQ(history->chats(), expected);

    // Deleting an unknown id changes no chat but still writes the file, which makes it a way to
    // force a rewrite of exactly what was read.
    EXPECT_TRUE(history->deleteChat(QUuid::createUuid()).isEmpty());
    const QByteArray written = folder.read(chatsFile);
    EXPECT_EQ(json(written), json(original));
    // The parsed comparison above ignores layout; this one demands the same bytes as Qt's compact
    // output.
    EXPECT_EQ(written, json(written).toJson(QJsonDocument::Compact));
}

TEST_F(ChatHistoryTest, StoresOnlyFinishedMessagesAndOnlyConversationsWithAUserMessage) {
    const auto history = openHistory();
    ChatMessage working = message(false, "", now);
    working.working = true;
    // The first list holds nothing but a message still in progress, the second only answers
    // without a question. Neither makes a chat, and no file is created.
    const QList<ChatMessage> unstored[] = {{working}, {message(false, "Hallo!", now), message(false, "Noch da?", now)}};
    for (const QList<ChatMessage>& messages : unstored)
        history->save(QUuid::createUuid(), messages, {});
    EXPECT_TRUE(history->chats().isEmpty());
    EXPECT_FALSE(QFile::exists(folder.path(chatsFile)));

    ChatMessage answer = message(false, "Morgen 21 Grad.", now.addSecs(60));
    answer.tools = {"Wetter: Malmö"};
    answer.photoIDs = {"P1"};
    answer.imageData = {"png"};
    // The note and the core suggestions belong to the live message only; the saved message
    // expected below has no place for them.
    answer.note = "Hinweis";
    answer.coreSuggestions = {"Der Nutzer wohnt in Malmö"};
    ChatMessage halfWritten = message(false, "Ich schau", now.addSecs(90));
    halfWritten.working = true;
    const QUuid window = QUuid::createUuid();
    // Two of the four messages survive: the empty answer and the one still being written are
    // dropped. The chat's date follows the last stored message, so it is now + 60 and not now +
    // 90.
    history->save(QUuid::createUuid(), {message(true, "Wetter morgen?", now), message(false, "", now.addSecs(30)), answer, halfWritten},
                  {window});

    ASSERT_EQ(history->chats().size(), 1);
    const SavedChat chat = history->chats().first();
    EXPECT_EQ(chat.messages, (QList<SavedMessage>{{true, "Wetter morgen?", now, {}, {}, {}},
                                                  {false, "Morgen 21 Grad.", now.addSecs(60), {"Wetter: Malmö"}, {"P1"}, {"png"}}}));
    EXPECT_EQ(chat.date, now.addSecs(60));
    EXPECT_EQ(chat.contextIDs, QList<QUuid>{window});
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile)), history->chats());
}

TEST_F(ChatHistoryTest, TitlesAreTheFirstUserMessageOnOneLineCutToSixtyCharacters) {
    const auto history = openHistory();
    // One visible flag made of two code points, or four UTF-16 units. Sixty flags are 240 units,
    // so a cut by QString length would keep only 15 of them.
    const QString flag = QString::fromUtf8("\U0001F1F8\U0001F1EA");
    struct Case {
        QString first;
        QString title;
    };
    const Case cases[] = {
        {"Erste Zeile\nzweite Zeile", "Erste Zeile zweite Zeile"},
        {QString(100, u'a'), QString(60, u'a')},
        {"  eingerückt ", "  eingerückt "},
        {flag.repeated(70), flag.repeated(60)},
    };
    for (const Case& c : cases) {
        const QUuid id = QUuid::createUuid();
        // The title has to skip the greeting in front of the first user message and ignore the
        // later one. Spaces at either end are kept, as the third case shows.
        history->save(id, {message(false, "Hallo", now), message(true, c.first, now), message(true, "später", now)}, {});
        EXPECT_EQ(history->chats().first().title, c.title);
    }
}

TEST_F(ChatHistoryTest, SavingAChatAgainReplacesItAtTheFront) {
    const auto history = openHistory();
    const QUuid first = QUuid::createUuid();
    history->save(first, exchange("Erste Frage", now), {});
    history->save(QUuid::createUuid(), exchange("Andere", now), {});

    QList<ChatMessage> longer = exchange("Erste Frage", now);
    longer += exchange("Zweite Frage", now.addSecs(600));
    // Saving under a known id replaces the chat and moves it ahead of "Andere". The caller passes
    // the whole conversation, so the four messages are the new list and not an addition to the old
    // one.
    history->save(first, longer, {});

    EXPECT_EQ(strings(history->chats(), &SavedChat::title), (QStringList{"Erste Frage", "Andere"}));
    EXPECT_EQ(history->chats().first().messages.size(), 4);
    EXPECT_EQ(history->chats().first().date, now.addSecs(605));
}

TEST_F(ChatHistoryTest, EveryWriteEqualsThePlainWriterAndKeepsDatesInUtc) {
    const auto history = openHistory();
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    const ContextWindow window = addWindow(*store, "Reise", 1000);
    // Compares the bytes on disk with a full encoding of the chats in memory, then decodes them
    // again. Running it after each step covers a new chat, a second one, a replaced one and a
    // deletion.
    auto expectFileMatchesChats = [&](const char* step) {
        const QByteArray written = folder.read(chatsFile);
        EXPECT_EQ(written, ChatsFile::encode(history->chats())) << step;
        EXPECT_EQ(ChatsFile::decode(written), history->chats()) << step;
    };

    // Quotes, a backslash and an emoji need correct escaping and UTF-8, which a byte comparison
    // checks strictly.
    QList<ChatMessage> conversation = exchange("Er sagte \"Hallo\" \\ und 😀", now);
    conversation.last().tools = QStringList{"Wetter: Malmö", "Web: \"zitiert\""};
    conversation.last().photoIDs = QStringList{"7B2C-AF01/L0/001"};
    conversation.last().imageData = {QByteArray::fromHex("89504e470d0a1a0a")};
    history->save(first, conversation, {window.id});
    expectFileMatchesChats("first chat");
    history->save(second, exchange("Andere", now.addSecs(60)), {});
    expectFileMatchesChats("second chat");
    conversation += exchange("Noch eine Frage", now.addSecs(600));
    history->save(first, conversation, {window.id});
    expectFileMatchesChats("first chat again");
    history->deleteChat(second);
    expectFileMatchesChats("second chat deleted");

    // Makes sure the clock is not already in UTC; otherwise the checks below would pass without
    // any conversion. QDateTime compares instants, so the saved date still equals now + 605
    // seconds.
    ASSERT_EQ(now.timeSpec(), Qt::TimeZone);
    const SavedChat saved = history->chats().first();
    EXPECT_EQ(saved.date.timeSpec(), Qt::UTC);
    for (const SavedMessage& kept : saved.messages)
        EXPECT_EQ(kept.date.timeSpec(), Qt::UTC) << kept.text.toStdString();
    EXPECT_EQ(saved.date, now.addSecs(605));
}

TEST_F(ChatHistoryTest, TheTwoHundredAndFirstChatPushesOutTheOldestAndLeavesItsWindows) {
    const auto history = openHistory();
    const ContextWindow window = addWindow(*store, "Älteste", 1000);
    history->save(QUuid::createUuid(), exchange("Chat 1", now), {window.id});
    // Together with "Chat 1" this makes 201 saves. The newest stands first, so "Chat 1" falls off
    // the end and "Chat 2" becomes the last.
    for (int i = 2; i <= 201; ++i)
        history->save(QUuid::createUuid(), exchange(QStringLiteral("Chat %1").arg(i), now), {});

    EXPECT_EQ(history->chats().size(), 200);
    EXPECT_EQ(history->chats().first().title, "Chat 201");
    EXPECT_EQ(history->chats().last().title, "Chat 2");
    // Being pushed out differs from being deleted: the window listed by "Chat 1" stays in the
    // store.
    EXPECT_EQ(store->windows().last(), window);
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile))->size(), 200);
}

// A backup's windows become chats without messages; over the cap those go first, however
// new, and no conversation the user had is pushed out by them.
TEST_F(ChatHistoryTest, OverTheCapChatsAdoptedFromWindowsGoBeforeAnyConversation) {
    const auto history = openHistory();
    // Later numbers get earlier dates, the reverse of the order of saving. The adoption below
    // sorts by date, which leaves "Chat 150" as the oldest conversation.
    for (int i = 1; i <= 150; ++i)
        history->save(QUuid::createUuid(), exchange(QStringLiteral("Chat %1").arg(i), now.addSecs(-i)), {});
    for (int i = 1; i <= 100; ++i)
        addWindow(*store, QStringLiteral("Importiert %1").arg(i), 1000);
    history->adoptOrphanContexts();
    // Adoption does not apply the cap: 150 conversations and 100 empty chats stand side by side
    // until the next save.
    ASSERT_EQ(history->chats().size(), 250);

    history->save(QUuid::createUuid(), exchange("Neu", now), {});

    const QList<SavedChat> kept = history->chats();
    EXPECT_EQ(kept.size(), 200);
    // The save makes 251 chats, so 51 have to go, all of them empty. What remains is 151
    // conversations and 49 empty chats.
    EXPECT_EQ(std::count_if(kept.cbegin(), kept.cend(), [](const SavedChat& c) { return !c.messages.isEmpty(); }), 151);
    EXPECT_EQ(store->regularWindows().size(), 100) << "the windows of the chats let go stay";
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile))->size(), 200);

    // The first 49 of these saves use up the empty chats. The other 11 push out the oldest
    // conversations, "Chat 150" to "Chat 140", so "Chat 139" is the last one left.
    for (int i = 1; i <= 60; ++i)
        history->save(QUuid::createUuid(), exchange(QStringLiteral("Später %1").arg(i), now.addSecs(i)), {});
    EXPECT_EQ(history->chats().size(), 200);
    EXPECT_EQ(history->chats().last().title, "Chat 139") << "once no chat is empty, the oldest goes";
}

TEST_F(ChatHistoryTest, DeletingAChatDeletesTheWindowsOnlyItListedAndSaysWhichWindows) {
    const auto history = openHistory();
    const ContextWindow core = *store->coreWindow();
    const ContextWindow shared = addWindow(*store, "Geteilt", 1000);
    const ContextWindow own = addWindow(*store, "Eigen", 1000);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", own));
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    history->save(first, exchange("Eins", now), {shared.id, own.id, core.id});
    history->save(second, exchange("Zwei", now), {shared.id});

    // The shared window stays because the second chat still lists it, and the core window stays
    // although this chat lists it. The window's note goes with it.
    EXPECT_EQ(history->deleteChat(first), QList<ContextWindow>{own});
    EXPECT_EQ(store->windows(), (QList<ContextWindow>{core, shared}));
    EXPECT_TRUE(store->entries().isEmpty());

    // With the first chat gone, nobody else lists the shared window, so this deletion takes it as
    // well.
    EXPECT_EQ(history->deleteChat(second), QList<ContextWindow>{shared});
    EXPECT_EQ(store->windows(), QList<ContextWindow>{core});
    EXPECT_TRUE(history->chats().isEmpty());
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile)), QList<SavedChat>{});
}

TEST_F(ChatHistoryTest, TheWindowsGoingWithChatsAreTheOnesTheirDeletionWouldDelete) {
    const auto history = openHistory();
    const ContextWindow core = *store->coreWindow();
    const ContextWindow shared = addWindow(*store, "Geteilt", 1000);
    const ContextWindow own = addWindow(*store, "Eigen", 1000);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    history->save(first, exchange("Eins", now), {own.id, shared.id, core.id});
    history->save(second, exchange("Zwei", now), {shared.id});

    EXPECT_EQ(history->windowsGoingWith({first}), QList<ContextWindow>{own});
    // The chats are judged as a group: the shared window goes only when both of its chats go. The
    // result follows the store's order, shared before own, and not the order in which the chat
    // lists them.
    EXPECT_EQ(history->windowsGoingWith({first, second}), (QList<ContextWindow>{shared, own}));
    EXPECT_TRUE(history->windowsGoingWith({QUuid::createUuid()}).isEmpty());
    // Asked before the deletion, since afterwards the chat and its window no longer exist to be
    // looked up.
    const QList<ContextWindow> foretold = history->windowsGoingWith({first});
    EXPECT_EQ(foretold, history->deleteChat(first));
}

TEST_F(ChatHistoryTest, DeletingAnUnknownChatChangesNothingButStillWrites) {
    const auto history = openHistory();
    const ContextWindow window = addWindow(*store, "Reise", 1000);
    history->save(QUuid::createUuid(), exchange("Eins", now), {window.id});
    // Replaces the file behind the history's back, so the decode below can succeed only if the
    // deletion wrote it again. No signal is expected, because the list did not change.
    folder.write(chatsFile, "marker");
    QSignalSpy changed(history.get(), &ChatHistory::chatsChanged);

    EXPECT_TRUE(history->deleteChat(QUuid::createUuid()).isEmpty());

    EXPECT_EQ(history->chats().size(), 1);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile)), history->chats());
    EXPECT_EQ(store->windows().size(), 2);
}

TEST_F(ChatHistoryTest, DeletingEverythingDeletesEveryListedRegularWindow) {
    const auto history = openHistory();
    // Unlike deleting an unknown chat, clearing an empty history does not touch the disk.
    history->deleteAll();
    EXPECT_FALSE(QFile::exists(folder.path(chatsFile))) << "an empty history writes nothing";

    const ContextWindow a = addWindow(*store, "A", 1000);
    const ContextWindow b = addWindow(*store, "B", 1000);
    const ContextWindow unlisted = addWindow(*store, "C", 1000);
    history->save(QUuid::createUuid(), exchange("Eins", now), {a.id, b.id});
    history->save(QUuid::createUuid(), exchange("Zwei", now), {a.id, store->coreWindow()->id});

    const QList<ContextWindow> deleted = history->deleteAll();

    // Window A is listed by both chats. Comparing sets leaves the order of the result open and
    // would not notice a window returned twice.
    EXPECT_EQ(QSet<ContextWindow>(deleted.begin(), deleted.end()), (QSet<ContextWindow>{a, b}));
    EXPECT_TRUE(history->chats().isEmpty());
    // The core window survives although a chat listed it, and C survives because no chat did.
    EXPECT_EQ(store->windows(), (QList<ContextWindow>{*store->coreWindow(), unlisted}));
}

TEST_F(ChatHistoryTest, WindowsThatNoChatListsBecomeChatsSortedByDate) {
    const auto history = openHistory();
    history->save(QUuid::createUuid(), exchange("Früher", now.addDays(-2)), {});
    const ContextWindow listed = addWindow(*store, "Gelistet", 1000);
    history->save(QUuid::createUuid(), exchange("Mit Fenster", now.addDays(-1)), {listed.id});
    folder.write(chatsFile, "marker");

    // At this point the only window without a chat is the core window, and that one is not
    // adopted.
    history->adoptOrphanContexts();
    EXPECT_EQ(folder.read(chatsFile), "marker") << "nothing to adopt, nothing written";
    EXPECT_EQ(strings(history->chats(), &SavedChat::title), (QStringList{"Mit Fenster", "Früher"}));

    const ContextWindow withNote = addWindow(*store, "Notiert", 1000);
    // Turning the clock back dates the note three days ago. An adopted chat takes its date from
    // the window's note, so "Notiert" sorts behind "Früher", which is two days old.
    now = now.addDays(-3);
    ASSERT_TRUE(addNote(*store, "Flug am 3. Mai", withNote));
    now = now.addDays(3);
    const ContextWindow empty = addWindow(*store, "Leer", 1000);

    history->adoptOrphanContexts();

    EXPECT_EQ(strings(history->chats(), &SavedChat::title), (QStringList{"Leer", "Mit Fenster", "Früher", "Notiert"}));
    const SavedChat adopted = history->chats().first();
    // A window without notes offers no date of its own, so the current time is used and "Leer"
    // comes first.
    EXPECT_EQ(adopted.date, now);
    EXPECT_TRUE(adopted.messages.isEmpty());
    EXPECT_EQ(adopted.contextIDs, QList<QUuid>{empty.id});
    EXPECT_EQ(history->chats().last().date, now.addDays(-3));
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile)), history->chats());
}

TEST_F(ChatHistoryTest, AnAdoptedChatKeepsTheWindowNameOnlyUntilItsFirstSave) {
    const auto history = openHistory();
    const ContextWindow window = addWindow(*store, "Reiseplanung", 1000);
    history->adoptOrphanContexts();
    const QUuid id = history->chats().first().id;

    history->save(id, exchange("Wann geht der Flug?", now), {window.id});
    // The first save into an adopted chat keeps the window's name as its title. The next call is
    // identical, but the stored chat has messages by then, so the title comes from the first user
    // message.
    EXPECT_EQ(history->chats().first().title, "Reiseplanung");

    history->save(id, exchange("Wann geht der Flug?", now), {window.id});
    EXPECT_EQ(history->chats().first().title, "Wann geht der Flug?");
    EXPECT_EQ(history->chats().size(), 1);
}

TEST_F(ChatHistoryTest, TheMemoryNameIsTheFirstRegularWindowInStoredOrder) {
    const auto history = openHistory();
    const ContextWindow first = addWindow(*store, "Erstes", 1000);
    const ContextWindow second = addWindow(*store, "Zweites", 1000);
    const QUuid core = store->coreWindow()->id;
    struct Case {
        QList<QUuid> contextIDs;
        std::optional<QString> name;
    };
    // The store's order decides, not the chat's: "Erstes" wins although the chat names the second
    // window first. The core window is passed over, and an id unknown to the store gives no name.
    const Case cases[] = {
        {{second.id, first.id, core}, "Erstes"},
        {{core, second.id}, "Zweites"},
        {{core}, std::nullopt},
        {{QUuid::createUuid()}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(history->memoryName(SavedChat{QUuid::createUuid(), "x", now, {}, c.contextIDs}), c.name);
}

TEST_F(ChatHistoryTest, AnUndecodableFileIsSetAsideBeforeTheNextSave) {
    const QByteArray bad = fixture("chats-missing-contextIDs.json");
    folder.write(chatsFile, bad);
    // The name of the copy carries the clock's time in whole seconds, so the fixed clock makes it
    // predictable.
    const QString aside = QStringLiteral("chats.unlesbar-%1.json").arg(now.toSecsSinceEpoch());

    const auto history = openHistory();
    EXPECT_TRUE(history->chats().isEmpty());
    // The file is set aside on opening, before any save. That counts as success, so the path is
    // reported and lastError stays empty.
    EXPECT_EQ(folder.read(aside), bad);
    EXPECT_EQ(history->setAsidePath(), folder.path(aside));
    EXPECT_TRUE(history->lastError().isEmpty());

    history->save(QUuid::createUuid(), exchange("Neu", now), {});
    EXPECT_EQ(ChatsFile::decode(folder.read(chatsFile)), history->chats());
    EXPECT_EQ(folder.read(aside), bad);
}

TEST_F(ChatHistoryTest, WhenTheFileCannotBeSetAsideItIsNeverOverwritten) {
    const QByteArray bad = fixture("chats-missing-contextIDs.json");
    folder.write(chatsFile, bad);
    // Occupies the name the history would use for the copy, which works because the clock stands
    // still. With no way to set the file aside, saving must leave chats.json as it is and report
    // an error.
    folder.write(QStringLiteral("chats.unlesbar-%1.json").arg(now.toSecsSinceEpoch()), "earlier copy");

    const auto history = openHistory();
    history->save(QUuid::createUuid(), exchange("Neu", now), {});

    EXPECT_EQ(history->chats().size(), 1) << "kept in memory";
    EXPECT_EQ(folder.read(chatsFile), bad);
    EXPECT_TRUE(history->lastError().contains("chats.json"));
}

TEST_F(ChatHistoryTest, APipeInPlaceOfTheFileIsNotWaitedForAndNeverReplaced) {
    // Opening a pipe for reading normally blocks until a writer appears, so a history that simply
    // opened the path would hang this test.
    const Fifo pipe(folder.path(chatsFile));

    const auto history = openHistory();
    history->save(QUuid::createUuid(), exchange("Neu", now), {});

    EXPECT_EQ(history->chats().size(), 1) << "kept in memory";
    // The pipe is not treated as an unreadable file: nothing is set aside, and no regular file
    // takes its place when the chat is saved.
    EXPECT_EQ(history->setAsidePath(), QString());
    EXPECT_TRUE(history->lastError().contains("chats.json")) << history->lastError().toStdString();
    EXPECT_FALSE(QFileInfo(folder.path(chatsFile)).isFile());
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral("chats.unlesbar-*")}).isEmpty());
}

TEST_F(ChatHistoryTest, AFullDiskKeepsTheOldFileAndSaysSavingFailed) {
    const auto history = openHistory();
    history->save(QUuid::createUuid(), exchange("Erster Chat", now), {});
    const QByteArray before = folder.read(chatsFile);

    {
        // Ten bytes more than the present file are far too few for a chat with 2000 characters of
        // text, so the write fails partway. The block keeps the limit to this one save.
        const FileSizeLimit fullDisk(before.size() + 10);
        history->save(QUuid::createUuid(), exchange(QString(2000, u'x'), now), {});
    }

    EXPECT_EQ(history->chats().size(), 2) << "kept in memory";
    // The old content must survive byte for byte, which rules out truncating chats.json before the
    // new data is completely written.
    EXPECT_EQ(folder.read(chatsFile), before);
    EXPECT_TRUE(history->lastError().startsWith(QStringLiteral("Speichern fehlgeschlagen"))) << history->lastError().toStdString();
}
