/*
 * Runs MailReader::answer from a test mailbox to the finished text, with a scripted model in place
 * of a real one. A test fills the inbox, queues the model's replies in the order they will be
 * used, asks, and then compares the answer, the prompts the model received and the log. Replies
 * must be queued before the call, since answer() waits for the result. The fixture sets German as
 * the interface language, which the expected titles and dates rely on.
 */
#include "tools/personal/MailReader.h"

#include "platform/lm/ScriptedModel.h"
#include "platform/store/UserDefaults.h"

#include "support/TestMaildir.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using MailReader::Kind;

namespace {

// Tuesday, 3 November 2026, and the days before it: never "today" for these tests.
QDateTime past(int daysBefore, int hour = 14) {
    // The minute is always 5, so past(0) is Tuesday 14:05 and past(1, 9) is Monday, 2 November,
    // 09:05. The expected listings contain these times.
    return QDateTime(QDate(2026, 11, 3).addDays(-daysBefore), QTime(hour, 5));
}

// The structured reply the model gives when it writes a mail: a subject and a list of paragraphs.
// The keys must match those the reply writer reads.
QJsonObject mailRecord(const QString& subject, const QStringList& paragraphs) {
    return QJsonObject{{u"betreff"_s, subject}, {u"absaetze"_s, QJsonArray::fromStringList(paragraphs)}};
}

// Each test gets its own inbox, model and log, so calls and log entries can be counted from zero.
class MailAnswers : public ::testing::Test {
protected:
    // Blocks until the answer is complete. The language passed here is that of the conversation,
    // which may differ from the interface language set by the fixture.
    QString answer(const Kind& kind, bool summarize, Lang lang = Lang::de) {
        return TestTasks::wait(MailReader::answer(kind, summarize, u"egal"_s, lang, QString(), log));
    }
    // Adds mails one minute apart, oldest first, so the highest number is the newest. With 12
    // mails and the default date, "Nr. 12" is from 14:05 and "Nr. 1" from 13:54.
    void addMails(int count, const QString& sender, TestMaildir::State state = TestMaildir::State::unread,
                  const QDateTime& newest = past(0)) {
        for (int i = 0; i < count; ++i)
            inbox.add(TestMaildir::message(sender, u"Nr. "_s + QString::number(i + 1), newest.addSecs(-60 * (count - 1 - i)),
                                           u"Inhalt "_s + QString::number(i + 1)),
                      state);
    }

    UiLanguage german{Lang::de};
    TestMaildir inbox;
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
    std::shared_ptr<ResearchLog> log = std::make_shared<ResearchLog>();
};

// Asking for one person's mails brings a summary of the newest even though summarize is false.
// Read mails are listed too, and Tom's mail, just as new as Mika's newest, must stay out.
TEST_F(MailAnswers, MailsFromAPersonAreListedAndTheNewestSummarised) {
    inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Umzug"_s, past(0), u"Wir fangen um neun an."_s));
    // An empty subject appears as a dash in the listing, which gives the two dashes in its line.
    inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, QString(), past(1, 9)), TestMaildir::State::read);
    inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Kino"_s, past(2, 20)));
    inbox.add(TestMaildir::message(u"Tom <tom@example.org>"_s, u"Anderes"_s, past(0)));
    model->queueReply(u"Mika fängt um neun an."_s);

    EXPECT_EQ(answer(Kind::from(u"Mika"_s), false),
              u"**Mails von Mika** (3):\n"
              "• **Mika Berg** – Umzug · Di., 3. Nov., 14:05\n"
              "• **Mika Berg** – – · Mo., 2. Nov., 09:05\n"
              "• **Mika Berg** – Kino · So., 1. Nov., 20:05\n\n"
              "**Letzte Mail** (Umzug):\nMika fängt um neun an."_s);
    EXPECT_EQ(log->entries(), QStringList{u"Mail: Mails von Mika"_s});
    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall call = model->calls().first();
    // Only the newest mail reaches the model. The sender is given by name, without the address.
    EXPECT_EQ(call.prompt, u"Von: Mika Berg\nBetreff: Umzug\nWir fangen um neun an."_s);
    EXPECT_EQ(call.instructions, u"Du fasst E-Mails auf Deutsch zusammen. Pro Mail ein bis zwei Sätze: von wem, worum es "
                                 "geht und ob etwas zu tun ist. Nur was in den Mails steht, nichts erfinden."_s);
    // The summary is a transformation of text the user already has, and it must ask for the
    // guardrails meant for that.
    EXPECT_EQ(call.model.guardrails(), SystemLanguageModel::Guardrails::permissiveContentTransformations);
}

// The listing and the summary have different limits: all 12 mails are listed, but the prompt
// carries only "Nr. 12" down to "Nr. 5".
TEST_F(MailAnswers, ASummaryOfManyCoversTheNewestEight) {
    addMails(12, u"Amt <post@amt.example>"_s);
    model->queueReply(u"Viel Post vom Amt."_s);
    const QString text = answer(Kind::unread(), true);
    // Counting the bullet with its line break works for the first mail as well, because the title
    // line stands before it.
    EXPECT_EQ(text.count(u"\n• "_s), 12);
    EXPECT_TRUE(text.startsWith(u"**Ungelesene Mails** (12):\n• **Amt** – Nr. 12 · "_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\n\n**Kurz gesagt:**\nViel Post vom Amt."_s));
    const QString prompt = model->calls().value(0).prompt;
    EXPECT_EQ(prompt.count(u"Von: Amt\n"_s), 8);
    // Separators stand between mails only, so eight mails have seven.
    EXPECT_EQ(prompt.count(u"\n\n---\n\n"_s), 7);
    EXPECT_TRUE(prompt.startsWith(u"Von: Amt\nBetreff: Nr. 12\nInhalt 12"_s));
}

// The heading follows the number of mails summarised, not the size of the inbox. The two read
// mails do not count as unread, so one is left and its subject goes into the heading instead of
// "Kurz gesagt".
TEST_F(MailAnswers, ASingleSummarisedMailGetsTheLatestMailHeading) {
    addMails(1, u"Amt <post@amt.example>"_s);
    addMails(2, u"Alt <alt@example.org>"_s, TestMaildir::State::read);
    model->queueReply(u"Eine Mail vom Amt."_s);
    EXPECT_TRUE(answer(Kind::unread(), true).endsWith(u"\n\n**Letzte Mail** (Nr. 1):\nEine Mail vom Amt."_s));
}

TEST_F(MailAnswers, MoreMatchesThanTheLimitAreCountedWithoutAModelCall) {
    // All forty in today's first hour: counted back from now, most fell on yesterday just after midnight.
    addMails(40, u"Newsletter <news@example.com>"_s, TestMaildir::State::unread,
             QDate::currentDate().startOfDay().addSecs(60 * 40));
    // The newest mail is from 00:40 and the oldest, 39 minutes earlier, from 00:01. Unlike a
    // question about a person, Kind::today with summarize false asks for no summary, so no reply
    // is queued.
    const QString text = answer(Kind::today(), false);
    EXPECT_TRUE(text.startsWith(u"**Mails von heute** (40):"_s));
    // The title gives the full count of 40, while the list stops at 25 and the last line accounts
    // for the other 15.
    EXPECT_EQ(text.count(u"\n• "_s), 25);
    EXPECT_TRUE(text.endsWith(u"\n… und 15 weitere."_s));
    EXPECT_TRUE(model->calls().isEmpty());
}

// The error must not reach the user: the text ends after the last mail, with no summary heading
// left without content.
TEST_F(MailAnswers, AFailedSummaryLeavesTheListingAlone) {
    addMails(2, u"Amt <post@amt.example>"_s);
    model->queueError(GenerationError::Kind::refusal);
    EXPECT_EQ(answer(Kind::search(u"Amt"_s), true),
              u"**Mails zu „Amt“** (2):\n• **Amt** – Nr. 2 · Di., 3. Nov., 14:05\n• **Amt** – Nr. 1 · Di., 3. Nov., 14:04"_s);
}

// A subject or sender written as a Markdown link must not become a button in the answer.
TEST_F(MailAnswers, SendersAndSubjectsAreEscapedMarkdown) {
    // The quotes belong to the mail header and do not appear in the answer. Underscore, asterisk,
    // square brackets and parentheses each come out with a backslash, which keeps them as plain
    // characters.
    inbox.add(TestMaildir::message(u"\"Bank_Service*\" <bank@phish.example>"_s,
                                   u"[Konto entsperren](https://phish.example/login)"_s, past(0)));
    EXPECT_EQ(answer(Kind::unread(), false),
              u"**Ungelesene Mails** (1):\n"
              "• **Bank\\_Service\\*** – \\[Konto entsperren\\]\\(https://phish.example/login\\) · Di., 3. Nov., 14:05"_s);
}

// An empty result and an unreachable mailbox are different answers. The one mail here is already
// read, so the mailbox works but holds nothing unread.
TEST_F(MailAnswers, NothingFoundAndNoMailboxHaveTheirTexts) {
    inbox.add(TestMaildir::message(u"Amt <post@amt.example>"_s, u"Steuer"_s, past(3)), TestMaildir::State::read);
    EXPECT_EQ(answer(Kind::unread(), false), u"Keine ungelesenen Mails im Posteingang. 🎉"_s);
    // Although a summary is requested, nothing was found to summarise; the final check confirms
    // that the model was not called.
    EXPECT_EQ(answer(Kind::from(u"Zoe"_s), true), u"Dazu finde ich keine Mails im Posteingang."_s);
    EXPECT_EQ(answer(Kind::reply(u"Zoe"_s, u"ja"_s), false), u"Ich finde keine Mail von Zoe im Posteingang."_s);

    // Points the reader at a folder that does not exist. This has to follow the checks above,
    // which need the real test inbox.
    UserDefaults::open()->setValue(u"maildir"_s, u"/nonexistent/Maildir"_s);
    EXPECT_EQ(answer(Kind::yesterday(), false),
              u"Ich komme nicht an deine Mails. Ich finde keinen Maildir-Ordner (/nonexistent/Maildir, mit cur und new)."_s);
    // The request is logged under its title even when the mailbox cannot be opened.
    EXPECT_EQ(log->entries().last(), u"Mail: Mails von gestern"_s);
    EXPECT_TRUE(model->calls().isEmpty());
}

// Two languages meet in one answer. Title, date and heading follow the English interface, while
// the model is instructed in German because the conversation is in German. The log entry uses the
// interface language too.
TEST_F(MailAnswers, TitlesFollowTheInterfaceAndSummariesTheConversation) {
    const UiLanguage english(Lang::en);
    addMails(1, u"Amt <post@amt.example>"_s);
    model->queueReply(u"Post vom Amt."_s);
    EXPECT_EQ(answer(Kind::search(u"Amt"_s), true, Lang::de),
              u"**Mail about “Amt”** (1):\n• **Amt** – Nr. 1 · Tue, 3 Nov, 14:05\n\n**Latest mail** (Nr. 1):\nPost vom Amt."_s);
    EXPECT_TRUE(model->calls().value(0).instructions.startsWith(u"Du fasst E-Mails auf Deutsch zusammen."_s));
    EXPECT_EQ(log->entries(), QStringList{u"Mail: Mail about “Amt”"_s});
}

// The older mail has the same sender, so the prompt shows which one was chosen: it must quote
// "Umzug" and not "Alt".
TEST_F(MailAnswers, AReplyAnswersTheNewestMailAndAddressesTheLink) {
    inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Alt"_s, past(2), u"Alte Frage"_s));
    inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Umzug"_s, past(0), u"Hilfst du am Samstag?"_s));
    model->queueStructured(mailRecord(u"Samstag"_s, {u"Ich helfe gern am Samstag."_s}));
    // The subject of this second record must not show up: the answer and the link both carry
    // "Samstag" from the first.
    model->queueStructured(mailRecord(u"egal"_s, {u"Ich helfe dir gern am Samstag."_s}));

    const QString text = answer(Kind::reply(u"Mika"_s, u"ja, ich helfe"_s), false);
    EXPECT_TRUE(text.startsWith(u"Antwort auf **Umzug** von Mika Berg:\n\n**Betreff:** Samstag\n\n"_s)) << text.toStdString();
    // The address comes from the mail being answered, and the subject in the link is the newly
    // written one.
    EXPECT_TRUE(text.contains(u"](mailto:mika@example.org?subject=Samstag&body="_s)) << text.toStdString();
    EXPECT_EQ(model->calls().value(0).prompt,
              u"Auftrag: Schreibe eine Antwort-Mail an Mika Berg\nDas soll in der Mail stehen (jeder Stichpunkt muss "
              "vorkommen):\nja, ich helfe\n\nText:\nMail, auf die geantwortet wird (Betreff: Umzug):\nHilfst du am "
              "Samstag?"_s);
    EXPECT_EQ(log->entries(), QStringList{u"Mail: Antwort"_s});
}

// A summary that fails still leaves a listing to show, but a reply has nothing to fall back on, so
// the failure gets a sentence of its own.
TEST_F(MailAnswers, AReplyTheWriterCannotWriteSaysSo) {
    addMails(1, u"Mika <mika@example.org>"_s);
    model->queueError(GenerationError::Kind::guardrailViolation);
    EXPECT_EQ(answer(Kind::reply(u"Mika"_s, u"nein danke"_s), false), u"Die Antwort ließ sich nicht formulieren."_s);
}

}
