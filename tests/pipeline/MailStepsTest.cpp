/*
 * Runs the mail steps in whole turns against a test maildir holding one mail from Mika Berg, with
 * the model's replies queued beforehand. Inbox questions, replies and new mails are told apart by
 * the chip on the last message, and the tests also check which of them reach the archive. The
 * final test calls the choice of a mail's source text directly, without a turn.
 */
#include "TurnFixture.h"

#include "pipeline/MailSteps.h"
#include "platform/store/UserDefaults.h"
#include "support/TestMaildir.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The two chips show which step answered, so several tests below check the chip instead of the
// full text.
const QStringList inboxChip{u"Mail: Posteingang"_s};
const QStringList draftChip{u"Erstellt: Mail-Entwurf"_s};

// The structured reply for a draft, with subject and a single paragraph. The greeting is not part
// of it: "Hallo Tom," in the finished mail is added by the step.
QJsonObject mailRecord(const QString& subject, const QString& paragraph) {
    return QJsonObject{{u"betreff"_s, subject}, {u"absaetze"_s, QJsonArray{paragraph}}};
}

class MailStepsTest : public TurnFixture {
protected:
    void SetUp() override {
        // A fixed date keeps the expected listing stable: 3 November 2026 is a Tuesday, shown as
        // "Di., 3. Nov., 14:05".
        inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Umzug"_s,
                                       QDateTime(QDate(2026, 11, 3), QTime(14, 5)), u"Hilfst du am Samstag?"_s));
    }
    // Queues the same record twice, so a second structured request for the draft gets the same
    // mail as the first.
    void queueDraft(const QString& subject, const QString& paragraph) {
        model->queueStructured(mailRecord(subject, paragraph));
        model->queueStructured(mailRecord(subject, paragraph));
    }

    TestMaildir inbox;
};

TEST_F(MailStepsTest, AnInboxQuestionEndsTheTurnWithItsChipAndNoArchive) {
    model->queueReply(u"Mika fragt nach Hilfe beim Umzug."_s);
    const QStringList shown = workingTextsDuring(u"Was hat Mika geschrieben?"_s);
    // value(0) yields an empty string for an empty list, so a missing status line fails the
    // comparison instead of crashing.
    EXPECT_EQ(shown.value(0), u"Schaue in deine Mails …"_s);
    EXPECT_EQ(last().text, u"**Mails von Mika** (1):\n• **Mika Berg** – Umzug · Di., 3. Nov., 14:05\n\n"
                           "**Letzte Mail** (Umzug):\nMika fragt nach Hilfe beim Umzug."_s);
    EXPECT_EQ(last().tools, inboxChip);
    EXPECT_FALSE(last().working);
    EXPECT_TRUE(archived().isEmpty());
    EXPECT_TRUE(memoryUpdates.isEmpty());
    // The list of mails is built from the maildir; only the summary of the latest one takes a
    // model call.
    EXPECT_EQ(model->calls().size(), 1);
}

TEST_F(MailStepsTest, EveryInboxAnswerKeepsTheInboxChipAndAReplyTheDraftChip) {
    // No reply is queued for this or the next question: finding nothing and failing to open the
    // maildir are both answered without the model.
    send(u"Zeig mir Mails über die Steuer"_s);
    EXPECT_EQ(last().text, u"Dazu finde ich keine Mails im Posteingang."_s);
    EXPECT_EQ(last().tools, inboxChip);

    UserDefaults::open()->setValue(u"maildir"_s, u"/nonexistent/Maildir"_s);
    send(u"Hab ich neue Mails?"_s);
    EXPECT_TRUE(last().text.startsWith(u"Ich komme nicht an deine Mails."_s));
    EXPECT_EQ(last().tools, inboxChip);
    // The path must be restored before the reply below, which has to find Mika's mail to answer
    // it.
    UserDefaults::open()->setValue(u"maildir"_s, inbox.path());

    queueDraft(u"Samstag"_s, u"Ich helfe gern."_s);
    send(u"Antworte Mika: ja, ich helfe"_s);
    EXPECT_TRUE(last().text.startsWith(u"Antwort auf **Umzug** von Mika Berg:\n\n**Betreff:** Samstag"_s));
    EXPECT_EQ(last().tools, draftChip);
    // A reply to a received mail stays out of the archive although it carries the draft chip,
    // unlike the new mail in the next test.
    EXPECT_TRUE(archived().isEmpty());
}

TEST_F(MailStepsTest, AWrittenMailIsArchivedWithItsChip) {
    queueDraft(u"Später da"_s, u"Ich komme heute etwas später."_s);
    const QStringList shown = workingTextsDuring(u"Schreib eine Mail an Tom: ich komme heute etwas später"_s);
    EXPECT_EQ(shown.value(0), u"Schreibe die Mail …"_s);
    EXPECT_TRUE(last().text.startsWith(u"**Betreff:** Später da\n\nHallo Tom,\n\nIch komme heute etwas später."_s));
    EXPECT_EQ(last().tools, draftChip);
    EXPECT_EQ(archived(), QStringList{u"Nutzer: Schreib eine Mail an Tom: ich komme heute etwas später\nKI: "_s +
                                      last().text});
    EXPECT_TRUE(memoryUpdates.isEmpty());
}

// A failed draft still ends the turn properly: the reason is shown, no chip claims that a draft
// exists, and the attempt is archived.
TEST_F(MailStepsTest, AMailThatCannotBeWrittenSaysWhyAndIsArchivedToo) {
    model->queueError(GenerationError::Kind::guardrailViolation);
    send(u"Schreib eine Mail an Tom: ich komme heute etwas später"_s);
    EXPECT_EQ(last().text,
              u"Die Mail ließ sich leider nicht schreiben (Die Sicherheitsregeln des Modells haben die Anfrage abgelehnt)."_s);
    EXPECT_TRUE(last().tools.isEmpty());
    EXPECT_FALSE(last().working);
    EXPECT_EQ(archived().size(), 1);
}

// Alone, this message would be an inbox question. The waiting request goes first, so the text
// becomes the content of Tom's mail and the inbox stays shut.
TEST_F(MailStepsTest, AWaitingMailTakesAnInboxQuestionAsItsContent) {
    chat.setPendingCreate(u"Schreib eine Mail an Tom"_s);
    queueDraft(u"Post"_s, u"Zeig mir deine Mails."_s);
    send(u"Zeig mir meine Mails von heute"_s);
    EXPECT_EQ(last().tools, draftChip);
    EXPECT_TRUE(model->calls().value(0).prompt.startsWith(u"Auftrag: Schreib eine Mail an Tom\n"_s));
}

// The inbox is read only for a clause that asks for it; a refusal, a question about what the
// assistant did, advice or someone else's reading leaves it shut and the model answers.
TEST_F(MailStepsTest, OnlyAClauseThatAsksOpensTheInbox) {
    for (const QString& text : {u"Don't read my emails, just tell me a joke."_s, u"Lies meine Mails bitte nicht."_s,
                                u"Did you read my emails?"_s, u"Mein Chef liest meine Mails. Ist das erlaubt?"_s,
                                u"How do I read my emails faster?"_s, u"Kan du överhuvudtaget läsa mejl?"_s}) {
        // Each message needs its own reply, since the model is expected to answer all of these.
        model->queueReply(u"MODELREPLY"_s);
        send(text);
        EXPECT_NE(last().tools, inboxChip) << text.toStdString();
        // Mika is the only sender in the inbox, so the name in an answer would show that the mails
        // were read even without the chip.
        EXPECT_FALSE(last().text.contains(u"Mika"_s)) << text.toStdString();
    }
    // A sentence before or after the request does not close the inbox, as the remark about the
    // boss and the closing "Danke!" show.
    for (const QString& text : {u"Mein Chef fragt nach dem Umzug. Habe ich neue Mails?"_s,
                                u"Kannst du meine Mails zusammenfassen? Danke!"_s, u"Läs mina nya mejl"_s}) {
        model->queueReply(u"Mika fragt nach Hilfe."_s);
        send(text);
        EXPECT_EQ(last().tools, inboxChip) << text.toStdString();
    }
}

// An attachment wins even when the text points to the previous answer. That answer counts only
// when the text refers to it, so "bis morgen" yields no source although "Vorher" is there.
TEST(MailStepsSource, AttachmentFirstThenThePreviousAnswerWhenReferredTo) {
    const struct {
        QString text;
        QString attachmentText;
        std::optional<QString> previousAnswer;
        std::optional<QString> expected;
    } cases[] = {
        {u"Schick die Antwort als Mail an Tom"_s, u"Anhang"_s, u"Vorher"_s, u"Anhang"_s},
        {u"Schick die Antwort als Mail an Tom"_s, QString(), u"Vorher"_s, u"Vorher"_s},
        {u"Schick die Antwort als Mail an Tom"_s, QString(), std::nullopt, std::nullopt},
        {u"Schreib eine Mail an Tom: bis morgen"_s, QString(), u"Vorher"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const ChainInput input{.text = c.text, .attachmentText = c.attachmentText, .previousAnswer = c.previousAnswer};
        EXPECT_EQ(MailSteps::writingSource(input), c.expected) << c.text.toStdString();
    }
}

}
