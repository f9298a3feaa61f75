#include "TurnFixture.h"

#include "platform/contacts/VdirContactStore.h"
#include "tools/personal/ContactsTool.h"

#include "support/TestEnvironment.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {

// An address book of people who share a first name, a family name or a word of another
// card's organisation, and of cards whose names are also words ("Haus am See", "Will",
// "Jan Freitag").
class NamesakesTest : public TurnFixture {
protected:
    NamesakesTest() {
        ContactsTool::setStore(std::make_unique<VdirContactStore>(TestEnvironment::fixturePath(u"namesakes"_s)));
    }
    ~NamesakesTest() override { ContactsTool::setStore(nullptr); }

    // The tool's answer, or nothing when the model answered.
    std::optional<QString> answerTo(const QString& text, Lang language) {
        startOver();
        const UiLanguage shown(language);
        model->queueReply(u"MODEL"_s);
        model->queueStructured(QJsonObject{{u"text"_s, u"Ich komme später."_s}});
        send(text);
        if (modelAnswered())
            return std::nullopt;
        return last().text;
    }

    struct Case {
        QString text;
        Lang language;
        std::optional<QString> start; // how the answer starts; nothing: the model answers
        QStringList named = {};       // cards the answer shows
        QStringList notNamed = {};    // cards it must not show
    };

    void expectAnswers(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.toStdString());
            const std::optional<QString> answer = answerTo(c.text, c.language);
            ASSERT_EQ(answer.has_value(), c.start.has_value()) << answer.value_or(u"(model)"_s).toStdString();
            if (!answer)
                continue;
            EXPECT_TRUE(answer->startsWith(*c.start)) << answer->toStdString();
            for (const QString& name : c.named)
                EXPECT_TRUE(answer->contains(u"**"_s + name + u"**"_s)) << name.toStdString() << "\n" << answer->toStdString();
            for (const QString& name : c.notNamed)
                EXPECT_FALSE(answer->contains(name)) << name.toStdString() << "\n" << answer->toStdString();
        }
    }
};

const QString callDe = u"Wen soll ich anrufen?"_s;
const QString callEn = u"Who should I call?"_s;
const QString callSv = u"Vem ska jag ringa?"_s;

}

// Every word of the name said is a name of the person taken; a name no one has is not
// found, and a shared first name never stands for the whole name.
TEST_F(NamesakesTest, ANameSomeoneElseSharesAWordOfFindsNoOne) {
    expectAnswers({
        {u"Ruf Anna Berg an"_s, Lang::de, u"Ich finde „Anna Berg“ nicht in deinen Kontakten."_s},
        {u"ruf anna berg an"_s, Lang::de, u"Ich finde „Anna Berg“ nicht in deinen Kontakten."_s},
        {u"Schreib Anna Berg, dass ich später komme"_s, Lang::de, u"Ich finde „Anna Berg“ nicht in deinen Kontakten."_s},
        {u"Text Bob Dylan that I'm running late"_s, Lang::en, u"I can't find “Bob Dylan” in your contacts."_s},
        {u"Call James Miller"_s, Lang::en, u"I can't find “James Miller” in your contacts."_s},
        {u"Ring Anna Berg"_s, Lang::sv, u"Jag hittar inte ”Anna Berg” bland dina kontakter."_s},
        {u"Skicka ett sms till Bob Dylan: jag blir sen"_s, Lang::sv, u"Jag hittar inte ”Bob Dylan” bland dina kontakter."_s},
        // The whole name, or a first name only one person has, still finds that person.
        {u"Ruf Anna an"_s, Lang::de, callDe, {u"Anna Schmidt"_s}},
        {u"Call Anna Schmidt"_s, Lang::en, callEn, {u"Anna Schmidt"_s}},
        {u"Ring mamma imorgon"_s, Lang::sv, callSv, {u"Mamma"_s}},
    });
}

// "Zahnarztpraxis Dr. Weber" is where Jürgen Hartmann works, not his name; a card without
// a person's name is called by its organisation.
TEST_F(NamesakesTest, AnOrganisationNamesOnlyACardWithoutAPerson) {
    expectAnswers({
        {u"Schreib Jürgen Weber, dass ich später komme"_s, Lang::de,
         u"Nachricht an **Jürgen Weber**"_s,
         {u"Jürgen Weber"_s}, {u"Hartmann"_s}},
        {u"Ruf Jürgen Weber an"_s, Lang::de, callDe, {u"Jürgen Weber"_s}, {u"Hartmann"_s}},
        {u"Text Jürgen Weber that I'm late"_s, Lang::en, u"Message to **Jürgen Weber**"_s,
         {u"Jürgen Weber"_s}, {u"Hartmann"_s}},
        {u"Sms:a Jürgen Weber att jag blir sen"_s, Lang::sv, u"Meddelande till **Jürgen Weber**"_s,
         {u"Jürgen Weber"_s}, {u"Hartmann"_s}},
        {u"Ruf Jürgen an"_s, Lang::de, callDe, {u"Jürgen Weber"_s, u"Jürgen Hartmann"_s}},
        {u"Call Dr Smith"_s, Lang::en, u"I can't find “Dr Smith” in your contacts."_s},
        {u"Ruf Dr Weiß an"_s, Lang::de, callDe, {u"Zahnarzt Dr. Weiß"_s}},
        {u"Call Dr Weber"_s, Lang::en, callEn, {u"Jürgen Weber"_s}, {u"Hartmann"_s}},
        {u"Ruf Haus am See an"_s, Lang::de, callDe, {u"Haus am See"_s}},
        // "am" and "den" are no name on their own.
        {u"Ruf den Klempner am Montag an"_s, Lang::de, u"Ich finde „Klempner“ nicht in deinen Kontakten."_s},
    });
}

// Names that are also words stay names of the address book.
TEST_F(NamesakesTest, NamesThatAreAlsoWordsStillFindTheirPerson) {
    expectAnswers({
        {u"Ruf Frank an"_s, Lang::de, callDe, {u"Frank"_s}},
        {u"Call Will"_s, Lang::en, callEn, {u"Will Turner"_s}},
        {u"Ruf Jan Freitag an"_s, Lang::de, callDe, {u"Jan Freitag"_s}},
        {u"Ring Jan Freitag"_s, Lang::sv, callSv, {u"Jan Freitag"_s}},
    });
}

// A question about one person is answered about that person, whoever else the message names.
TEST_F(NamesakesTest, AQuestionIsAboutThePersonItAsksAbout) {
    expectAnswers({
        {u"What's Tom's number? Anna needs it."_s, Lang::en, u"**Tom Becker**"_s, {}, {u"Anna"_s}},
        {u"Wie ist die Nummer von Tom? Anna braucht sie."_s, Lang::de, u"**Tom Becker**"_s, {}, {u"Anna"_s}},
        {u"Vad är Toms nummer? Anna behöver det."_s, Lang::sv, u"**Tom Becker**"_s, {}, {u"Anna"_s}},
    });
    const std::optional<QString> typed = answerTo(u"whats toms number? anna needs it."_s, Lang::en);
    EXPECT_FALSE(typed && typed->contains(u"Anna"_s)) << typed->toStdString();
}

// The user and the one spoken to are nobody of the address book.
TEST_F(NamesakesTest, PronounsOfSpeakerAndListenerLookUpNoOne) {
    for (const auto& [text, language] : std::vector<std::pair<QString, Lang>>{
             {u"ruf mich an"_s, Lang::de},
             {u"Ruf mich morgen an"_s, Lang::de},
             {u"call me maybe"_s, Lang::en},
             {u"If I don't text you tomorrow, remind me about the dentist"_s, Lang::en},
             {u"Ring mig sen"_s, Lang::sv},
             {u"Sms:a mig när du är framme"_s, Lang::sv},
         }) {
        SCOPED_TRACE(text.toStdString());
        answerTo(text, language);
        for (const QString& chip : last().tools)
            EXPECT_FALSE(chip.startsWith(u"Kontakte:"_s)) << chip.toStdString();
    }
}

// A word before a comma is someone addressed only when the address book, a relative, a group or
// a given name says it is a person; any other word opens the message to the assistant.
TEST_F(NamesakesTest, AWordBeforeACommaIsSomeoneAddressedOnlyWhenItCallsAPerson) {
    expectAnswers({
        {u"Tom, ruf Anna an"_s, Lang::de, std::nullopt},
        {u"Will, call Anna"_s, Lang::en, std::nullopt},
        {u"Pappa, ring mamma"_s, Lang::sv, std::nullopt},
        {u"Genau, ruf Anna an"_s, Lang::de, callDe, {u"Anna Schmidt"_s}},
        {u"Lisa, ruf Anna an"_s, Lang::de, std::nullopt},  // no card, but a given name
        {u"Moment, ruf Anna an"_s, Lang::de, callDe, {u"Anna Schmidt"_s}},
        {u"Right, call Anna"_s, Lang::en, callEn, {u"Anna Schmidt"_s}},
        {u"Precis, ring mamma"_s, Lang::sv, callSv, {u"Mamma"_s}},
    });
}

// Titles, words around a name and a word of preference are no part of the name said.
TEST_F(NamesakesTest, WordsAroundANameAreNoPartOfIt) {
    expectAnswers({
        {u"Ruf Herrn Miller an"_s, Lang::de, callDe, {u"Bob Miller"_s}},
        {u"Ruf Anna auf dem Handy an"_s, Lang::de, callDe, {u"Anna Schmidt"_s}},
        {u"Ruf Bob an – ach nein, ruf lieber Anna an"_s, Lang::de, callDe, {u"Anna Schmidt"_s}, {u"Bob Miller"_s}},
        {u"Call Anna on her mobile"_s, Lang::en, callEn, {u"Anna Schmidt"_s}},
        {u"Ring Bob på mobilen"_s, Lang::sv, callSv, {u"Bob Miller"_s}},
    });
}
