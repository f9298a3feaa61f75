/*
 * Runs Maildir against a temporary mailbox of three mails and checks filtering, order, limit, read
 * state and the choice of folder. The fixture fills the mailbox before each test, and fetch()
 * waits for the asynchronous result, which subjects() reduces to a list that is easy to compare.
 */
#include "platform/mail/Maildir.h"
#include "support/TestMaildir.h"
#include "support/TestTasks.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A fixed moment, so that day boundaries in the filters don't depend on when the tests run.
const QDateTime noon(QDate(2026, 11, 4), QTime(12, 0));

QStringList subjects(const MailboxResult& result) {
    QStringList list;
    for (const MailMessage& mail : result.mails)
        list.append(mail.subject);
    return list;
}

class MaildirTest : public ::testing::Test {
protected:
    // The mails are added out of order: Umzug is from noon the day before, Kino from noon and
    // Steuer from 11:00. Newest first therefore means Kino, Steuer, Umzug. Only Kino is left
    // unread.
    void SetUp() override {
        inbox.add(TestMaildir::message(u"Mika Berg <mika@example.org>"_s, u"Umzug"_s, noon.addDays(-1), u"Kartons"_s),
                  TestMaildir::State::read);
        inbox.add(TestMaildir::message(u"Tom <tom@example.org>"_s, u"Kino mit Mika?"_s, noon, u"Heute Abend"_s));
        inbox.add(TestMaildir::message(u"Amt <post@amt.example>"_s, u"Steuer"_s, noon.addSecs(-3600)),
                  TestMaildir::State::read);
    }

    MailboxResult fetch(const MailFilter& filter, int limit = 10, bool withContent = false) {
        const std::optional<MailboxResult> result = TestTasks::wait(Maildir(inbox.path()).fetch(filter, limit, withContent));
        // ASSERT_TRUE can't be used in a function that returns a value, so a missing result is
        // recorded as a failure and an empty one is handed on.
        EXPECT_TRUE(result);
        return result.value_or(MailboxResult{});
    }

    TestMaildir inbox;
};

TEST_F(MaildirTest, FiltersAsDataAndListsNewestFirst) {
    struct Case {
        MailFilter filter;
        QStringList expected;
    };
    // Text matches ignore case. The term mika finds Kino by its subject and Umzug by its sender.
    // The last date range runs from midnight to midnight on the day before, so only Umzug falls
    // into it.
    const Case cases[] = {
        {MailFilter{}, {u"Kino mit Mika?"_s, u"Steuer"_s, u"Umzug"_s}},
        {MailFilter{.senderContains = u"MIKA"_s}, {u"Umzug"_s}},
        {MailFilter{.subjectOrSenderContains = u"mika"_s}, {u"Kino mit Mika?"_s, u"Umzug"_s}},
        {MailFilter{.unreadOnly = true}, {u"Kino mit Mika?"_s}},
        {MailFilter{.receivedFrom = noon.date().startOfDay()}, {u"Kino mit Mika?"_s, u"Steuer"_s}},
        {MailFilter{.receivedFrom = noon.addDays(-1).date().startOfDay(), .receivedBefore = noon.date().startOfDay()},
         {u"Umzug"_s}},
        // Quotes and backslashes are plain characters of the name, nothing more.
        {MailFilter{.senderContains = u"\" or \"\\"_s}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(subjects(fetch(c.filter)), c.expected);
}

TEST_F(MaildirTest, CountsEveryMatchButHandsOutOnlyTheLimit) {
    const MailboxResult result = fetch(MailFilter{}, 2);
    // total counts the matches before the limit of 2 cuts the list.
    EXPECT_EQ(result.total, 3);
    EXPECT_EQ(subjects(result), (QStringList{u"Kino mit Mika?"_s, u"Steuer"_s}));
}

TEST_F(MaildirTest, ReadsTheSeenFlagAndBodiesOnlyWhenAsked) {
    const MailboxResult bare = fetch(MailFilter{.senderContains = u"Tom"_s});
    EXPECT_EQ(bare.mails.value(0).content, QString());
    EXPECT_FALSE(bare.mails.value(0).read);
    const MailboxResult full = fetch(MailFilter{.senderContains = u"Mika Berg"_s}, 10, true);
    EXPECT_EQ(full.mails.value(0).content, u"Kartons"_s);
    EXPECT_TRUE(full.mails.value(0).read);
}

// Only an S among the flags after ":2," counts, at whatever place; the one in "123.S.host" is part
// of the name.
TEST(Maildir, SeenFlagTable) {
    EXPECT_TRUE(Maildir::isSeen(u"123.host:2,S"_s));
    EXPECT_TRUE(Maildir::isSeen(u"123.host:2,FRS"_s));
    EXPECT_FALSE(Maildir::isSeen(u"123.host:2,FR"_s));
    EXPECT_FALSE(Maildir::isSeen(u"123.S.host"_s));
}

TEST(Maildir, AFolderWithoutCurAndNewIsNoMailbox) {
    // A missing mailbox gives no result at all, which callers can tell from a mailbox without
    // matches.
    EXPECT_FALSE(TestTasks::wait(Maildir(u"/nonexistent/Maildir"_s).fetch(MailFilter{}, 10, false)));
}

TEST(Maildir, DefaultsToMaildirInHomeAndFollowsTheSetting) {
    // This check has to come before the TestMaildir is created, because from then on
    // configuredFolder() returns the path of that mailbox.
    EXPECT_EQ(Maildir::configuredFolder(), QDir::home().filePath(u"Maildir"_s));
    const TestMaildir inbox;
    EXPECT_EQ(Maildir::configuredFolder(), inbox.path());
}

}
