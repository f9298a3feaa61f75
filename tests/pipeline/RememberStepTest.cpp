/*
 * Follows "Merk dir" messages from the wording to the stored note, the confirmation and the line
 * told to the chat's session. The model is asked for a rewritten note, for a window name if the
 * chat has no window to write to, and last by the session, in that order. The tests also cover a
 * pointer such as "das", which stands for the previous answer, and what remains when the session
 * or the file fails.
 */
#include "TurnFixture.h"
#include "platform/store/DataFolder.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// Together with the text below it frames the fact in the prompt to the chat's session. The tests
// build the expected prompt from the two, with the content in between.
const QString toldSession = u"Zur Information, ab jetzt gespeichert: "_s;
const QString onlyOk = u" Antworte nur mit OK."_s;

class RememberStepTest : public TurnFixture {
protected:
    QStringList notesIn(const QUuid& window) const {
        QStringList texts;
        for (const MemoryEntry& entry : store.entries()) {
            // Other kinds of entries and notes of other windows are skipped, so a comparison with
            // a list of one also proves that nothing else was noted there.
            if (entry.kind == MemoryEntry::Kind::note && entry.windowID == window)
                texts.append(entry.text);
        }
        return texts;
    }
};

}

TEST_F(RememberStepTest, ANoteInANewWindowJoinsTheChatIsToldToTheSessionAndArchived) {
    const QString message = u"Merk dir, dass mein Hund Bello heißt."_s;
    model->queueReply(u"Der Hund des Nutzers heißt Bello."_s);  // the note
    model->queueReply(u"Haustiere"_s);                          // the new window's name
    model->queueReply(u"OK"_s);                                 // the main session

    const QStringList shown = workingTextsDuring(message);

    const QString status = u"Gemerkt in »Haustiere«: Der Hund des Nutzers heißt Bello."_s;
    EXPECT_EQ(shown, QStringList{u"Merke mir das …"_s});
    EXPECT_EQ(last().text, status);
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_FALSE(last().working);
    // Ends the test here if no window was created, since the lines below dereference the ID.
    ASSERT_TRUE(chat.writeTargetID());
    EXPECT_EQ(chat.contextIDs(), QSet<QUuid>{*chat.writeTargetID()});
    EXPECT_EQ(notesIn(*chat.writeTargetID()), QStringList{u"Der Hund des Nutzers heißt Bello."_s});
    ASSERT_FALSE(model->calls().isEmpty());
    const ScriptedCall told = model->calls().last();
    // The session hears the user's own wording, "mein Hund Bello heißt", not the rewritten
    // sentence that was stored.
    EXPECT_EQ(told.prompt, toldSession + u"mein Hund Bello heißt"_s + onlyOk);
    // The chat's own session, which keeps the fact for the rest of the conversation.
    EXPECT_FALSE(told.toolNames.isEmpty());
    EXPECT_NE(chat.session(), nullptr);
    EXPECT_EQ(archived(), QStringList{u"Nutzer: "_s + message + u"\nKI: "_s + status});
    EXPECT_TRUE(memoryUpdates.isEmpty());
    // Busy once and free once: the extra requests for note, name and session do not make the state
    // flicker.
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
    EXPECT_EQ(model->pendingCount(), 0);
}

TEST_F(RememberStepTest, TheNoteGoesToTheChatsWindowOrTheCoreAndAPointerTakesThePreviousAnswer) {
    struct Case {
        const char* name;
        QString message;
        bool intoCore;
        QString stored;
    };
    // Stands as the last answer in the chat, so it is what "das" must resolve to.
    const QString previous = u"Der Bus fährt um 7:40 ab."_s;
    // The pointer counts only if nothing follows it but the wish for permanence. "Merk dir das
    // dauerhaft" stores the bus answer in the core, while "Merk dir: das Auto ist blau" keeps its
    // own content although it also starts with "das".
    const Case cases[] = {
        {"the chat's window", u"Merk dir, dass der Schlüssel im Flur liegt"_s, false, u"der Schlüssel im Flur liegt"_s},
        {"a pointer at the previous answer", u"Merk dir das"_s, false, previous},
        {"the core on request", u"Merk dir das dauerhaft"_s, true, previous},
        {"a content that only begins with a pointer", u"Merk dir: das Auto ist blau"_s, false,
         u"das Auto ist blau"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        const ContextWindow own = window(u"Alltag"_s, 500);
        const ContextWindow core = coreWithNotes({});
        chat.setContextIDs({own.id});
        chat.setWriteTargetID(own.id);
        chat.setMessages({question(u"Wann fährt der Bus?"_s), answer(previous)});
        // One reply fewer than in a new window: the target has a name already, so the queue holds
        // just the rewrite and the session's "OK".
        model->queueReply(u"KEINE"_s);  // no rewrite: the content is the note
        model->queueReply(u"OK"_s);

        send(c.message);

        const ContextWindow& target = c.intoCore ? core : own;
        EXPECT_EQ(notesIn(target.id), QStringList{c.stored});
        EXPECT_EQ(last().text, u"Gemerkt in »"_s + target.name + u"«: "_s + c.stored);
        // Writing into the core neither adds it to the chat's context nor makes it the new write
        // target.
        EXPECT_EQ(chat.contextIDs(), QSet<QUuid>{own.id});
        EXPECT_EQ(chat.writeTargetID(), own.id);
        EXPECT_EQ(prompts().last(), toldSession + c.stored + onlyOk);
        EXPECT_EQ(model->pendingCount(), 0);
        // Empties the core before the next round, so that a note from the "dauerhaft" case cannot
        // be found again.
        store.clearNotes(core);
    }
}

TEST_F(RememberStepTest, APointerWithoutAPreviousAnswerIsLeftToTheModel) {
    routeAs(Art::antwort);
    model->queueReply(u"Was soll ich mir merken?"_s);

    send(u"Merk dir das"_s);

    EXPECT_EQ(last().text, u"Was soll ich mir merken?"_s);
    // The message reaches the model word for word, without the frame used for telling the session
    // about a stored note.
    EXPECT_EQ(prompts().last(), u"Merk dir das"_s);
    EXPECT_EQ(model->pendingCount(), 0);
}

TEST_F(RememberStepTest, ASessionThatFailsChangesNothingAndTheTurnEnds) {
    const ContextWindow own = window(u"Alltag"_s, 500);
    chat.setWriteTargetID(own.id);
    model->queueReply(u"KEINE"_s);
    // Meant for the request that tells the session. By then the rewrite is done and the note is
    // stored, so the answer still confirms it and no error reaches the chat.
    model->queueError(GenerationError::Kind::guardrailViolation);

    send(u"Merk dir, dass der Schlüssel im Flur liegt"_s);

    EXPECT_EQ(last().text, u"Gemerkt in »Alltag«: der Schlüssel im Flur liegt"_s);
    EXPECT_EQ(chat.error(), std::nullopt);
    EXPECT_EQ(archived().size(), 1);
    EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
}

// The answer says the note was not saved, marks itself failed (the command line exits
// non-zero on it) and tells the session nothing was stored.
TEST_F(RememberStepTest, ANoteTheFileDidNotTakeEndsTheTurnWithTheFailedSave) {
    const ContextWindow own = window(u"Alltag"_s, 500);
    chat.setContextIDs({own.id});
    chat.setWriteTargetID(own.id);
    const QString file = DataFolder::filePath(u"context.json"_s);
    QFile::remove(file);
    // Puts a folder with content in the place of the file, so that writing "context.json" must
    // fail. The window has to be created before this, while saving still works.
    QDir().mkpath(file + u"/blocker"_s);
    model->queueReply(u"KEINE"_s);

    send(u"Merk dir, dass der Schlüssel im Flur liegt"_s);
    // Clears the blocked path before the checks, so that a failing check cannot leave it behind
    // for later tests.
    QDir(file).removeRecursively();

    EXPECT_EQ(last().text, u"Speichern fehlgeschlagen: „context.json“ ließ sich nicht schreiben."_s);
    EXPECT_TRUE(last().failed);
    EXPECT_FALSE(last().working);
    EXPECT_EQ(model->pendingCount(), 0);
    EXPECT_EQ(model->calls().size(), 1) << "only the rewrite; no session is told the note was stored";
}
