#include "MemoryTesting.h"
#include "engine/ChatMessage.h"
#include "memory/ChatHistory.h"
#include "memory/ContextStore.h"

#include <QDirIterator>
#include <QFile>

using namespace MemoryTesting;

namespace {
// What the user deletes, written so that no other text of the store contains it.
const QString catNote = QStringLiteral("Die Katze des Nutzers heißt Wolkenpfote");
const QString tripNote = QStringLiteral("Flug nach Quitaluna am 3. Mai");
const QString question = QStringLiteral("Meine Katze heißt Wolkenpfote, was frisst sie gern?");

class DeletedIsGone : public MemoryTest {
protected:
    // A store as after a second start: "context.backup.json" holds the file read then.
    void startAgain() {
        store.reset();
        store = openStore();
        history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    }

    // Every file under the folder whose bytes hold the text, as `grep -rl` finds them.
    QStringList filesHolding(const QString& text) const {
        QStringList found;
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
                found.append(QFileInfo(path).fileName());
        }
        found.sort();
        return found;
    }

    QUuid saveChat(const QString& userText, const QString& answer, const QSet<QUuid>& windows) {
        const QUuid id = QUuid::createUuid();
        ChatMessage asked(true, userText);
        ChatMessage answered(false, answer);
        history->save(id, {asked, answered}, windows);
        store->archive(ContextStore::exchange(userText, answer));
        return id;
    }

    std::unique_ptr<ContextStore> store = openStore();
    std::unique_ptr<ChatHistory> history;
};
}

TEST_F(DeletedIsGone, EveryDeleteReachesTheBackupCopyAtOnce) {
    const ContextWindow core = *store->coreWindow();
    const ContextWindow travel = addWindow(*store, "Reise", 1000);
    ASSERT_TRUE(addNote(*store, catNote, core));
    ASSERT_TRUE(addNote(*store, tripNote, travel));
    store->archive("Nutzer: Wohin fliege ich?\nKI: Nach Zentrifal.");
    store->archive("Nutzer: Was kostet Brotlaib?\nKI: Drei Euro.");
    // A renamed window is written with the whole file, which takes in the journal of what was added.
    store->rename(travel, "Reise im Mai");
    startAgain();
    ASSERT_EQ(filesHolding(catNote), QStringList({"context.backup.json", "context.json"}));

    const struct {
        const char* what;
        QString text;
        std::function<void()> remove;
    } deletes[] = {
        {"a note", catNote, [&] { store->remove(store->notes(core).first()); }},
        {"a window", tripNote, [&] { store->deleteWindow(travel); }},
        {"an archive entry", "Zentrifal", [&] {
             for (const MemoryEntry& entry : store->entries())
                 if (entry.text.contains("Zentrifal"))
                     store->remove(entry);
         }},
        {"the archive", "Brotlaib", [&] { store->clearChats(); }},
    };
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.what);
        d.remove();
        EXPECT_EQ(filesHolding(d.text), QStringList());
    }
    EXPECT_EQ(store->windows().size(), 1) << "the core window stays";
}

TEST_F(DeletedIsGone, ADeletedChatTakesItsExchangesOutOfTheArchiveAndTheMemoryTool) {
    history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    const QUuid deleted = saveChat(question, "Fisch und Huhn.", {});
    saveChat("Wie wird das Wetter?", "Sonnig.", {});
    ASSERT_TRUE(store->search("Wolkenpfote", Zeitraum::alle).contains("Wolkenpfote"));

    history->deleteChat(deleted);

    EXPECT_FALSE(store->search("Wolkenpfote", Zeitraum::alle).contains("Wolkenpfote"));
    EXPECT_TRUE(store->search("", Zeitraum::alle).contains("Sonnig.")) << "another chat's exchange stays";
    EXPECT_EQ(filesHolding("Wolkenpfote"), QStringList());
}

TEST_F(DeletedIsGone, DeletingAllChatsRemovesTheUnreadableCopiesSetAside) {
    folder.write("context.json", QByteArray("{\"windows\": [], \"entries\": [{\"text\": \"") + catNote.toUtf8() + "\"}");
    folder.write("chats.json", QByteArray("[{\"title\": \"") + tripNote.toUtf8() + "\"");
    startAgain();
    ASSERT_EQ(store->setAsideCopies().size(), 1);
    ASSERT_EQ(history->setAsideCopies().size(), 1);
    const QString name = store->folder() + "/notes.json";
    folder.write("notes.json", catNote.toUtf8());

    history->deleteAll();

    EXPECT_TRUE(store->setAsideCopies().isEmpty());
    EXPECT_TRUE(history->setAsideCopies().isEmpty());
    EXPECT_EQ(filesHolding(tripNote), QStringList());
    EXPECT_EQ(filesHolding(catNote), QStringList({"notes.json"})) << "a file the app did not set aside stays";
    EXPECT_TRUE(QFile::exists(name));
}

// A turn may archive its answer after another question than the one typed: a follow-up made
// whole, the content of a mail the app asked for. Those exchanges go with the chat too; the
// same answer in another chat, at another time, stays.
TEST_F(DeletedIsGone, ADeletedChatTakesTheExchangesItsTurnsRewroteToo) {
    history = std::make_unique<ChatHistory>(folder.path(), *store, clock());
    struct Case {
        QString typed;
        QString archivedAs;
        QString answer;
    };
    const Case cases[] = {
        {"Dass ich Wolkenpfote später abhole.", "Schreib eine Mail an Bob: Dass ich Wolkenpfote später abhole.",
         "Entwurf: Hallo Bob, ich hole Wolkenpfote später ab."},
        {"Und am Wochenende?", "Wie wird das Wetter in Quitaluna am Wochenende?", "Am Wochenende regnet es in Quitaluna."},
        {"And in Swedish?", "Translate 'Wolkenpfote is hungry' into Swedish.", "Wolkenpfote är hungrig."},
    };
    QList<ChatMessage> messages;
    QDateTime at = now;
    for (const Case& c : cases) {
        ChatMessage asked(true, c.typed);
        asked.date = at;
        ChatMessage answered(false, c.answer);
        answered.date = at.addSecs(2);
        messages << asked << answered;
        now = at.addSecs(40);
        store->archive(ContextStore::exchange(c.archivedAs, c.answer));
        at = at.addSecs(60);
    }
    const QUuid deleted = QUuid::createUuid();
    history->save(deleted, messages, {});
    now = at.addDays(1);
    store->archive(ContextStore::exchange("Wie wird das Wetter am Wochenende?", cases[1].answer));

    history->deleteChat(deleted);

    EXPECT_EQ(filesHolding("Wolkenpfote"), QStringList());
    EXPECT_FALSE(store->search("Quitaluna", Zeitraum::alle).contains("Schreib eine Mail"));
    EXPECT_EQ(strings(store->entries(), &MemoryEntry::text),
              QStringList{ContextStore::exchange("Wie wird das Wetter am Wochenende?", cases[1].answer)})
        << "the same answer archived a day later, in another chat, stays";
}
