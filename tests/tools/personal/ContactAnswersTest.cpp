/*
 * Checks the text the contact tools give back, comparing whole Markdown answers with headings,
 * labels and links. The fixture hands ContactsTool a store that reads a folder of vCards; a test
 * may swap in its own cards before it asks, and the store is cleared again afterwards. Questions
 * run as tasks that are waited for, and those given the log leave a line with the name and a
 * count. The wording follows the UiLanguage object in scope, so it has to be set before the answer
 * is made.
 */
#include "tools/personal/ContactsTool.h"

#include "engine/ResearchLog.h"
#include "platform/contacts/VdirContactStore.h"
#include "platform/lm/ScriptedModel.h"

#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "support/TestTasks.h"
#include "support/UiLanguage.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using ContactsTool::Ask;

namespace {

// The N line puts the family name before the given name, and vCard lines end in CRLF. The extra
// text lands directly before END:VCARD, so each property in it must bring its own CRLF. Cards can
// be joined with + into one file.
QByteArray card(const QByteArray& family, const QByteArray& given, const QByteArray& extra = {}) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + family + ";" + given + ";;;\r\n" + extra + "END:VCARD\r\n";
}

// The contact tools read the given folder for the test's lifetime.
class ContactAnswers : public ::testing::Test {
protected:
    void SetUp() override { useFolder(TestEnvironment::fixturePath(u"contacts"_s)); }
    // ContactsTool keeps the store outside the fixture, so without this the next user of the tool
    // would inherit a store that points at this test's folder.
    void TearDown() override { ContactsTool::setStore(nullptr); }

    void useFolder(const QString& folder) { ContactsTool::setStore(std::make_unique<VdirContactStore>(folder)); }
    // The cards are written before the store is made, so the file is there whenever the store
    // reads it. This replaces the fixture cards that SetUp chose.
    void useCards(const QByteArray& cards) {
        scratch.write(u"cards.vcf"_s, cards);
        useFolder(scratch.path());
    }
    QString answer(Ask ask, const QString& name) { return TestTasks::wait(ContactsTool::answer(ask, name, log)); }

    ScratchFolder scratch;
    ResearchLog log;
};

}

TEST_F(ContactAnswers, PhoneCardsListThreeNumbersWithLabelsAndCallLinks) {
    UiLanguage german(Lang::de);
    // The number shown keeps its punctuation, with Markdown characters escaped, while the link is
    // reduced to digits and a leading plus: "+49 (170) 123-45" links to tel:+4917012345. The
    // button carries the given name alone, since the full name stands in the heading.
    EXPECT_EQ(answer(Ask::phone, u"Greta"_s),
              u"**Greta Berg**"
              "\n📞 +49 \\(170\\) 123-45 (Mobil) [Anrufen Greta](tel:+4917012345)"
              "\n📞 030 1234 5678 (Privat) [Anrufen Greta](tel:03012345678)"
              "\n📞 0170 123 45 67 (Hauptnummer) [Anrufen Greta](tel:01701234567)"
              "\n\n**Greta Lind**"
              "\n📞 +46-8-555-0101 (Arbeit) [Anrufen Greta](tel:+4685550101)"_s);
    // The count is of contacts, not of numbers: four numbers on two cards are logged as 2.
    EXPECT_EQ(log.entries(), QStringList{u"Kontakte: Greta (2)"_s});
}

TEST_F(ContactAnswers, EmailAndAddressSections) {
    UiLanguage english(Lang::en);
    // A label in brackets appears only where there is one to show; the second address has none and
    // gets no empty brackets.
    EXPECT_EQ(answer(Ask::email, u"Greta Berg"_s),
              u"**Greta Berg**\n✉️ greta.berg@example.org (work)\n✉️ greta@example.net"_s);
    EXPECT_EQ(answer(Ask::address, u"Björn"_s), u"**Björn Åström**\n🏠 Kungsvägen 12 övre, 753 20 Uppsala"_s);
    // The heading comes from the card, not from the question: asking for "Gretchen" leads to Greta
    // Berg.
    EXPECT_EQ(answer(Ask::address, u"Gretchen"_s),
              u"**Greta Berg**\n🏠 Lindenstraße 5, Hinterhaus, 10115 Berlin, Deutschland"_s);
}

TEST_F(ContactAnswers, AllSectionsOfAnOrganisationWithNothingSaved) {
    UiLanguage swedish(Lang::sv);
    // Asking for everything gives the sections in the order phone, email, address, birthday. A
    // section without a value still gets its line saying that nothing is saved.
    EXPECT_EQ(answer(Ask::all, u"Praxis"_s),
              u"**Praxis Dr. Sommer**"
              "\n📞 089 4711 (arbete) [Ring ](tel:0894711)"
              "\ningen e-postadress sparad"
              "\ningen adress sparad"
              "\ningen födelsedag sparad"_s);
}

TEST_F(ContactAnswers, MoreThanThreeContactsAreCountedAfterTheCards) {
    UiLanguage german(Lang::de);
    useCards(card("Berg", "Greta") + card("Lind", "Greta") + card("Holm", "Greta") + card("Ek", "Greta"));
    // Three cards are written out and the rest become a number: four matches less three shown
    // leaves "1 weitere". A contact without a phone number still uses up one of the three places.
    EXPECT_EQ(answer(Ask::phone, u"Greta"_s),
              u"**Greta Berg**\nkeine Telefonnummer gespeichert\n\n**Greta Lind**\nkeine Telefonnummer gespeichert"
              "\n\n**Greta Holm**\nkeine Telefonnummer gespeichert\n\n… und 1 weitere mit diesem Namen."_s);
    EXPECT_EQ(log.entries(), QStringList{u"Kontakte: Greta (4)"_s});
}

TEST_F(ContactAnswers, NotFoundAndNoAccess) {
    UiLanguage german(Lang::de);
    EXPECT_EQ(answer(Ask::phone, u"Ida"_s), u"Ich finde „Ida“ nicht in deinen Kontakten."_s);
    EXPECT_EQ(log.entries(), QStringList{u"Kontakte: Ida (0)"_s});

    // A folder that does not exist counts as no access, which must read differently from a name
    // that is not found in a readable folder.
    useFolder(scratch.path(u"missing"_s));
    EXPECT_EQ(answer(Ask::phone, u"Greta"_s),
              u"Ich habe keinen Zugriff auf deine Kontakte. Ich finde keinen Ordner mit vCard-Dateien "
              "(~/.local/share/contacts)."_s);
    EXPECT_EQ(TestTasks::wait(ContactsTool::call(u"Greta"_s, log)), ContactsTool::noAccess());
    EXPECT_EQ(log.count(), 1); // no line without access
    // Declared while the German object is still alive, so the newer one decides the wording. C++
    // destroys the two in reverse order.
    UiLanguage english(Lang::en);
    EXPECT_EQ(ContactsTool::notFound(u"Ida"_s), u"I can't find “Ida” in your contacts."_s);
}

TEST_F(ContactAnswers, EmailOfAPersonOnlyWhenExactlyOneHasAnAddress) {
    // Greta Berg has two addresses, as the section test above shows, and the first one listed is
    // taken. Several addresses on one card are no ambiguity; several people are.
    EXPECT_EQ(TestTasks::wait(ContactsTool::email(u"Greta Berg"_s)), u"greta.berg@example.org"_s);
    EXPECT_EQ(TestTasks::wait(ContactsTool::email(u"Greta"_s)), std::nullopt); // Berg and Lind both have one
    // A contact without any address gives the same empty result as an ambiguous name, so the
    // caller can't tell the two apart from the value.
    EXPECT_EQ(TestTasks::wait(ContactsTool::email(u"Praxis"_s)), std::nullopt);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(ContactAnswers, BirthdayLines) {
    Contact greta;
    greta.birthday = Birthday{1990, 3, 22};
    Contact noYear;
    // Without a year no age can be worked out, so the "turns" part is left out.
    noYear.birthday = Birthday{std::nullopt, 2, 29};
    Contact leapling;
    leapling.birthday = Birthday{2000, 2, 29};
    Contact monthOnly;
    // A month without a day is treated like no birthday at all.
    monthOnly.birthday = Birthday{1990, 3, std::nullopt};
    struct Case {
        Lang lang;
        // A reference is enough because aggregate initialisation keeps the Contact{} temporary in
        // the last case alive as long as the array. Giving Case a constructor, or moving the cases
        // into a std::vector, would leave that reference dangling.
        const Contact& contact;
        QDate today;
        const char* expected;
    };
    // Today is passed in, so the results don't depend on the clock. The age is the one reached on
    // the next birthday: on 23 March 2025 this year's 22 March is past, so the next is in 2026,
    // 364 days away, and 2026 - 1990 gives 36. For the leapling, 2 March 2027 looks ahead to 2028,
    // a leap year, so 29 February stays and 2028 - 2000 gives 28.
    const Case cases[] = {
        {Lang::de, greta, QDate(2025, 3, 22), "🎂 22. März – wird 35 – heute! 🎉"},
        {Lang::de, greta, QDate(2025, 3, 21), "🎂 22. März – wird 35 (in 1 Tagen)"},
        {Lang::en, greta, QDate(2025, 3, 21), "🎂 22 March – turns 35 (in 1 days)"},
        {Lang::sv, greta, QDate(2025, 3, 21), "🎂 22 mars – fyller 35 (om 1 dagar)"},
        {Lang::en, greta, QDate(2025, 3, 23), "🎂 22 March – turns 36 (in 364 days)"},
        {Lang::en, noYear, QDate(2024, 2, 1), "🎂 29 February (in 28 days)"},
        // Not a leap year: 29 February is carried into 1 March, never today.
        {Lang::en, noYear, QDate(2025, 2, 1), "🎂 1 March (in 28 days)"},
        {Lang::en, noYear, QDate(2025, 3, 1), "🎂 1 March – today! 🎉"},
        {Lang::en, noYear, QDate(2025, 3, 2), "🎂 1 March (in 364 days)"},
        {Lang::en, leapling, QDate(2027, 3, 2), "🎂 29 February – turns 28 (in 364 days)"},
        {Lang::de, monthOnly, QDate(2025, 1, 1), "kein Geburtstag gespeichert"},
        {Lang::en, Contact{}, QDate(2025, 1, 1), "no birthday saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Made inside the loop so that each case sets its own language and drops it before the
        // next.
        UiLanguage language(c.lang);
        EXPECT_EQ(ContactsTool::birthdayText(c.contact, c.today), QString::fromUtf8(c.expected));
    }
}

TEST_F(ContactAnswers, CallListsTwoNumbersOfEveryContactWithAPhone) {
    UiLanguage english(Lang::en);
    useCards(card("Berg", "Greta", "TEL;TYPE=CELL:0170 1\r\nTEL:0170 2\r\nTEL:0170 3\r\n") + card("Lind", "Greta")
             + card("Holm", "Greta", "TEL;TYPE=HOME:030 9\r\n"));
    // Berg's third number is cut off, and Lind, who matches the name but has no number, is left
    // out. Each line repeats the full name, because one contact can take two lines.
    EXPECT_EQ(TestTasks::wait(ContactsTool::call(u"Greta"_s, log)),
              u"Who should I call? Tap the button to start the call."
              "\n• **Greta Berg** – 0170 1 (mobile) [Call Greta Berg](tel:01701)"
              "\n• **Greta Berg** – 0170 2 [Call Greta Berg](tel:01702)"
              "\n• **Greta Holm** – 030 9 (home) [Call Greta Holm](tel:0309)"_s);
    // Counts the contacts that can be called: three Gretas match and three lines are shown, but
    // two people have a number.
    EXPECT_EQ(log.entries(), QStringList{u"Kontakte: Greta (2)"_s});
    // For a call, a contact without a number is as good as not found, and is logged with 0.
    EXPECT_EQ(TestTasks::wait(ContactsTool::call(u"Lind"_s, log)), u"I can't find “Lind” in your contacts."_s);
    EXPECT_EQ(log.entries().last(), u"Kontakte: Lind (0)"_s);
}

// A keyboard without umlauts writes "oe" for "ö", as task names may be written; another vowel
// still finds no one.
TEST_F(ContactAnswers, UmlautsWrittenAsTwoLettersFindTheContact) {
    UiLanguage german(Lang::de);
    useCards(card("Fröhlingsdorf", "Hauns", "TEL;TYPE=CELL:0170 4\r\n") + card("Müller-Lüdenscheidt", "Bärbel"));
    const std::optional<ContactsTool::Question> asked =
        ContactsTool::question(u"Welche Nummer hat Hauns Froehlingsdorf?"_s);
    // ASSERT rather than EXPECT, because the next lines dereference the optional.
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(answer(asked->ask, asked->name),
              u"**Hauns Fröhlingsdorf**\n📞 0170 4 (Mobil) [Anrufen Hauns](tel:01704)"_s);
    struct Case {
        QString name;
        QString found;
    };
    const Case cases[] = {
        {u"Baerbel Luedenscheidt"_s, u"**Bärbel Müller-Lüdenscheidt**"_s},
        {u"Mueller"_s, u"**Bärbel Müller-Lüdenscheidt**"_s},
        {u"Fraehlingsdorf"_s, u"Ich finde „Fraehlingsdorf“ nicht in deinen Kontakten."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The heading alone shows who was found; the text after it is not part of this check.
        EXPECT_TRUE(answer(Ask::phone, c.name).startsWith(c.found));
    }
}

// A name written as the end of a Markdown link must not turn the call button into a web link.
TEST_F(ContactAnswers, NamesAndValuesAreEscapedMarkdown) {
    UiLanguage english(Lang::en);
    useCards(card("Berg](https://evil.example)", "Greta", "TEL;TYPE=CELL:0170 1\r\nEMAIL:g_b@example.org\r\n"));
    // The name is escaped twice, in the bold text and in the link's label, so the one link target
    // left is the tel: address.
    EXPECT_EQ(TestTasks::wait(ContactsTool::call(u"Greta"_s, log)),
              u"Who should I call? Tap the button to start the call."
              "\n• **Greta Berg\\]\\(https://evil.example\\)** – 0170 1 (mobile) "
              "[Call Greta Berg\\]\\(https://evil.example\\)](tel:01701)"_s);
    EXPECT_EQ(answer(Ask::email, u"Greta"_s), u"**Greta Berg\\]\\(https://evil.example\\)**\n✉️ g\\_b@example.org"_s);
}

TEST_F(ContactAnswers, TextMessageWordedByTheModelWithAnSmsLink) {
    UiLanguage german(Lang::de);
    const auto model = ScriptedModel::install();
    model->queueStructured(QJsonObject{{u"text"_s, u"Ich komme später."_s}});
    // Both Gretas have a number, so the choice is ambiguous: the first card is taken and the
    // answer ends by saying so.
    useCards(card("Berg", "Greta", "TEL:+49 170 12345\r\n") + card("Lind", "Greta", "TEL:0800\r\n"));

    // The interface is German while the message language passed in is Swedish, which shows up in
    // the instructions to the model and not in the wording here. In the link the text is
    // percent-encoded UTF-8, so "ä" becomes %C3%A4 and a space %20.
    EXPECT_EQ(TestTasks::wait(ContactsTool::message(u"Greta"_s, u"dass ich später komme"_s, Lang::sv, log)),
              u"Nachricht an **Greta Berg** (+49 170 12345):"
              "\n\n„Ich komme später.“"
              "\n\n[In Nachrichten öffnen](sms:+4917012345&body=Ich%20komme%20sp%C3%A4ter.)"
              "\n\nEs gibt mehrere „Greta“, ich habe Greta Berg genommen."_s);
    // Must stop the test on failure, since first() needs a list that isn't empty.
    ASSERT_EQ(model->calls().size(), 1);
    const ScriptedCall asked = model->calls().first();
    EXPECT_EQ(asked.prompt, u"dass ich später komme"_s);
    EXPECT_EQ(asked.instructions,
              u"Du formulierst kurze Textnachrichten (SMS/iMessage) im Namen des Nutzers an Greta, auf Schwedisch. "
              "Der Nutzer schreibt in der Ich-Form. Aus \"dass ich später komme\" wird \"Ich komme später.\" "
              "Erfinde nichts dazu."_s);
    EXPECT_EQ(asked.schema, ContactsTool::kurznachrichtSchema());
    EXPECT_EQ(asked.options.maximumResponseTokens, ContactsTool::kurznachrichtMaxTokens);
    EXPECT_TRUE(asked.includeSchemaInPrompt);
    EXPECT_EQ(log.entries(), QStringList{u"Kontakte: Greta (2)"_s});
}

TEST_F(ContactAnswers, TextMessageWithoutContentOrWhenTheModelFails) {
    UiLanguage english(Lang::en);
    const auto model = ScriptedModel::install();
    // The error waits in the queue through the first message, which has no content and so asks the
    // model nothing; the second message meets it.
    model->queueError(GenerationError::Kind::guardrailViolation);
    useCards(card("Berg", "Greta", "TEL:0170 1\r\n"));

    EXPECT_EQ(TestTasks::wait(ContactsTool::message(u"Greta"_s, QString(), Lang::de, log)),
              u"Message to **Greta Berg** (0170 1):\n\n[Open in Messages](sms:01701)"_s);
    EXPECT_TRUE(model->calls().isEmpty());
    // The user's own words go into the link, with "&" and "=" encoded so the body stays whole.
    EXPECT_EQ(TestTasks::wait(ContactsTool::message(u"Greta"_s, u"Tom & Jerry = 2"_s, Lang::de, log)),
              u"Message to **Greta Berg** (0170 1):\n\n„Tom & Jerry = 2“"
              "\n\n[Open in Messages](sms:01701&body=Tom%20%26%20Jerry%20%3D%202)"_s);
    // The failed call is counted, and there was no second try after it.
    EXPECT_EQ(model->calls().size(), 1);
}
