/*
 * Checks how MimeReader turns raw mail bytes into a MailMessage and how its htmlText() reduces
 * HTML to plain text. Stored mails run through one parameterised test that compares the decoded
 * fields; the remaining tests cover the body switch, the length limit, empty input and awkward
 * markup given inline.
 */
#include "platform/mail/MimeReader.h"
#include "support/TestMaildir.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct FixtureCase {
    const char* file;
    QString sender;
    QString subject;
    QString content;
    // Seconds since the epoch name the same instant in any time zone, so the comparison doesn't
    // depend on the zone of the machine.
    qint64 epochSeconds;
};

class MimeReaderFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(MimeReaderFixtures, DecodesSenderSubjectDateAndBody) {
    const FixtureCase& expected = GetParam();
    // The flag asks for the body and 1600 is its length limit. The expected texts are far shorter,
    // so cutting plays no part here.
    const std::optional<MailMessage> mail =
        MimeReader::read(TestMaildir::fixture(QString::fromLatin1(expected.file)), true, 1600);
    // The lines below dereference the optional, so the test has to stop here if nothing was read.
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->sender, expected.sender);
    EXPECT_EQ(mail->subject, expected.subject);
    EXPECT_EQ(mail->content, expected.content);
    EXPECT_EQ(mail->date.toSecsSinceEpoch(), expected.epochSeconds);
}

INSTANTIATE_TEST_SUITE_P(
    OwnFixtures, MimeReaderFixtures,
    ::testing::Values(
        // The plain part of an alternative wins over its HTML.
        FixtureCase{"alternative.eml", u"Mika Berg <mika.berg@example.org>"_s, u"Umzug am Samstag"_s,
                    u"Hallo Jo,\nwir fangen um neun an. Bring bitte Kartons mit."_s, 1793711100},
        FixtureCase{"quoted-printable.eml", u"Jürgen Müller <juergen.mueller@example.de>"_s,
                    u"Rückfrage zur Steuer"_s,
                    u"Sehr geehrte Frau Sander, \nbitte schicken Sie mir die Unterlagen für die Steuererklärung bis "
                    "Freitag. Grüße aus Köln"_s,
                    1793608200},
        FixtureCase{"base64-subject.eml", u"\"Berg, Mika\" <mika.berg@example.org>"_s, u"Grüße aus Malmö ☀"_s,
                    u"Hej Jo! Vi ses på fredag."_s, 1793552400},
        FixtureCase{"html-only.eml", u"Newsletter <news@example.com>"_s, u"Angebote der Woche"_s,
                    u"Käse & Brot\nnur heute!\n❤ <3"_s, 1793426400}));

TEST(MimeReader, LeavesTheBodyOutUnlessAskedAndCutsItToTheLimit) {
    const QByteArray raw = TestMaildir::fixture(u"alternative.eml"_s);
    EXPECT_EQ(MimeReader::read(raw, false, 1600)->content, QString());
    // The first five characters of "Hallo Jo," are left.
    EXPECT_EQ(MimeReader::read(raw, true, 5)->content, u"Hallo"_s);
}

TEST(MimeReader, RejectsBytesThatAreNoMessage) {
    EXPECT_FALSE(MimeReader::read(QByteArray(), true, 1600));
}

TEST(MimeReader, HtmlTextDropsHiddenPartsAndKeepsLineBreaks) {
    // The style element goes together with its content, the end of a div becomes a line break, and
    // named and hexadecimal entities are decoded. No line break is left at the end.
    EXPECT_EQ(MimeReader::htmlText(u"<style>x{}</style><div>Eins</div><div>Zwei&nbsp;&amp;&#x20AC;</div>"_s),
              u"Eins\nZwei &€"_s);
    // An escaped entity stays escaped text, it is not decoded twice.
    EXPECT_EQ(MimeReader::htmlText(u"&amp;lt;b&amp;gt;"_s), u"&lt;b&gt;"_s);
}

TEST(MimeReader, HtmlTextDropsCommentsScriptsAndTagsInAnyCase) {
    // The title vanishes with its head, and the "<b>" inside the script string must not surface as
    // text. Opening and closing tags pair up even if their case differs, as in SCRIPT and script.
    EXPECT_EQ(MimeReader::htmlText(u"<HEAD><title>T</title></HEAD><!-- <p>alt</p> -->"
                                   u"<SCRIPT>var a = '<b>';</script><p>Eins<br/>Zwei</p><STYLE>p{}</style>Drei"_s),
              u"Eins\nZwei\nDrei"_s);
}

// Took minutes with lazy patterns: every unclosed "<!--" searched to the end of the mail.
TEST(MimeReader, UnclosedCommentsOfAHostileMailStayTextAndEndTheWork) {
    // 6000 openings make 24000 characters without a single closing mark, enough for repeated
    // searches to the end to show in the running time.
    const QString junk = u"<!--"_s.repeated(6000);
    EXPECT_EQ(MimeReader::htmlText(u"<p>Termin morgen</p>"_s + junk), u"Termin morgen\n"_s + junk);
    // A style element that is never closed loses only its tag. What follows stays, so the result
    // equals the one above.
    EXPECT_EQ(MimeReader::htmlText(u"<p>Termin morgen</p><style>"_s + junk), u"Termin morgen\n"_s + junk);
}

}
