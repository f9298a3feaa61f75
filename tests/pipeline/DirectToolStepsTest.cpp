/*
 * Sends chat requests in German, English and Swedish through a whole turn and checks which of them
 * a personal tool answers itself and which go to the model. The fixture installs a scratch address
 * book and a fake player through static setters on the tools, so a test changes what the tools see
 * by writing cards or setting player state before it sends. Results are read back from the chat:
 * the last message, its tool chips, the topic kept for a follow-up and the calls the model
 * received. The later table tests reduce a turn to its chip, which carries the name looked up and
 * the number of contacts found, or to nothing when no tool answered.
 */
#include "TurnFixture.h"

#include "platform/contacts/VdirContactStore.h"
#include "tools/personal/ContactsTool.h"
#include "tools/personal/MusicTool.h"
#include "tools/personal/ShortcutRunner.h"

#include "support/FakeMusicPlayer.h"
#include "support/ScratchFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// N holds the family name before the given name, so this card is shown as "Greta Berg". The space
// in the number matters to the tests: answers show "0170 1", while tel: and sms: links carry
// "01701". TYPE=CELL is what appears as "Mobil".
const QByteArray gretaCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Greta;;;\r\nTEL;TYPE=CELL:0170 1\r\nEND:VCARD\r\n";

// The personal tools read a scratch address book, a fake player and the shortcuts folder
// of the test's own data folder.
class DirectToolStepsTest : public TurnFixture {
protected:
    // The pointer to the fake is taken before std::move hands ownership to MusicTool, since the
    // local unique_ptr is empty afterwards.
    DirectToolStepsTest() {
        contacts.write(u"greta.vcf"_s, gretaCard);
        ContactsTool::setStore(std::make_unique<VdirContactStore>(contacts.path()));
        auto fake = std::make_unique<FakeMusicPlayer>();
        player = fake.get();
        MusicTool::setPlayer(std::move(fake));
    }
    // Store and player are set through static calls and would outlive the test, so both are reset
    // here. This body runs before the members are destroyed, so the store is replaced while the
    // scratch folder still exists. Removing the shortcuts folder keeps a script or its output file
    // from reaching the next test.
    ~DirectToolStepsTest() override {
        ContactsTool::setStore(nullptr);
        MusicTool::setPlayer(nullptr);
        QDir(ShortcutRunner::defaultFolder()).removeRecursively();
    }

    // An answer of a tool, shown after the step's status line if it has one: no model answer,
    // no memory update, the worker's line as the chip.
    void expectToolAnswer(const QStringList& shown, const std::optional<QString>& status, const QString& text,
                          const QString& chip) {
        // With a status, exactly two texts are expected in this order, status then answer; without
        // one, the answer must be the only text shown.
        const QStringList expectedShown = status ? QStringList{*status, text} : QStringList{text};
        EXPECT_EQ(shown, expectedShown);
        EXPECT_EQ(last().text, text);
        EXPECT_FALSE(last().working);
        EXPECT_EQ(last().tools, QStringList{chip});
        // The user's message is the second to last, directly before the answer, so the chat needs
        // at least two messages here. The archive must hold this one exchange and nothing else,
        // which is why tests that loop over several questions call startOver() before each.
        EXPECT_EQ(archived(), QStringList{u"Nutzer: "_s + chat.messages().at(chat.messages().size() - 2).text +
                                          u"\nKI: "_s + text});
        // This is about the answer itself: the text message test passes this check although the
        // model was called once to word the message.
        EXPECT_FALSE(modelAnswered());
        EXPECT_TRUE(memoryUpdates.isEmpty());
    }

    ScratchFolder contacts;
    // Not owned: it points into the player given to MusicTool and is valid only until the
    // destructor replaces that player.
    FakeMusicPlayer* player = nullptr;
};

// Keeps the event loop running while it waits, in slices of up to 20 ms and for about 10 seconds
// at most, so that work depending on events can go on. Only the file's existence is tested, not
// its content.
bool waitForFile(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked once more because the loop also ends when the deadline passes.
    return QFile::exists(path);
}

}

TEST_F(DirectToolStepsTest, AShortcutIsStartedWithoutAStatusLine) {
    const QString folder = ShortcutRunner::defaultFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile script(folder + u"/Morgenroutine"_s);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to its working directory, so finding the file in the shortcuts folder
    // below also shows that the shortcut was started there.
    script.write("#!/bin/sh\necho ran > \"$PWD/ran\"\n");
    // Closing writes out the buffered script and releases the write handle; Linux refuses to
    // execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList shown = workingTextsDuring(u"Führe den Kurzbefehl Morgenroutine aus"_s);

    expectToolAnswer(shown, std::nullopt, u"Ich starte den Kurzbefehl **Morgenroutine**."_s, u"Kurzbefehl: Morgenroutine"_s);
    // The answer may arrive before the script has run, so the file has to be waited for.
    EXPECT_TRUE(waitForFile(folder + u"/ran"_s));
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

TEST_F(DirectToolStepsTest, AMusicCommandDrivesThePlayer) {
    player->playerState = u"playing"_s;

    const QStringList shown = workingTextsDuring(u"stopp die Musik"_s);

    // Comparing the whole list also rules out a second control: "stopp" must arrive as one pause.
    EXPECT_EQ(player->sent, QList<MusicPlayer::Control>{MusicPlayer::Control::pause});
    expectToolAnswer(shown, std::nullopt, u"Musik pausiert."_s, u"Musik: pause"_s);
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

TEST_F(DirectToolStepsTest, ACallLeavesTheCalledNameForAFollowUp) {
    const QStringList shown = workingTextsDuring(u"Ruf Greta an"_s);

    expectToolAnswer(shown, std::nullopt,
                     u"Wen soll ich anrufen? Tippe auf den Knopf, dann startet der Anruf.\n"
                     "• **Greta Berg** – 0170 1 (Mobil) [Anrufen Greta Berg](tel:01701)"_s,
                     u"Kontakte: Greta (1)"_s);
    // The topic holds the name as it was typed, "Greta", not the full name "Greta Berg" from the
    // card.
    EXPECT_EQ(chat.lastTopic(), ChatModel::Topic(ChatModel::ContactTopic{u"Greta"_s}));
}

TEST_F(DirectToolStepsTest, ATextMessageIsWordedByTheModelAndLeavesNoTopic) {
    // A topic is set beforehand so that the empty topic expected at the end shows it was cleared,
    // not merely never set.
    chat.setLastTopic(ChatModel::ContactTopic{u"Greta"_s});
    model->queueStructured(QJsonObject{{u"text"_s, u"Ich komme später."_s}});

    const QStringList shown = workingTextsDuring(u"Schreib Greta eine SMS: Ich komme später"_s);

    // The wording comes from the queued structured reply. In the link it is percent-encoded as
    // UTF-8, so "ä" becomes %C3%A4 and a space %20.
    expectToolAnswer(shown, u"Schreibe die Nachricht …"_s,
                     u"Nachricht an **Greta Berg** (0170 1):\n\n„Ich komme später.“\n\n"
                     "[In Nachrichten öffnen](sms:01701&body=Ich%20komme%20sp%C3%A4ter.)"_s,
                     u"Kontakte: Greta (1)"_s);
    EXPECT_EQ(model->calls().size(), 1);
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

// "Schick das an Greta" after a note: the note is what the message says.
TEST_F(DirectToolStepsTest, AMessageThatPointsBackSendsTheNoteBeforeIt) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"Treffen Samstag 14 Uhr am Bahnhof, Anna macht Salat.\n\nSchick das an Greta"_s,
         u"Treffen Samstag 14 Uhr am Bahnhof, Anna macht Salat."_s},
        {u"Picnic Saturday 2 pm at the lake, bring the grill.\n\nText this to Greta"_s,
         u"Picnic Saturday 2 pm at the lake, bring the grill."_s},
        {u"Träff lördag kl 14 vid sjön, ta med grillen.\n\nSkicka det här till Greta"_s,
         u"Träff lördag kl 14 vid sjön, ta med grillen."_s},
    };
    for (const auto& [text, note] : cases) {
        SCOPED_TRACE(text.toStdString());
        startOver();
        // The queued wording differs from every note, so the check on the prompt below can only
        // succeed through what was sent to the model.
        model->queueStructured(QJsonObject{{u"text"_s, u"Bis Samstag!"_s}});
        send(text);
        EXPECT_TRUE(last().text.startsWith(u"Nachricht an **Greta Berg**"_s)) << last().text.toStdString();
        // An assertion that stops the test, because last() on an empty list of calls must not be
        // reached.
        ASSERT_FALSE(model->calls().isEmpty());
        EXPECT_EQ(model->calls().last().prompt, note);
        EXPECT_EQ(last().tools, QStringList{u"Kontakte: Greta (1)"_s});
    }
}

// Nothing of the user's own before it, or a mail: no text message.
TEST_F(DirectToolStepsTest, AMessageThatPointsToNothingIsLeftToTheModel) {
    for (const QString& text : {u"Schick das an Greta"_s, u"Send this to Greta"_s, u"Skicka det här till Greta"_s}) {
        SCOPED_TRACE(text.toStdString());
        startOver();
        model->queueReply(u"MODEL"_s);
        send(text);
        EXPECT_TRUE(modelAnswered());
        EXPECT_TRUE(last().tools.isEmpty());
    }
}

TEST_F(DirectToolStepsTest, AContactQuestionIsAnsweredFromTheAddressBook) {
    const QStringList shown = workingTextsDuring(u"Was ist die Nummer von Greta?"_s);

    expectToolAnswer(shown, u"Schaue in deine Kontakte …"_s,
                     u"**Greta Berg**\n📞 0170 1 (Mobil) [Anrufen Greta](tel:01701)"_s, u"Kontakte: Greta (1)"_s);
    EXPECT_EQ(chat.lastTopic(), ChatModel::Topic(ChatModel::ContactTopic{u"Greta"_s}));
}

// The capitalised copy of a question about a number reads "phone Number Of" as a call.
TEST_F(DirectToolStepsTest, AQuestionForANumberIsAnsweredAndCallsNoOne) {
    // Written after the constructor has already set the store, so the test relies on the store
    // picking up cards added later.
    contacts.write(u"james.vcf"_s, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Brown;James;;;\r\nTEL;TYPE=HOME:+1 555 0100\r\nEND:VCARD\r\n");
    // TYPE=HOME appears as "Privat", the button uses only the given name, and the link keeps the
    // plus sign but drops the spaces.
    const QString card = u"**James Brown**\n📞 +1 555 0100 (Privat) [Anrufen James](tel:+15550100)"_s;

    for (const QString& question : {u"What is the phone number of James Brown?"_s, u"What's James Brown's phone number?"_s,
                                    u"Welche Telefonnummer hat James Brown?"_s, u"What number does James Brown have?"_s,
                                    u"Vilket nummer har James Brown?"_s}) {
        SCOPED_TRACE(question.toStdString());
        startOver();
        const QStringList shown = workingTextsDuring(question);
        expectToolAnswer(shown, u"Schaue in deine Kontakte …"_s, card, u"Kontakte: James Brown (1)"_s);
    }
}

TEST_F(DirectToolStepsTest, WithToolsOffTheModelAnswersInstead) {
    chat.setUseTools(false);
    model->queueReply(u"Das kann ich nicht."_s);

    send(u"Ruf Greta an"_s);

    EXPECT_EQ(last().text, u"Das kann ich nicht."_s);
    EXPECT_EQ(chat.lastTopic(), std::nullopt);
}

namespace {

// Builds a card from a name given as "family;given": "Schmidt;Anna" becomes N:Schmidt;Anna;;; and
// ";Mama" has a given name only. Passing ";" leaves the name empty, so such a contact can be found
// only by its organisation. Every card gets the same number and none has a birthday.
QByteArray card(const QByteArray& name, const QByteArray& organisation = {}) {
    const QByteArray org = organisation.isEmpty() ? QByteArray() : "ORG:" + organisation + "\r\n";
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + name + ";;;\r\n" + org + "TEL;TYPE=CELL:0170 2\r\nEND:VCARD\r\n";
}

// Family names and words that are also names: the address book decides who is meant.
class PersonByContactsTest : public DirectToolStepsTest {
protected:
    // The base constructor has already written greta.vcf, so Greta Berg is in this address book as
    // well.
    PersonByContactsTest() {
        // The first entry spells out std::pair because the element type of the list is deduced
        // from it; the other entries are bare braces and convert to that type.
        for (const auto& [file, vcard] : {std::pair{"mama", card(";Mama")}, {"mamma", card(";Mamma")}, {"oma", card(";Oma")},
                                          {"anna", card("Schmidt;Anna")}, {"inga", card("Berg;Inga")},
                                          {"zahnarzt", card(";", "Zahnarzt Dr. Weiß")}, {"dentist", card(";", "City Dentist")}})
            contacts.write(QString::fromLatin1(file) + u".vcf"_s, vcard);
    }

    // The chip of the step that answered, or nothing when the model answered.
    std::optional<QString> chipAfter(const QString& text) {
        // Each text starts from a fresh chat, so a person named in one case can't serve a pronoun
        // in the next.
        startOver();
        // Both kinds of reply are queued because the caller doesn't say which way the text will
        // go: the plain one serves a model answer, the structured one the wording of a text
        // message.
        model->queueReply(u"MODEL"_s);
        model->queueStructured(QJsonObject{{u"text"_s, u"Hallo"_s}});
        send(text);
        if (modelAnswered() || last().tools.isEmpty())
            return std::nullopt;
        return last().tools.first();
    }

    // Compares only the chip, so a call, a text message and a lookup for Anna all count as
    // "Kontakte: Anna (1)". A failing case doesn't stop the rest, and the trace names the text it
    // belongs to.
    void expectChips(const std::vector<std::pair<QString, std::optional<QString>>>& cases) {
        for (const auto& [text, chip] : cases) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(chipAfter(text), chip);
        }
    }
};

}

TEST_F(PersonByContactsTest, ThePersonIsTheLongestRunOfWordsThatNamesAContact) {
    // The chip shows the words that matched, with a capital, and not the card's full name: "the
    // dentist" finds the organisation "City Dentist" and gives "Dentist (1)", while "Anna Schmidt"
    // keeps both words.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ruf bitte Mama an"_s, u"Kontakte: Mama (1)"_s},
        {u"Wenn du kannst, ruf bitte Oma an"_s, u"Kontakte: Oma (1)"_s},
        {u"Ring mamma imorgon"_s, u"Kontakte: Mamma (1)"_s},
        {u"Ring mamma om mina uppgifter"_s, u"Kontakte: Mamma (1)"_s},
        {u"Ruf den Zahnarzt an"_s, u"Kontakte: Zahnarzt (1)"_s},
        {u"Call the dentist"_s, u"Kontakte: Dentist (1)"_s},
        {u"Call Anna Schmidt please"_s, u"Kontakte: Anna Schmidt (1)"_s},
        {u"Ring Inga"_s, u"Kontakte: Inga (1)"_s},
        {u"Ruf Inga an"_s, u"Kontakte: Inga (1)"_s},
        {u"Schick Anna die Nachricht „Ich liebe dich“"_s, u"Kontakte: Anna (1)"_s},
        {u"Vad har mamma för telefonnummer?"_s, u"Kontakte: Mamma (1)"_s},
        // No contact of that name: the name as asked, without its polite and day words.
        {u"Ruf bitte Greta morgen an"_s, u"Kontakte: Greta (1)"_s},
        {u"Ring inte Inga"_s, std::nullopt},
    };
    expectChips(cases);
}

TEST_F(PersonByContactsTest, AQuestionAsksAboutAContactOrANameTypedWithACapital) {
    // A capital letter is enough for a lookup even without a contact, hence "Frieda (0)", and a
    // contact is enough without a capital, as with "mama". In the last case "number of" is
    // followed by neither.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"What's the phone number of the dentist?"_s, u"Kontakte: Dentist (1)"_s},
        {u"Wann hat mama Geburtstag?"_s, u"Kontakte: Mama (1)"_s},
        {u"Welche Nummer hat Frieda?"_s, u"Kontakte: Frieda (0)"_s},
        {u"Annas födelsedag är på tisdag. Vad ger man en kollega som har allt?"_s, std::nullopt},
        {u"How should I word a reminder email to a client who hasn't paid an invoice from May? What's a polite number "
         "of days to wait?"_s,
         std::nullopt},
    };
    expectChips(cases);
}

// Quotation marks around the name asked for still ask for the call; a quoted command does not.
TEST_F(PersonByContactsTest, AQuotedNameIsThePersonToCall) {
    // Covers German, straight and Swedish quotation marks. What decides is whether the verb stands
    // outside the quotation, as in „Anna“, or inside it, as in „Ruf Anna an“.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ruf „Anna“ an"_s, u"Kontakte: Anna (1)"_s},
        {u"Call \"Anna Schmidt\""_s, u"Kontakte: Anna Schmidt (1)"_s},
        {u"Ring ”Inga”"_s, u"Kontakte: Inga (1)"_s},
        {u"Mein Chef sagt immer „Ruf Anna an“"_s, std::nullopt},
        {u"My boss always says \"Call Anna\""_s, std::nullopt},
        {u"Ruf nicht „Anna“ an"_s, std::nullopt},
    };
    expectChips(cases);
}

TEST_F(PersonByContactsTest, AMessageTypedInLowerCaseGoesToAContact) {
    // Anna and Frieda form the contrast: typed in lower case, "anna" is accepted because a card
    // matches, while "frieda" has no card and is left to the model.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"schreib anna dass ich später komme"_s, u"Kontakte: Anna (1)"_s},
        {u"Schreib Anna dass ich später komme"_s, u"Kontakte: Anna (1)"_s},
        {u"sag mama dass ich später komme"_s, u"Kontakte: Mama (1)"_s},
        {u"skriv till anna att jag blir sen"_s, u"Kontakte: Anna (1)"_s},
        {u"Skriv till mamma: jag blir sen"_s, u"Kontakte: Mamma (1)"_s},
        {u"tell anna that I'm running late"_s, u"Kontakte: Anna (1)"_s},
        // A word after the verb that is no contact, and was not typed as a name, is none.
        {u"sag einfach dass du krank bist"_s, std::nullopt},
        {u"sag mir dass alles gut wird"_s, std::nullopt},
        {u"tell me that everything will be fine"_s, std::nullopt},
        {u"schreib frieda dass ich später komme"_s, std::nullopt},
        {u"säg bara att du är sjuk"_s, std::nullopt},
        // Told, not asked.
        {u"Ich schreibe Anna, dass ich später komme"_s, std::nullopt},
        {u"ich schreibe anna dass ich später komme"_s, std::nullopt},
    };
    expectChips(cases);
}

TEST_F(PersonByContactsTest, APronounCallsThePersonNamedBefore) {
    // The chip must carry the name the pronoun stands for. That name may come from the sentence
    // before or from an earlier clause of the same sentence, as with Oma.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ich habe Anna lange nicht gesprochen. Ruf sie an."_s, u"Kontakte: Anna (1)"_s},
        {u"I haven't talked to Anna in ages. Call her."_s, u"Kontakte: Anna (1)"_s},
        {u"Jag har inte pratat med mamma på länge. Ring henne."_s, u"Kontakte: Mamma (1)"_s},
        {u"Oma hat Geburtstag, schreib ihr eine SMS: Alles Gute"_s, u"Kontakte: Oma (1)"_s},
        // Nobody named before: nothing to call.
        {u"Ruf sie an."_s, std::nullopt},
        {u"Das Wetter ist schön. Call her."_s, std::nullopt},
        // Refused, or only asked about.
        {u"Ich habe Anna lange nicht gesprochen. Ruf sie bitte nicht an."_s, std::nullopt},
        {u"Ich habe Anna lange nicht gesprochen. Soll ich sie anrufen?"_s, std::nullopt},
    };
    expectChips(cases);
}

// A step after a condition acts on the person named before; a step supposed, taken back,
// asked of someone else or only talked about calls, texts and looks up no one.
TEST_F(PersonByContactsTest, OnlyTheClauseThatAsksReachesTheAddressBook) {
    // Several refused cases mirror an accepted one: "schreib ihr" works after "Wenn Anna fragt"
    // but not alone, and Anna's birthday is looked up when asked for but not when merely stated
    // before another question. The birthday cases still count 1 although no card has a birthday,
    // because the chip counts contacts found.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Wenn Anna fragt, wann ich komme: schreib ihr, dass ich um 8 da bin."_s, u"Kontakte: Anna (1)"_s},
        {u"Om Anna frågar, skriv till henne att jag är där kl 8."_s, u"Kontakte: Anna (1)"_s},
        {u"Skriv till Anna att jag är där kl 8."_s, u"Kontakte: Anna (1)"_s},
        {u"If Anna asks, text her that I'll be there at 8."_s, u"Kontakte: Anna (1)"_s},
        {u"When is Anna's birthday?"_s, u"Kontakte: Anna (1)"_s},
        {u"Wann hat Anna Geburtstag? Danke!"_s, u"Kontakte: Anna (1)"_s},
        {u"Schreib ihr, dass ich um 8 da bin."_s, std::nullopt},
        {u"Suppose I asked you to text Anna, would you need her number?"_s, std::nullopt},
        {u"Schreib Anna, dass ich später komme. Nein, vergiss es, ich ruf sie selbst an."_s, std::nullopt},
        {u"Text Anna that I'm late. Never mind, I'll call her myself."_s, std::nullopt},
        {u"Skriv till Anna att jag är sen. Glöm det, jag ringer henne själv."_s, std::nullopt},
        {u"Anna's birthday is next Tuesday. What's a thoughtful gift for a coworker?"_s, std::nullopt},
        {u"Annas Geburtstag ist am Dienstag. Was schenkt man einer Kollegin?"_s, std::nullopt},
        {u"Mama, ruf bitte Oma an."_s, std::nullopt},
        {u"Call Anna was on my list for weeks. Why do I keep putting it off?"_s, std::nullopt},
    };
    expectChips(cases);
}
