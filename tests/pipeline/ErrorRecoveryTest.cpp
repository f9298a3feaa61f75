/*
 * Drives turns whose model call fails and checks what the chat does next. Errors and replies are
 * queued in the order the turn will ask for them, so a script spells out the expected calls: the
 * failed attempt, a summary if the chat is condensed, then the retry. A refusal moves on to the
 * permissive model, an overflow makes room with a summary or with passages of the files, and a
 * second failure ends the turn with an error. Tests that look into the retry read it as the last
 * recorded call.
 */
#include "TurnFixture.h"

#include "engine/ModelErrors.h"
using namespace Qt::Literals::StringLiterals;

namespace {

const QString capitalQuestion = u"Was ist die Hauptstadt von Deutschland?"_s;

class ErrorRecoveryTest : public TurnFixture {
protected:
    // Runs one turn that succeeds. Route and reply are scripted before send(), because the turn
    // needs both while it runs.
    void askOnce(const QString& text, const QString& reply) {
        routeAs(Art::antwort);
        model->queueReply(reply);
        send(text);
    }
};

}

TEST_F(ErrorRecoveryTest, ARefusalIsAskedAgainOnThePermissiveModelWithTheConversationKept) {
    // Gives the chat a history, so that the retry can be seen to keep it.
    askOnce(u"Wie heißt du?"_s, u"Velmora."_s);
    routeAs(Art::antwort);
    // The first attempt takes this error, the retry takes the reply after it.
    model->queueError(GenerationError::Kind::guardrailViolation);
    model->queueReply(u"Berlin."_s);

    const QStringList statuses = workingTextsDuring(capitalQuestion);

    EXPECT_EQ(statuses, QStringList{u"Einen Moment …"_s});
    const ScriptedCall retry = model->calls().last();
    EXPECT_EQ(retry.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
    EXPECT_EQ(retry.prompt, capitalQuestion);
    QStringList prompts;
    for (const TranscriptEntry& entry : retry.transcript.entries) {
        if (entry.kind == TranscriptEntry::Kind::prompt)
            prompts.append(entry.text);
    }
    // The question appears once: the refused attempt must not leave a second copy in the
    // transcript that the retry continues.
    EXPECT_EQ(prompts, (QStringList{u"Wie heißt du?"_s, capitalQuestion}));
    EXPECT_EQ(last().text, u"Berlin."_s);
    EXPECT_EQ(last().tools, QStringList{u"Filter-Fehlalarm, weiter mit lockererem Filter"_s});

    // The switch outlasts the turn: a later question is answered by the permissive model too.
    askOnce(u"Und von Frankreich?"_s, u"Paris."_s);
    EXPECT_EQ(model->calls().last().model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
}

TEST_F(ErrorRecoveryTest, ThereIsNoSecondRetry) {
    struct Case {
        const char* name;
        GenerationError::Kind first;
        GenerationError::Kind second;
        QString partial;  // what the retry had shown when it failed
    };
    const Case cases[] = {
        {"refused twice", GenerationError::Kind::guardrailViolation, GenerationError::Kind::guardrailViolation, QString()},
        {"refused, then too long", GenerationError::Kind::guardrailViolation,
         GenerationError::Kind::exceededContextWindowSize, QString()},
        {"a retry that fails after some text", GenerationError::Kind::exceededContextWindowSize,
         GenerationError::Kind::decodingFailure, u"Berlin ist"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        routeAs(Art::antwort);
        model->queueError(c.first);
        // An overflow is followed by a request for a summary before the retry. Without this reply
        // the summary would take the second error, and the retry would not fail as the case wants.
        if (c.first == GenerationError::Kind::exceededContextWindowSize)
            model->queueReply(u"Zusammenfassung."_s);
        model->queueError(c.second, c.partial);

        send(capitalQuestion);

        EXPECT_EQ(chat.error(), ModelErrors::description(GenerationError(c.second, u"scripted"_s)));
        // If the retry had shown no text, the question stays the last message. Otherwise the
        // partial text stays as the answer, without tool chips.
        EXPECT_EQ(last().isUser(), c.partial.isEmpty());
        if (!c.partial.isEmpty()) {
            EXPECT_EQ(last().text, c.partial);
            EXPECT_TRUE(last().tools.isEmpty());
        }
        EXPECT_TRUE(archived().isEmpty());
        EXPECT_TRUE(memoryUpdates.isEmpty());
        // Busy goes on once and off once, so both attempts belong to one turn.
        EXPECT_EQ(busyChanges, (QList<bool>{true, false}));
        // The whole script is used up, so the retry did take place and took the second error.
        EXPECT_EQ(model->pendingCount(), 0);
    }
}

TEST_F(ErrorRecoveryTest, AnOverflowingChatIsCondensedIntoItsSummaryFirst) {
    askOnce(u"Wie heißt du?"_s, u"Velmora."_s);
    routeAs(Art::antwort);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);
    // Taken by the summary request, which comes between the failed attempt and the retry.
    model->queueReply(u"Der Nutzer fragte nach dem Namen."_s);
    model->queueReply(u"Berlin."_s);

    const QStringList statuses = workingTextsDuring(capitalQuestion);

    EXPECT_EQ(statuses, QStringList{u"Gespräch wird verdichtet …"_s});
    EXPECT_EQ(chat.conversationSummary(), u"Der Nutzer fragte nach dem Namen."_s);
    const ScriptedCall retry = model->calls().last();
    EXPECT_TRUE(retry.instructions.contains(u"Bisheriger Gesprächsverlauf (Zusammenfassung): Der Nutzer fragte nach dem Namen. "_s));
    EXPECT_EQ(retry.prompt, capitalQuestion);
    EXPECT_EQ(retry.transcript.entries.size(), 2);  // a fresh session: its instructions and the prompt
    EXPECT_EQ(last().text, u"Berlin."_s);
}

TEST_F(ErrorRecoveryTest, AnOverflowingFileAnswerIsAskedAgainWithOnlyTheFilesPassages) {
    // The line has 26 characters, so the whole file has 26 * 400 = 10400.
    const QString full = QString(u"Das Angebot gilt bis Mai.\n"_s).repeated(400);
    // Set up like a file that was cut: text holds the first maxChars characters, fullText all of
    // them.
    const ChatAttachment offer{.name = u"angebot.txt"_s, .text = full.left(ChatAttachment::maxChars), .truncated = true,
                               .fullText = full};
    const ChatAttachment note{.name = u"notiz.txt"_s, .text = u"Rückruf am Montag."_s};
    const QString text = u"How long is the offer valid?"_s;
    routeAs(Art::antwort);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);
    model->queueReply(u"Until May."_s);

    const QStringList statuses = workingTextsDuring(text, {offer, note});

    EXPECT_EQ(statuses, QStringList{u"Platz schaffen …"_s});
    const QList<ScriptedCall> calls = model->calls();
    const ScriptedCall retry = calls.last();
    EXPECT_TRUE(retry.prompt.startsWith(text + u"\n\nAngehängt:\n[angebot.txt]\nDas Angebot gilt bis Mai.\n"_s));
    // Less than half of the file's 10400 characters, so the file cannot have been sent whole. The
    // short note, in contrast, must still be there in full.
    EXPECT_LT(retry.prompt.size(), 4500);
    EXPECT_TRUE(retry.prompt.endsWith(u"\n\n[notiz.txt]\nRückruf am Montag."_s)) << retry.prompt.toStdString();
    // The call before the last is the one that overflowed. A higher session number shows that the
    // retry did not continue its session.
    EXPECT_GT(retry.session, calls.at(calls.size() - 2).session);
    EXPECT_EQ(last().tools, (QStringList{u"Datei: Antwort nur aus der angehängten Datei"_s,
                                         u"Verlauf verdichtet, um Platz zu schaffen"_s}));
}

// Too many attachments ended with the bare overflow sentence, and no hint what to do.
TEST_F(ErrorRecoveryTest, AFileAnswerThatStillOverflowsNamesTheAttachmentsThatTakeTheRoom) {
    // 26 characters 120 times make 3120, and the price list's 21 characters 49 times make 1029. Of
    // 4149 together these are 75.2 and 24.8 percent, which the message rounds to 75 and 25.
    const ChatAttachment offer{.name = u"angebot.txt"_s, .text = QString(u"Das Angebot gilt bis Mai.\n"_s).repeated(120)};
    const ChatAttachment prices{.name = u"preise.csv"_s, .text = QString(u"Tarif;Preis;Laufzeit\n"_s).repeated(49)};
    routeAs(Art::antwort);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);

    // Sent in the opposite order to the one in the message, which names the largest attachment
    // first.
    send(u"Wie lange gilt das Angebot?"_s, {prices, offer});

    EXPECT_EQ(chat.error(),
              u"Das Gespräch passt nicht mehr in das Kontextfenster des Modells. Den meisten Platz brauchen die "
              u"Anhänge angebot.txt (75\u00a0%) und preise.csv (25\u00a0%). Ohne einen davon passt es eher: Sende die "
              u"Frage noch einmal mit weniger Anhängen."_s);
    EXPECT_TRUE(last().isUser());
}
