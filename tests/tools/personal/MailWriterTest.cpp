/*
 * Tests the way from a request to a finished mail: recognising the request, separating content,
 * recipient and tone, and then drafting, revising and assembling the text. The helpers are checked
 * with plain strings first. The fixture tests then run the whole writer against a scripted model,
 * whose answers must be queued before the call in the order in which the passes use them: first
 * the draft, then the revision. The recorded calls show what each pass was asked.
 */
#include "tools/personal/MailWriter.h"

#include "platform/lm/ScriptedModel.h"

#include "support/MappedCases.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(MailWriterRequests, RecognisesRequestsToWriteAMail) {
    // Two fillers make 360 characters, more than the 200 looked at from either end. A request
    // between two such blocks is therefore out of reach of both windows, while the same request at
    // the very end falls into the last one.
    const QString filler(180, u'x');
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u"Schreib Tom eine Mail, dass ich später komme"_s, true},
        {u"Send it as an email"_s, true},
        {u"Skriv ett mejl till Anna"_s, true},
        {u"Zeig mir meine Mails"_s, false},
        {u"send it as email"_s, false},
        {u"Schreib bitte, wenn du magst, und zwar ganz ausführlich und lang, eine Mail"_s, false},
        // A line break inside a sentence is a space; one after a sentence ends it.
        {u"Schreib\neine Mail"_s, true},
        {u"Schreib Tom.\nMails lese ich später"_s, false},
        // Only the first and last 200 characters are looked at.
        {filler + filler + u" schreib eine Mail "_s + filler + filler, false},
        {filler + filler + u" schreib eine Mail"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailWriter::isMailRequest(c.text), c.expected) << c.text.toStdString();
}

// The words of a request are not enough: inside quotation marks, as something another person said,
// or as a habit in the first person they must not start a mail. The near misses keep the rule from
// going too far, since a quotation after the colon is content and the request still counts.
TEST(MailWriterRequests, AQuotedOrNarratedMailRequestAsksForNoMail) {
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u"My mom keeps saying \"Write an email to Alice\" – how do I deal with that?"_s, false},
        {u"Meine Chefin sagt, schreib eine Mail an Bob. Was meint sie?"_s, false},
        {u"Ich schreibe Bob jeden Tag eine Mail, aber er antwortet nie"_s, false},
        {u"Hon sa att jag ska skriva ett mejl till Anna. Vad menar hon?"_s, false},
        {u"Ist „Schreib mir eine Mail“ höflich genug?"_s, false},
        // Near misses: the same requests, asked.
        {u"Write an email to Alice"_s, true},
        {u"Schreib eine Mail an Bob, dass ich später komme"_s, true},
        {u"Skriv ett mejl till Anna om mötet"_s, true},
        {u"Schreib eine Mail an Anna: „Ich komme später“"_s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailWriter::isMailRequest(c.text), c.expected) << c.text.toStdString();
}

// "Email" can be verb or noun, so the words around it decide. "Mail an Bob:" counts because a
// recipient and a colon with text follow; "Mail an Bob ist raus" lacks the colon, and "Mail von
// Bob:" names a sender instead of a recipient.
TEST(MailWriterRequests, TheVerbEmailAsksForAMail) {
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {u"Please email Bob that the report is late"_s, true},
        {u"Email Alice about the meeting"_s, true},
        {u"Mejla Anna att jag kommer senare"_s, true},
        // Near misses: the noun, an address and a mail received.
        {u"Email address of Bob?"_s, false},
        {u"Email from Anna: are you coming?"_s, false},
        {u"E-Mail von Bob ist angekommen"_s, false},
        {u"My email is full"_s, false},
        // "Mail an NAME:" and what to write.
        {u"Mail an Bob: Bericht kommt Montag"_s, true},
        {u"Email to Alice: the meeting moves to 3"_s, true},
        {u"Mejl till Anna: jag blir sen"_s, true},
        {u"Mail an Bob ist raus"_s, false},
        {u"Mail von Bob: Bericht kommt Montag"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailWriter::isMailRequest(c.text), c.expected) << c.text.toStdString();
}

// A long text whose last sentence or line asks for a mail about it: the text is the content.
TEST(MailWriterRequests, ALongTextEndingInAMailRequestAsksForAMail) {
    // This text has no mail request of its own, so the result depends on the ending alone. The
    // endings follow either a space or a blank line, because the request may be the last sentence
    // of a paragraph as well as a line by itself.
    const QString party =
        u"Am Samstag treffen wir uns um 14 Uhr am Bahnhof, dann fahren wir gemeinsam zum See. Bitte bring die Decken "
        "und den Grill mit, Anna kümmert sich um den Salat und Bob um die Getränke. Falls es regnet, weichen wir auf "
        "die Hütte von Alice aus, der Schlüssel liegt wie immer unter dem Blumentopf neben der Tür. Zurück sind wir "
        "gegen 20 Uhr, wer früher gehen muss, nimmt den Bus um 18:10."_s;
    const struct {
        QString ending;
        bool expected;
    } cases[] = {
        {u" Schreib Alice eine Mail mit diesen Infos."_s, true},
        {u"\n\nSchreib Alice eine Mail mit diesen Infos"_s, true},
        {u"\n\nSchick das per Mail an Bob"_s, true},
        {u"\n\nEmail this to Bob"_s, true},
        {u"\n\nMejla det här till Bob"_s, true},
        // Near misses: someone else writes it, a mail is named.
        {u" Meine Schwester schreibt Alice eine Mail mit diesen Infos."_s, false},
        {u"\n\nDas stand in der Mail von Bob."_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailWriter::isMailRequest(party + c.ending), c.expected) << c.ending.toStdString();
}

TEST(MailWriterRequests, ContentAndRecipient) {
    // Text after the colon is the content, but "kurz" alone there is not taken as such and the
    // whole message is returned. The result is thus never empty in these cases.
    expectMapped<QString>(MailWriter::content, {
        {"Schreib eine Mail an Tom: ich komme später", u"ich komme später"_s},
        {"Schreib eine Mail an Tom: kurz", u"Schreib eine Mail an Tom: kurz"_s},
        {"Schreib Tom eine Mail", u"Schreib Tom eine Mail"_s},
    });
    // Only a written address counts as a recipient here. A bare name gives nothing, though the
    // writer can still use it for the greeting.
    expectMapped<QString>(MailWriter::recipient, {
        {"Mail an tom.b+info@example.co.uk: hallo", u"tom.b+info@example.co.uk"_s},
        {"Mail an Tom", std::nullopt},
    });
}

TEST(MailWriterPoints, SplitsToneWishesFromThePoints) {
    using Split = std::pair<QString, QStringList>;
    // The first part of the result is what the mail should say, the second lists the wishes about
    // its tone. "Absage and a little small talk, brief" shows that several wishes can be cut off
    // in turn. "Smalltalk" alone is a wish and also stays as the point, so that the points do not
    // end up empty.
    const struct {
        QString points;
        Split expected;
    } cases[] = {
        {u"ich komme später, und etwas Smalltalk"_s, {u"ich komme später"_s, {u"etwas Smalltalk"_s}}},
        {u"Termin verschoben, bitte locker formuliert"_s, {u"Termin verschoben"_s, {u"bitte locker formuliert"_s}}},
        {u"Absage and a little small talk, brief"_s, {u"Absage"_s, {u"a little small talk"_s, u"brief"_s}}},
        // "kurz" alone is no wish, nor a tone word with nothing before it.
        {u"kurz"_s, {u"kurz"_s, {}}},
        {u"locker"_s, {u"locker"_s, {}}},
        {u"Smalltalk"_s, {u"Smalltalk"_s, {u"Smalltalk"_s}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailWriter::splitStyle(c.points), c.expected) << c.points.toStdString();
}

TEST(MailWriterPoints, ShortStatementsBecomeBullets) {
    // Commas and "und dass" separate the statements, and "dass es mir gut geht" is turned into the
    // main clause "Mir geht es gut". Text with a line break of its own, a single statement, or
    // very short parts as in "ja, ok" come back unchanged.
    expectMapped<QString>(MailWriter::bullets, {
        {"Termin verschoben, neuer Termin Montag und dass es mir gut geht",
         u"- Termin verschoben\n- neuer Termin Montag\n- Mir geht es gut"_s},
        {"Schreib Tom eine Mail, dass ich später komme", u"- Schreib Tom eine Mail\n- dass ich später komme"_s},
        {"ich komme später", u"ich komme später"_s},
        {"eins, zwei\ndrei", u"eins, zwei\ndrei"_s},
        {"ja, ok", u"ja, ok"_s},
    });
    // 300 + 2 + 298 gives exactly 600 characters with one comma to split at. Text of this length
    // is still returned whole, so a long passage is not cut into bullets.
    const QString long600 = QString(300, u'a') + u", "_s + QString(298, u'b');
    EXPECT_EQ(MailWriter::bullets(long600), long600);
}

TEST(MailWriterRevision, LostContentIsJudgedByWordPairsPerSentence) {
    // Changing 8 to 9 touches two of the seven neighbouring word pairs in the first sentence,
    // which is tolerated, as is spreading the sentences over two paragraphs. Leaving out the
    // sentence about the key is a loss even though the other one is kept word for word. An empty
    // draft has nothing to lose.
    const QStringList draft{u"Ich komme am Montag um 8 Uhr später. Bring bitte den Schlüssel mit."_s};
    EXPECT_FALSE(MailWriter::losesContent(draft, {u"Ich komme am Montag um 9 Uhr später."_s,
                                                  u"Bring bitte den Schlüssel mit, danke."_s}));
    EXPECT_TRUE(MailWriter::losesContent(draft, {u"Ich komme am Montag um 8 Uhr später."_s}));
    EXPECT_FALSE(MailWriter::losesContent({}, {u"Neu."_s}));
}

TEST(MailWriterRevision, DropsSentencesAboutSmallTalk) {
    EXPECT_EQ(MailWriter::dropStyleSentences(u"Ich hoffe, es geht dir gut. Smalltalk ist wichtig. Bis bald."_s),
              u"Ich hoffe, es geht dir gut. Bis bald."_s);
    // With no sentence to drop, the double space survives: the text must not be normalised as a
    // side effect.
    EXPECT_EQ(MailWriter::dropStyleSentences(u"Erster Satz.  Zweiter Satz."_s), u"Erster Satz.  Zweiter Satz."_s);
}

TEST(MailWriterLink, EncodesEveryReservedCharacterOfSubjectAndBody) {
    // Line breaks become %0D%0A, the form mailto links require, and the plus sign is encoded too,
    // since some mail programs would read a bare one as a space.
    EXPECT_EQ(MailWriter::mailtoLink(u"tom@example.org"_s, u"Kaffee & Kuchen?"_s, u"Hallo Tom,\n\n50% (bar) #1=ok+"_s),
              u"mailto:tom@example.org?subject=Kaffee%20%26%20Kuchen%3F"
              "&body=Hallo%20Tom%2C%0D%0A%0D%0A50%25%20%28bar%29%20%231%3Dok%2B"_s);
    // Without a recipient the link starts with "mailto:?" and an empty body still leaves its key.
    // Non-ASCII letters are encoded byte by byte as UTF-8, so "Ä" gives two escapes.
    EXPECT_EQ(MailWriter::mailtoLink(QString(), u"Ä"_s, QString()), u"mailto:?subject=%C3%84&body="_s);
}

// Builds a structured model answer. The two keys must match those the writer reads, for the
// drafting pass and the revision alike.
QJsonObject record(const QString& subject, const QStringList& paragraphs) {
    return QJsonObject{{u"betreff"_s, subject}, {u"absaetze"_s, QJsonArray::fromStringList(paragraphs)}};
}

// Runs the complete writer without a real model. GoogleTest creates a new fixture object for each
// test, so the interface language is set and a scripted model installed before each body starts.
// The optional arguments of write() cover the mail's language, which is independent of the
// interface language, and a source text.
class MailWriting : public ::testing::Test {
protected:
    QString write(const QString& prompt, Lang lang = Lang::de, std::optional<QString> source = std::nullopt) {
        return TestTasks::wait(MailWriter::write(prompt, source, QString(), lang));
    }

    UiLanguage german{Lang::de};
    std::shared_ptr<ScriptedModel> model = ScriptedModel::install();
};

TEST_F(MailWriting, WritesTheDraftWithGreetingClosingAndLink) {
    model->queueStructured(record(u"Später da"_s, {u"Ich komme etwas später. Smalltalk mag ich."_s}));
    // The revision differs from the draft in subject and paragraphs to show what is taken from
    // where: the subject stays "Später da", the text comes from the revision, and its paragraph
    // about small talk is removed before the mail is put together.
    model->queueStructured(record(u"Anders"_s, {u"Ich komme leider etwas später."_s, u"Smalltalk mag ich."_s}));

    const QString mail = write(u"Schreib eine Mail an Tom (tom@example.org): ich komme später, und etwas Smalltalk"_s);
    const QString body = u"Hallo Tom,\n\nIch komme leider etwas später.\n\nLiebe Grüße\n[Name]"_s;
    EXPECT_EQ(mail, u"**Betreff:** Später da\n\n"_s + body + u"\n\n[In Mail öffnen]("_s +
                        MailWriter::mailtoLink(u"tom@example.org"_s, u"Später da"_s, body) + u")"_s);

    // Stops here unless both passes ran, because the lines below index into the recorded calls.
    ASSERT_EQ(model->calls().size(), 2);
    const ScriptedCall first = model->calls().at(0);
    EXPECT_EQ(first.prompt, u"Auftrag: Schreib eine Mail an Tom (tom@example.org)\nDas soll in der Mail stehen (jeder "
                            "Stichpunkt muss vorkommen):\nich komme später\n\nTon der Mail (nicht als Satz schreiben): "
                            "etwas Smalltalk. Beginne mit einem allgemeinen, freundlichen Satz wie \"Ich hoffe, bei "
                            "dir ist alles gut.\""_s);
    EXPECT_TRUE(first.includeSchemaInPrompt);
    EXPECT_TRUE(first.instructions.contains(u"auf Deutsch, so wie ein Mensch"_s));
    EXPECT_TRUE(first.instructions.contains(u" Sprich den Empfänger mit du an. "_s));
    // The revision receives the draft with its small talk sentence still in it, so that sentence
    // is filtered from the result and not from the input.
    EXPECT_EQ(model->calls().at(1).prompt, u"Entwurf:\nIch komme etwas später. Smalltalk mag ich."_s);
    EXPECT_TRUE(model->calls().at(1).instructions.endsWith(u" Nichts hinzufügen."_s));
}

TEST_F(MailWriting, KeepsTheDraftWhenTheRevisionFailsOrLosesContent) {
    model->queueStructured(record(u"Montag"_s, {u"Der Termin ist am Montag um acht."_s}));
    // "Bis bald." shares nothing with the draft, so the revision is discarded and the user still
    // gets the appointment.
    model->queueStructured(record(u"Montag"_s, {u"Bis bald."_s}));
    EXPECT_TRUE(write(u"Schreib eine Mail: Termin Montag um acht"_s).contains(u"\n\nDer Termin ist am Montag um acht.\n\n"_s));

    model->queueStructured(record(u"Montag"_s, {u"Der Termin ist am Montag um acht."_s}));
    // An error in the second pass must not reach the caller, as a usable draft already exists. The
    // outcome is the same as for lost content.
    model->queueError(GenerationError::Kind::decodingFailure);
    EXPECT_TRUE(write(u"Schreib eine Mail: Termin Montag um acht"_s).contains(u"\n\nDer Termin ist am Montag um acht.\n\n"_s));
}

// "Die Versicherung" is no person's name, so greeting, closing and the form of address given to
// the model all have to be formal together.
TEST_F(MailWriting, FormalGermanOnlyWithoutAName) {
    model->queueStructured(record(u"Vertrag"_s, {u"Ich kündige den Vertrag."_s}));
    model->queueStructured(record(u"Vertrag"_s, {u"Ich kündige den Vertrag."_s}));
    const QString mail = write(u"Schreib eine Mail an die Versicherung: ich kündige den Vertrag"_s);
    EXPECT_TRUE(mail.contains(u"\n\nSehr geehrte Damen und Herren,\n\n"_s)) << mail.toStdString();
    EXPECT_TRUE(mail.contains(u"\nMit freundlichen Grüßen\n[Name]"_s));
    EXPECT_TRUE(model->calls().at(0).instructions.contains(u"Sprich den Empfänger höflich mit Sie an."_s));
}

TEST_F(MailWriting, GreetsInTheMailsLanguageAndLabelsInTheInterfaces) {
    // Three languages meet here: labels follow the English interface, greeting and closing the
    // Swedish mail, and the instructions to the model stay German and only name the target
    // language.
    const UiLanguage english(Lang::en);
    model->queueStructured(record(u"Hej"_s, {u"Vi ses på fredag."_s}));
    model->queueStructured(record(u"Hej"_s, {u"Vi ses på fredag."_s}));
    const QString mail = write(u"Skriv ett mejl: vi ses på fredag klockan sju"_s, Lang::sv);
    EXPECT_TRUE(mail.startsWith(u"**Subject:** Hej\n\nHej!\n\nVi ses på fredag.\n\nHälsningar\n[Namn]\n\n[Open in Mail](mailto:?"_s))
        << mail.toStdString();
    EXPECT_TRUE(model->calls().at(0).instructions.contains(u"auf Schwedisch"_s));
}

TEST_F(MailWriting, AFailedFirstPassFails) {
    model->queueError(GenerationError::Kind::guardrailViolation);
    EXPECT_THROW(write(u"Schreib eine Mail: Termin Montag um acht"_s), GenerationError);
    // One recorded call proves that no revision was tried; without a draft there is nothing to
    // fall back on, so the error is passed on.
    EXPECT_EQ(model->calls().size(), 1);
}

}
