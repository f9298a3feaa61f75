/*
 * Checks three separate steps between a typed message and a mailbox: recognising the request in
 * German, English or Swedish text, turning its kind into a query, and splitting a sender field
 * into name and address. The kind and summarize flag that the first step yields are the input of
 * the second, which also takes the current time. The steps are tested apart with fixed values, so
 * no mailbox is needed.
 */
#include "tools/personal/MailReader.h"

#include "support/MappedCases.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using MailReader::Kind;
using MailReader::Request;

namespace {

}

namespace MailReader {
// GoogleTest finds this overload through the argument's namespace, so it must stay in MailReader;
// in the unnamed namespace a failed comparison would not use it.
void PrintTo(const Request& request, std::ostream* out) {
    *out << int(request.kind.which) << " \"" << request.kind.text.toStdString() << "\" \"" << request.kind.body.toStdString()
         << "\" summarize=" << request.summarize;
}
}

namespace {

TEST(MailRequest, RecognisesInboxQuestions) {
    expectMapped<Request>(MailReader::request, {
        // No mail word needed for who-wrote questions and replies.
        {"Was hat Mika geschrieben?", Request{Kind::from(u"Mika"_s), false}},
        {"What did Tom write to me?", Request{Kind::from(u"Tom"_s), false}},
        {"Vad skrev Lisa?", Request{Kind::from(u"Lisa"_s), false}},
        {"Antworte Mika: passt", Request{Kind::reply(u"Mika"_s, u"passt"_s), false}},
        {"Reply to the email from Anna: thanks, see you", Request{Kind::reply(u"Anna"_s, u"thanks, see you"_s), false}},
        // Only the rest of the first line is the reply.
        {"Antworte auf die letzte Mail von Jo Berg: ja gern\nund noch etwas", Request{Kind::reply(u"Jo Berg"_s, u"ja gern"_s), false}},
        {"Zeig mir Mails von Jürgen Müller", Request{Kind::from(u"Jürgen Müller"_s), false}},
        {"Was steht in den Mails von Mika?", Request{Kind::from(u"Mika"_s), true}},
        // "gestern" is a time word, not a sender; "vorgestern" is not one of them.
        {"Zeig mir Mails von gestern", Request{Kind::yesterday(), false}},
        {"Mails von vorgestern", Request{Kind::from(u"vorgestern"_s), false}},
        {"Mails zum Umzug?", Request{Kind::search(u"Umzug"_s), false}},
        {"Mails über die Steuer", Request{Kind::search(u"Steuer"_s), false}},
        {"Was steht in den Mails von heute?", Request{Kind::today(), true}},
        {"Welche Mails kamen vorgestern?", Request{Kind::yesterday(), false}},
        {"Sind Mails erneut gekommen?", Request{Kind::unread(), false}},
        {"Do I have new emails?", Request{Kind::unread(), false}},
        {"Fasse meine Mails zusammen", Request{Kind::unread(), true}},
        {"Hast du Mails?", std::nullopt},
        {"Schreib eine Mail an Mika", std::nullopt},
        {"Wie wird das Wetter?", std::nullopt},
    });
}

// The time is passed in, so the day bounds are fixed. With 4 November at 10:30, "today" has only a
// lower bound, while "yesterday" runs from the start of the 3rd up to the start of the 4th and so
// leaves out today's mail.
TEST(MailRequest, AsksTheMailboxPerKind) {
    const QDateTime now(QDate(2026, 11, 4), QTime(10, 30));
    const QDateTime today = QDate(2026, 11, 4).startOfDay();
    const QDateTime yesterday = QDate(2026, 11, 3).startOfDay();
    struct Case {
        Kind kind;
        bool summarize;
        MailReader::Query expected;
    };
    // The closing flag of the query is not simply a copy of summarize: it is true for a sender and
    // for a reply even when summarize is false. For a search it follows summarize, which is why
    // "Steuer" appears twice.
    const Case cases[] = {
        {Kind::from(u"Mika"_s), false, {MailFilter{.senderContains = u"Mika"_s}, 10, true}},
        {Kind::search(u"Steuer"_s), false, {MailFilter{.subjectOrSenderContains = u"Steuer"_s}, 10, false}},
        {Kind::search(u"Steuer"_s), true, {MailFilter{.subjectOrSenderContains = u"Steuer"_s}, 10, true}},
        {Kind::reply(u"Mika"_s, u"ja"_s), false, {MailFilter{.senderContains = u"Mika"_s}, 5, true}},
        {Kind::unread(), false, {MailFilter{.unreadOnly = true}, 15, false}},
        {Kind::today(), true, {MailFilter{.receivedFrom = today}, 25, true}},
        {Kind::yesterday(), false, {MailFilter{.receivedFrom = yesterday, .receivedBefore = today}, 25, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailReader::query(c.kind, c.summarize, now), c.expected);
}

TEST(MailRequest, SenderNameAndAddress) {
    struct Case {
        QString sender;
        QString name;
        std::optional<QString> address;
    };
    // Quotes around a name are removed but the comma inside them stays. With nothing before the
    // angle brackets the whole field serves as the name, and without brackets there is no address.
    const Case cases[] = {
        {u"Mika Berg <mika@example.org>"_s, u"Mika Berg"_s, u"mika@example.org"_s},
        {u"\"Berg, Mika\" <mika@example.org>"_s, u"Berg, Mika"_s, u"mika@example.org"_s},
        {u"<mika@example.org>"_s, u"<mika@example.org>"_s, u"mika@example.org"_s},
        {u"Postmaster"_s, u"Postmaster"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const MailMessage mail{.sender = c.sender};
        EXPECT_EQ(MailReader::senderName(mail), c.name);
        EXPECT_EQ(MailReader::senderAddress(mail), c.address);
    }
}

}
