/*
 * Checks how ClauseReader reads German, English and Swedish chat messages. Tables of whole
 * messages go through its functions: clauses splits a message and gives each part a mood and a
 * negation, asksToAct tells whether a step is wanted, and command turns a request into the
 * imperative the steps read. Many tests set messages that must pass beside near neighbours that
 * must not, so loosening a rule shows up in the opposite list. The shared state set up here is the
 * contact list in KnownPeople, which a helper fills and empties again.
 */
#include "engine/ClauseReader.h"

#include "engine/KnownPeople.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using ClauseReader::Mood;

namespace {

// Gives the mood as a word, since the tests compare these strings: a failure then prints "wish"
// against "request" and not a bare enum value.
std::string moodName(Mood mood) {
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // mood is added.
    switch (mood) {
    case Mood::command: return "command";
    case Mood::request: return "request";
    case Mood::wish: return "wish";
    case Mood::question: return "question";
    case Mood::statement: return "statement";
    }
    // Reached only with a value that is none of the moods above. Without it, such a value would
    // run off the end of the function, which is undefined behaviour.
    return "?";
}

// One row of the mood tables: a message and how its first clause must be read. The text is UTF-8
// bytes and goes through QString::fromUtf8 at use, so that letters such as ä and signs such as ’
// arrive whole.
struct MoodCase {
    const char* message;
    Mood mood;
    // Whether the step itself is refused. "Remind me tomorrow at 9 not to eat sugar" has false
    // here: its "not" belongs to what is remembered, and the reminder is wanted.
    bool negated;
};

// The address book the reader knows for the length of a test.
class AddressBook {
public:
    // Sets the whole list of known contacts to these people and adds nothing to an earlier list.
    // The family name may be empty, as for "Oma".
    explicit AddressBook(std::initializer_list<std::pair<const char*, const char*>> people) {
        QList<Contact> contacts;
        for (const auto& [given, family] : people)
            contacts.append(Contact{.givenName = QString::fromUtf8(given), .familyName = QString::fromUtf8(family)});
        KnownPeople::setContacts(contacts);
    }
    // Empties the list and does not restore an earlier one, so books do not nest: when one ends,
    // no contacts are known even if an older one is still in scope. Names left behind would change
    // how later tests read a word before a comma.
    ~AddressBook() { KnownPeople::setContacts({}); }
    // A copy would empty the list on its own destruction, while the original is still meant to be
    // in force.
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;
};

// Judges the first clause only; the callers check the whole message with asksToAct. A failed
// ASSERT leaves this helper and not the caller's loop, so the remaining rows still run. The helper
// has to return void for ASSERT to compile.
void expectFirstClause(const MoodCase& c) {
    const QList<ClauseReader::Clause> clauses = ClauseReader::clauses(QString::fromUtf8(c.message));
    ASSERT_FALSE(clauses.isEmpty()) << c.message;
    EXPECT_EQ(moodName(clauses.first().mood), moodName(c.mood)) << c.message;
    EXPECT_EQ(clauses.first().negated, c.negated) << c.message;
}

}

// Each message must have the listed mood, no negation, and count as asking for a step. A command
// is an imperative, a request is a question put to the assistant such as "Kannst du ...", and a
// wish says what the user wants or needs.
TEST(ClauseReader, CommandsRequestsAndWishesAddressedToTheAssistantAct) {
    // Several rows hold a negative word that refuses nothing. In "Erinnere mich, dass ich nicht
    // rauche" it belongs to what is remembered, in "Vergiss nicht, mich ... zu erinnern" it is the
    // forgetting that is negated, and in "Setz bitte Milch auf die Liste, nicht Sahne" it shuts
    // out another item.
    const MoodCase cases[] = {
        {"Erinnere mich morgen um 9 an den Zahnarzt", Mood::command, false},
        {"Remind me tomorrow at 9 not to eat sugar", Mood::command, false},
        {"Påminn mig om att inte äta socker i kväll", Mood::command, false},
        {"Erinnere mich morgen daran, keine Süßigkeiten zu essen", Mood::command, false},
        {"Vergiss nicht, mich morgen um 9 an den Zahnarzt zu erinnern", Mood::command, false},
        {"Don't forget to remind me about the rent on Friday", Mood::command, false},
        {"Glöm inte att påminna mig om hyran på fredag", Mood::command, false},
        {"Setz bitte Milch auf die Liste, nicht Sahne", Mood::command, false},
        {"Erinnere mich, dass ich nicht rauche", Mood::command, false},
        {"Erinnere mich morgen, das Gedicht für Oma zu schreiben", Mood::command, false},
        {"Kannst du mich morgen um 9 daran erinnern, Günter Deuschle anzurufen?", Mood::request, false},
        {"Can you please remind me on Friday at 8 to water the plants?", Mood::request, false},
        {"Skulle du kunna påminna mig i morgon om tandläkaren?", Mood::request, false},
        {"Erinnerst du mich morgen an den Zahnarzt?", Mood::request, false},
        {"Kan du komma ihåg att Anna gillar te?", Mood::request, false},
        {"Ich bitte dich, mich morgen um 9 an den Zahnarzt zu erinnern", Mood::wish, false},
        {"Ich möchte, dass du mich morgen um 9 an den Zahnarzt erinnerst", Mood::wish, false},
        {"I'd ask you to remind me tomorrow to call the bank", Mood::wish, false},
        {"Jag ber dig att påminna mig i morgon om tandläkaren", Mood::wish, false},
        {"Jag vill att du påminner mig i morgon om tandläkaren", Mood::wish, false},
        {"Ich möchte Anna anrufen", Mood::wish, false},
        {"I need a reminder tomorrow at 8 to call the bank", Mood::wish, false},
        // the verb with its "es" worn down to "'s"
        {"Trag's morgen um 10 ein", Mood::command, false},
        {"Schreib’s auf die Einkaufsliste", Mood::command, false},
    };
    for (const MoodCase& c : cases) {
        expectFirstClause(c);
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(c.message))) << c.message;
    }
}

// The same opening words, refusing the step or asking about facts, abilities, advice,
// hypotheticals or the past.
TEST(ClauseReader, RefusalsQuestionsAndStatementsDoNotAct) {
    // Two things keep a message from acting here. A refusal keeps its mood and has negated set, so
    // "Kannst du mich nicht morgen erinnern?" is still a request, only a refused one. The other
    // rows come out as a question or a statement with negated false, even where they open with an
    // imperative, as "Remind me who wrote Faust" does.
    const MoodCase cases[] = {
        {"Erinnere mich heute bitte nicht mehr an den Müll.", Mood::command, true},
        {"Setz Brot nicht auf die Liste.", Mood::command, true},
        {"Trag das Konzert am Samstag um 20 Uhr nicht ein, ich gehe doch nicht hin.", Mood::command, true},
        {"Merk dir meine PIN bitte nicht.", Mood::command, true},
        {"Bitte keine Erinnerung an das Meeting am Montag.", Mood::command, true},
        {"Du musst mich morgen nicht an den Arzt erinnern.", Mood::wish, true},
        {"Don't add bread to the list.", Mood::command, true},
        {"Do not text Alice, I'll tell her myself.", Mood::command, true},
        {"There's no need to remind me about the meeting on Monday.", Mood::command, true},
        {"Please don't remember my PIN.", Mood::command, true},
        {"Påminn mig inte om soporna i kväll.", Mood::command, true},
        {"Ring inte mamma i kväll, hon sover.", Mood::command, true},
        {"Lägg inte till bröd på listan.", Mood::command, true},
        {"Du behöver inte påminna mig om läkaren i morgon.", Mood::command, true},
        {"Du brauchst mich nicht an den Müll zu erinnern.", Mood::wish, true},
        {"Ich möchte, dass du mich morgen nicht erinnerst", Mood::wish, true},
        {"Kannst du mich nicht morgen erinnern?", Mood::request, true},
        // the past
        {"Did I add milk to the shopping list?", Mood::question, false},
        {"Did you text Anna yesterday?", Mood::question, false},
        {"Hab ich den Zahnarzt schon eingetragen?", Mood::question, false},
        {"Har jag lagt in tandläkaren i kalendern?", Mood::question, false},
        // facts
        {"Kannst du mich daran erinnern, was ein Kalenderjahr ist?", Mood::question, false},
        {"Can you remind me what the capital of Australia is?", Mood::question, false},
        {"Kan du påminna mig om vad huvudstaden i Norge heter?", Mood::question, false},
        {"Remind me who wrote Faust", Mood::question, false},
        {"Remind me, what's the capital of France?", Mood::question, false},
        // poems and stories
        {"Write me a poem about reminding my mom to call me", Mood::question, false},
        {"Kannst du mir ein Gedicht schreiben, das mich an den Sommer erinnert?", Mood::question, false},
        {"Kan du skriva en dikt om att ringa mamma?", Mood::question, false},
        // abilities
        {"Can you remember things from one chat to the next?", Mood::question, false},
        {"Kannst du auch Tabellen erstellen?", Mood::question, false},
        {"Kan du skapa tabeller?", Mood::question, false},
        {"Kannst du dir überhaupt Termine merken?", Mood::question, false},
        // hypotheticals and advice
        {"Would you call Anna if you were me?", Mood::question, false},
        {"Skulle du ringa Anna om du var jag?", Mood::question, false},
        {"Würdest du so einen Brief an den Vermieter schreiben?", Mood::question, false},
        {"Würdest du so einen netten Brief an den Vermieter schreiben?", Mood::question, false},
        {"Kannst du mir so eine Nachricht schreiben?", Mood::question, false},
        {"Kannst du mir zeigen, wie man einen Termin einträgt?", Mood::question, false},
        {"How do I add milk to the shopping list?", Mood::question, false},
        // statements
        {"I need to call Anna tomorrow at 9.", Mood::statement, false},
        {"Vi behöver ringa mamma i morgon.", Mood::statement, false},
        {"Anna's Geburtstag ist am Freitag.", Mood::statement, false},
        {"Call's over, thanks.", Mood::statement, false},
    };
    for (const MoodCase& c : cases) {
        expectFirstClause(c);
        // The mood alone does not settle this: "Don't add bread to the list." has the mood of a
        // command and must still give false.
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(c.message))) << c.message;
    }
}

TEST(ClauseReader, EachClauseIsReadOnItsOwn) {
    const QString mixed = u"I need to call Anna tomorrow, remind me at 9"_s;
    const QList<ClauseReader::Clause> clauses = ClauseReader::clauses(mixed);
    // Ends the test on a wrong count, because at(1) below would otherwise read past the list.
    ASSERT_EQ(clauses.size(), 2);
    EXPECT_EQ(moodName(clauses.at(0).mood), "statement");
    EXPECT_EQ(moodName(clauses.at(1).mood), "command");
    EXPECT_TRUE(ClauseReader::asksToAct(mixed));

    // In each of these the asking clause comes second, after a statement or a question, either as
    // an imperative or as a polite request. The "sie" in "hake sie ab" points back to the milk,
    // yet the clause counts as asking by itself.
    for (const char* message : {"Jag måste ringa Anna i morgon, påminn mig kl 9", "Ich habe Milch gekauft, hake sie ab",
                                "Wie wird das Wetter? Erinnere mich an den Schirm",
                                "Ich muss morgen Anna anrufen, kannst du mich um 9 daran erinnern?"})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;

    // Narrated commands are no clauses at all; quoted ones are no part of one.
    for (const char* message : {"Ich habe Bob gestern schon angerufen.", "I already called Bob yesterday."})
        EXPECT_TRUE(ClauseReader::clauses(QString::fromUtf8(message)).isEmpty()) << message;
    const QList<ClauseReader::Clause> quoting =
        ClauseReader::clauses(u"Meine Mutter sagt ständig „Erinnere mich morgen an den Zahnarzt“"_s);
    ASSERT_EQ(quoting.size(), 1);
    // The words in quotation marks are what the mother says. They must neither open a second
    // clause nor stay in the text of the first.
    EXPECT_FALSE(quoting.first().text.contains(u"Zahnarzt"_s));
}

// Typed without a mark, a step's imperative pointing back at what was said opens a clause; after
// a subject, "to" or a negation it is the verb of the statement.
TEST(ClauseReader, ACommandTypedOnWithoutAMarkIsAClauseOfItsOwn) {
    // No comma or full stop stands before "trag", so the split rests on the words alone: the
    // imperative with "das" pointing back to the appointment.
    for (const char* message : {"also ich muss morgen um 10 zum friseur trag das bitte ein",
                                "morgen um 10 friseur trag das ein"}) {
        const QList<ClauseReader::Clause> clauses = ClauseReader::clauses(QString::fromUtf8(message));
        // Unlike the ASSERT in expectFirstClause, this one ends the whole test at the first wrong
        // count.
        ASSERT_EQ(clauses.size(), 2) << message;
        EXPECT_EQ(moodName(clauses.at(1).mood), "command") << message;
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    }
    // Four ways in which such words ask nothing: after the subject "ich", after "to", after
    // "don't", and taken back by "Strunta i det" in the next sentence. The last shows that finding
    // a command in the first sentence does not yet settle the message.
    for (const char* message : {"ich trag das morgen um 10 ein", "I don't know where to put it",
                                "we need milk don't put it on the list",
                                "Påminn mig om soporna i morgon. Strunta i det, Anna gör det."})
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// True when the message refuses something and no clause asks for something else. It is not the
// opposite of asksToAct: "Was steht morgen an?" commands nothing, but refuses nothing either, and
// gives false.
TEST(ClauseReader, AMessageThatOnlyRefusesTakesNoStep) {
    for (const char* message : {"Don't schedule anything on Saturday at 8 pm.", "Zeig mir bitte nicht den Kalender",
                                "Visa inte vädret"})
        EXPECT_TRUE(ClauseReader::onlyRefuses(QString::fromUtf8(message))) << message;
    // "Don't call Bob, text him instead" holds a refusal and a command, so it does more than
    // refuse. In "Remind me not to eat sugar" the "not" is part of the reminder.
    for (const char* message : {"Don't call Bob, text him instead", "Was steht morgen an?", "Setz Milch auf die Liste",
                                "Remind me not to eat sugar"})
        EXPECT_FALSE(ClauseReader::onlyRefuses(QString::fromUtf8(message))) << message;
}

// Tells a question about a method or a habit from one about a fact. The word "how", "wie" or "hur"
// cannot decide it, since several of the counter-examples hold one too.
TEST(ClauseReader, AQuestionOfHowToDoSomethingAsksForAdviceOnly) {
    // The question may sit inside a polite frame: "Can you please tell me how often to water the
    // plants?" counts like a direct "How do I ...". With "how often" and "how long" it is the
    // "to", "should", "soll" or "ska" that makes it advice.
    for (const char* message : {"How do I remind myself to drink water?", "Wie kann ich besser schlafen?",
                                "Kannst du mir zeigen, wie man einen Termin einträgt?", "Hur gör jag en lista?",
                                "Can you please tell me how often to water the plants?",
                                "Kannst du mir bitte sagen, wie oft ich die Pflanzen gießen soll?",
                                "Kan du säga hur ofta jag ska vattna växterna?",
                                "How long should I boil an egg?"})
        EXPECT_TRUE(ClauseReader::asksHowTo(QString::fromUtf8(message))) << message;
    // These ask what was or will be. "Wie oft war ich diese Woche joggen?" is the near miss to
    // "wie oft ich die Pflanzen gießen soll", and "Remind me tomorrow how the meeting went" wants
    // a reminder, not an explanation.
    for (const char* message : {"How did I sleep last night?", "Wie wird das Wetter morgen?",
                                "Remind me tomorrow how the meeting went", "Hur mycket sov jag?",
                                "How much water did I drink today?", "Wie oft war ich diese Woche joggen?",
                                "Remind me tomorrow at 8 to water the plants"})
        EXPECT_FALSE(ClauseReader::asksHowTo(QString::fromUtf8(message))) << message;
}

// A word of another language in a request is a name or a title, not its negation.
TEST(ClauseReader, NegationsCountInTheMessagesOwnLanguage) {
    // Each message holds a word that negates in another language: "nicht" and "Kein" in English
    // requests, "Never" in a German one. "Inga" is a name in the German "Ruf Inga an" but means
    // "no" in Swedish, and "Not-Aus-Test" contains an English "not". If the negative words of all
    // three languages counted everywhere, these requests would turn into refusals.
    for (const char* message : {"Remind me tomorrow at 9 to buy nicht alkoholische Getränke for the party",
                                "Erinnere mich morgen um 9 an das Buch Never Let Me Go von Ishiguro",
                                "Please remind me tomorrow morning at nine to order the Kein Bier vor Vier poster",
                                "Ruf Inga an", "Erinnere mich morgen um 9 an den Not-Aus-Test"})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Near misses: the same words refuse in their own language, and a message too short to
    // tell still refuses in any of the three.
    for (const char* message : {"Bitte erinnere mich morgen um 9 nicht an den Zahnarzt, das hat sich erledigt",
                                "Please never remind me about the dentist again, I have switched to another one",
                                "Påminn mig inte i morgon om tandläkaren, jag har redan bokat om tiden",
                                "Ring inte Anna", "Don't call Anna", "Ruf Anna nicht an", "Inga samtal i dag, tack"})
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// The frame around the request goes, the verb comes first in its imperative form, and a closing
// question mark, "pls" or 🙏 is dropped. In "Kannst du mich morgen um 7 ans Joggen erinnern?" the
// frame is "Kannst du" and the verb "erinnern", which leaves "Erinnere mich morgen um 7 ans
// Joggen".
TEST(ClauseReader, PoliteRequestsAndWishesBecomeTheCommandTheStepsRead) {
    // Details that are easy to break: a "bitte" in the middle stays; words keep the case they were
    // typed in, as "batterien" does; a separable German verb is split again, with its particle at
    // the end or before a colon, as in "Trag einen Termin ein: Freitag 10 Uhr Friseur". In the
    // last row the context stays in front, and the new verb has a capital although it follows a
    // comma.
    const std::pair<const char*, const char*> cases[] = {
        {"Kannst du mich morgen um 7 ans Joggen erinnern?", "Erinnere mich morgen um 7 ans Joggen"},
        {"Kannst du mich morgen um 9 daran erinnern, Günter Deuschle anzurufen?",
         "Erinnere mich morgen um 9 daran, Günter Deuschle anzurufen"},
        {"Kannst du Anna schreiben, dass ich im Stau stehe?", "Schreib Anna, dass ich im Stau stehe"},
        {"kannst du batterien auf die liste schreiben pls", "Schreib batterien auf die liste"},
        {"Kannst du mich bitte morgen um 7 an den Arzt erinnern 🙏", "Erinnere mich bitte morgen um 7 an den Arzt"},
        {"Könntest du mich bitte am Freitag um 8 erinnern, die Pflanzen zu gießen?",
         "Erinnere mich bitte am Freitag um 8, die Pflanzen zu gießen"},
        {"Kannst du mir den Termin mit Bob am Freitag um 11 reinschreiben?",
         "Trag mir den Termin mit Bob am Freitag um 11 ein"},
        {"Vergiss nicht, mich morgen um 9 an den Zahnarzt zu erinnern", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Ich bitte dich, mich morgen um 9 an den Zahnarzt zu erinnern", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Ich wollte dich bitten, mich morgen an den Zahnarzt zu erinnern", "Erinnere mich morgen an den Zahnarzt"},
        {"Ich möchte, dass du mich morgen um 9 an den Zahnarzt erinnerst", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Ich hätte gern eine Erinnerung morgen um 9: Zahnarzt", "Erinnere mich morgen um 9: Zahnarzt"},
        {"Ich möchte einen Termin eintragen: Freitag 10 Uhr Friseur", "Trag einen Termin ein: Freitag 10 Uhr Friseur"},
        {"Could you put the dentist in my calendar for Friday at 10?", "Put the dentist in my calendar for Friday at 10"},
        {"I'd ask you to remind me tomorrow at 9 to call Anna", "Remind me tomorrow at 9 to call Anna"},
        {"I need a reminder tomorrow at 8 to call the bank", "Remind me tomorrow at 8 to call the bank"},
        {"Ich brauche eine Erinnerung: morgen um 9 Zahnarzt", "Erinnere mich: morgen um 9 Zahnarzt"},
        {"Jag vill att du påminner mig i morgon om tandläkaren", "Påminn mig i morgon om tandläkaren"},
        {"Jag ber dig att påminna mig i morgon om tandläkaren", "Påminn mig i morgon om tandläkaren"},
        {"Skulle du kunna påminna mig i morgon om tandläkaren?", "Påminn mig i morgon om tandläkaren"},
        {"Kan du komma ihåg att Anna gillar te?", "Kom ihåg att Anna gillar te"},
        {"Jag vill ringa mamma", "Ring mamma"},
        // "so" before the words describing a message asks for no comparison
        {"Kannst du Anna so eine nette SMS schreiben, dass ich später komme?",
         "Schreib Anna so eine nette SMS, dass ich später komme"},
        // a kindness asked for first
        {"Vill du vara snäll och ringa mamma?", "Ring mamma"},
        {"Kan du vara så snäll och påminna mig i morgon om tandläkaren?", "Påminn mig i morgon om tandläkaren"},
        {"Sei doch so gut und ruf Oma an", "Ruf Oma an"},
        {"Kannst du so lieb sein und mich morgen an den Müll erinnern?", "Erinnere mich morgen an den Müll"},
        {"Would you be so kind and call Bob?", "Call Bob"},
        {"Be so kind as to remind me tomorrow at 9 about the dentist",
         "Remind me tomorrow at 9 about the dentist"},
        {"Ich muss morgen Anna anrufen, kannst du mich um 9 daran erinnern?",
         "Ich muss morgen Anna anrufen, Erinnere mich um 9 daran"},
    };
    for (const auto& [message, command] : cases)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
}

// A message that needs no rewriting comes back as it went in, so a caller does not have to find
// out first whether it is a request.
TEST(ClauseReader, QuestionsRefusalsAndLongOrSeveralLinedTextsStayAsTheyAre) {
    // Many of these open like the rewritten rows but go on differently. "Kannst du so lieb sein
    // wie Oma?" compares and asks no kindness, "Vill du vara snäll mot mamma?" has no step after
    // it, and "Vergiss nicht, dass Anna morgen Geburtstag hat" goes on with a fact.
    for (const char* message : {"Kannst du mich daran erinnern, was ein Kalenderjahr ist?", "Kannst du schwimmen?",
                                "Kannst du auch Tabellen erstellen?", "Can you remind me what the capital of Australia is?",
                                "Would you call Anna if you were me?", "Kannst du mir nicht Oma anrufen?",
                                "Vergiss nicht, dass Anna morgen Geburtstag hat", "Hast du Oma angerufen?",
                                "Ich möchte meine neuen Mails sehen", "Vill du vara snäll mot mamma?",
                                "Kannst du so lieb sein wie Oma?", "Would you be so kind as a friend would be?"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(ClauseReader::command(text), text) << message;
    }
    // One sentence of 10 + 300 + 10 = 320 characters, longer than command rewrites.
    const QString longText = u"Kannst du "_s + QString(300, u'x') + u" erinnern?"_s;
    EXPECT_EQ(ClauseReader::command(longText), longText);
}

// Length is judged by the sentence that asks, not by the whole text. This message is a little
// longer than the one left alone above, yet its first sentence is short and gets rewritten, while
// the rest comes back word for word.
TEST(ClauseReader, OfALongRequestTheSentenceThatAsksBecomesTheCommand) {
    // Holds an imperative of its own, "Bitte bring die Decken und den Grill mit", and the names of
    // other people. All of it is text for the mail and must not be taken for the command.
    const QString details = u" am Samstag treffen wir uns um 14 Uhr am Bahnhof, dann fahren wir zum See. Bitte bring "
                            "die Decken und den Grill mit, Anna kümmert sich um den Salat und Bob um die Getränke. "
                            "Falls es regnet, weichen wir auf die Hütte von Alice aus, der Schlüssel liegt unter dem "
                            "Blumentopf neben der Tür."_s;
    EXPECT_EQ(ClauseReader::command(u"Kannst du Bob eine Mail schreiben, dass"_s + details),
              u"Schreib Bob eine Mail, dass"_s + details);
    // A long text that asks nothing of us stays as it is.
    const QString told = u"Anna hat Bob eine Mail geschrieben, dass"_s + details;
    EXPECT_EQ(ClauseReader::command(told), told);
}

TEST(ClauseReader, AModalPronounOrQuestionWordAloneNamesNothing) {
    // The case of the first letter does not matter: "Vad" and "Es" count as well as "what" and
    // "mich".
    for (const char* title : {"Kannst", "Könntest", "Vad", "what", "Es", "mich", "Can"})
        EXPECT_TRUE(ClauseReader::namesNothing(QString::fromUtf8(title))) << title;
    // The whole title has to match, for "Vadstena" only begins with "Vad" and "Kannst du Milch
    // kaufen" only opens with a modal. "Will" is not treated as a modal; it is also a first name
    // and so can be a real title.
    for (const char* title : {"Milch", "Kannst du Milch kaufen", "Vadstena", "Tee", "Will"})
        EXPECT_FALSE(ClauseReader::namesNothing(QString::fromUtf8(title))) << title;
}

// What opens no frame of the table states something, unless it opens with a step's own
// imperative, names what a step makes, or reports a task done.
TEST(ClauseReader, AClauseThatOpensNoFrameIsNoCommandOfItsOwn) {
    // Several rows hold a step's verb that is not meant for the assistant. "anrufen soll" depends
    // on "Ich frage mich, ob", "tragt euch" speaks to colleagues and "vergesst nicht" to children,
    // and "Save the date" is a fixed phrase that saves nothing.
    const MoodCase statements[] = {
        {"Mein Chef liest meine Mails.", Mood::statement, false},
        {"My boss reads my emails.", Mood::statement, false},
        {"Min chef läser mina mejl.", Mood::statement, false},
        {"I wonder whether I should call Anna tomorrow.", Mood::statement, false},
        {"Ich frage mich, ob ich Anna morgen anrufen soll.", Mood::statement, false},
        {"Liebe Kollegen, bitte tragt euch bis Freitag in die Liste ein.", Mood::statement, false},
        {"Kinder, vergesst nicht, morgen eure Turnsachen mitzunehmen!", Mood::statement, false},
        {"Wichtig: Erinnern Sie Ihre Patienten 24 Stunden vorher an den Termin.", Mood::statement, false},
        {"Save the date: Anna and Jonas are getting married", Mood::statement, false},
    };
    for (const MoodCase& c : statements) {
        expectFirstClause(c);
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(c.message))) << c.message;
    }
    // A command needs no verb in front. "Neue Aufgabe: Müll rausbringen" names what to create, and
    // "Der Bericht ist erledigt" reports a task to check off. "Kannst du nicht mal Anna anrufen?"
    // is not negated, as "nicht mal" only softens the request, whereas "Kannst du mich nicht
    // morgen erinnern?" in the earlier table is.
    const MoodCase commands[] = {
        {"🙏 erinnere mich morgen um 9 an den zahnarzt", Mood::command, false},
        {"Tomorrow at 9 remind me about the dentist", Mood::command, false},
        {"milch auf die einkaufsliste setzen bitte", Mood::command, false},
        {"Neue Aufgabe: Müll rausbringen", Mood::command, false},
        {"New meeting: call Anna tomorrow at 10", Mood::command, false},
        {"SMS an Anna: bin in 10 Minuten da", Mood::command, false},
        {"Sms till Anna att jag kommer senare", Mood::command, false},
        {"Der Bericht ist erledigt", Mood::command, false},
        {"Report done", Mood::command, false},
        {"Tvätten är klar", Mood::command, false},
        {"Read my latest email", Mood::command, false},
        {"can u call grandma", Mood::request, false},
        {"Kannst du nicht mal Anna anrufen?", Mood::request, false},
        {"Kan du inte ringa Anna?", Mood::request, false},
    };
    for (const MoodCase& c : commands) {
        expectFirstClause(c);
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(c.message))) << c.message;
    }
    // A message told of, not asked for.
    EXPECT_FALSE(ClauseReader::asksToAct(u"Jag fick ett sms till Anna att jag kommer senare"_s));
}

TEST(ClauseReader, AStepTakenBackSupposedOrAskedOfSomeoneElseDoesNotAct) {
    // Makes Tom and Bob known people while the table speaks to them by name. It needs a variable
    // of its own: a temporary would be destroyed, and the list emptied, before the first message
    // is read.
    const AddressBook book{{"Tom", "Weber"}, {"Bob", "Miller"}};
    // The first seven rows take the step back in words that follow it, such as "never mind",
    // "streich das" or "låt bli". The next four only suppose that the user asks. The last five
    // speak to a relative, a contact or a group before the comma.
    for (const char* message : {
             "Remind me tomorrow at 9 about the dentist. Actually, never mind, it got cancelled.",
             "Erinnere mich morgen an den Müll. Ach, egal, Anna macht das.",
             "Bitte trag das Kino am Samstag um 20 Uhr ein – nein, streich das, wir gehen doch nicht.",
             "Ruf Oma an. Nee, warte, lass es.",
             "Kannst du Bob anrufen? Ne, doch nicht, hat sich erledigt.",
             "Ring mormor. Nej vänta, låt bli, hon sover.",
             "Kan du ringa Bob? Nej förresten, det har löst sig.",
             "If I asked you to remind me tomorrow at 9 about the dentist, would you do it?",
             "Wenn ich dich bitten würde, Oma anzurufen, würdest du das machen?",
             "Wenn ich sagen würde, setz Milch auf die Einkaufsliste, wo landet das dann?",
             "Suppose I asked you to text Alice, would you need her number?",
             "Papa, ruf bitte Oma an, sie wartet schon!",
             "Tom, can you pick up milk on the way home?",
             "Hi team, please add yourselves to the list by Friday.",
             "Bob, remind me about the report tomorrow, ok?",
             "Hej allihop, skriv upp er på listan före fredag.",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Their neighbours that ask: a retraction before the command, a condition, a correction.
    for (const char* message : {
             "Never mind the cinema, remind me tomorrow at 8 to call Anna instead.",
             "Egal wann, ruf Oma an.",
             "Falls ich es vergesse, erinnere mich morgen um 9 an Oma.",
             "If you can, please call Mom.",
             // "bad" is a Swedish word for "asked", not in an English condition.
             "If the weather is bad tomorrow, remind me at 8 to take the umbrella.",
             "If it's a bad day, call Mom.",
             "Wenn’s geht, trag den Zahnarzt am Freitag um 10 ein.",
             "Not Bob – please call Grandma.",
             "Nein, doch: erinnere mich morgen um 10 an den Zahnarzt.",
             "Ruf nicht Bob an, sondern Anna.",
             "Sätt inte grädde utan mjölk på inköpslistan.",
             "Vergiss es nicht: erinnere mich morgen an den Müll.",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// A condition that supposes the user says or asks something hands over what follows it; one
// that names the user's own plan, with its own object or negated, is a real condition.
TEST(ClauseReader, ASupposedSayingHandsOverWhatFollowsAndAPlanDoesNot) {
    // The conditions use verbs of writing, but about something the user means to do: "den Bericht
    // schreibe" has an object, and "Falls ich dir morgen nicht schreibe" is negated. The
    // imperative after the comma is therefore the user's own and acts.
    for (const char* message : {
             "Wenn ich heute Abend den Bericht schreibe, erinnere mich morgen um 9, ihn abzuschicken",
             "Falls ich dir morgen nicht schreibe, erinnere mich um 18 Uhr ans Training",
             "Wenn ich morgen Bob schreibe, erinnere mich um 9 daran, Milch zu kaufen",
             "If I write the report tonight, remind me tomorrow at 9 to send it",
             "If I don't text you tomorrow, remind me at 6pm about the dentist",
             "Om jag skriver rapporten i kväll, påminn mig i morgon kl 9 att skicka den",
             "Om jag inte skriver till dig i morgon, påminn mig kl 18 om träningen",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    for (const char* message : {
             "Wenn ich sage „erinnere mich morgen an den Müll“, was passiert dann?",
             "Wenn ich sagen würde, setz Milch auf die Einkaufsliste, wo landet das dann?",
             "Wenn ich dir schreibe: ruf Oma an, machst du das dann?",
             "Falls ich dich mal bitte, Anna eine SMS zu schreiben, brauchst du dann ihre Nummer?",
             "If I tell you to call Bob, will you do it?",
             "If I say, remind me tomorrow at 9, what happens?",
             "If I asked you to remind me tomorrow at 9 about the dentist, would you do it?",
             "Om jag säger \"ring mamma\", vad gör du då?",
             "Om jag bad dig påminna mig i morgon kl 9 om tandläkaren, skulle du göra det?",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// Reads one sentence by itself, without the request it may refer to. The retraction has to be
// complete: with an object, as in "Never mind the cake", or a negation, as in "Vergiss es nicht!",
// the same words mean something else.
TEST(ClauseReader, ASentenceTakesBackWhatWasAskedOnlyWithARetractionOfItsOwn) {
    // An answer word in front and a reason behind change nothing: "Nein, vergiss es, ich ruf sie
    // selbst an." counts just like the bare "Forget it".
    for (const char* sentence : {"Never mind, I'll call her myself.", "Nein, vergiss es, ich ruf sie selbst an.",
                                 "Ach, egal.", "Glöm det, jag ringer själv.", "Nej, strunta i det", "Forget it"})
        EXPECT_TRUE(ClauseReader::takesBack(QString::fromUtf8(sentence))) << sentence;
    for (const char* sentence : {"Never mind the cake, I'll bring one.", "Vergiss es nicht!", "Lass es dir gut gehen.",
                                 "Glöm det inte", "I never mind the rain.", "Ruf Oma an, vergiss es nicht"})
        EXPECT_FALSE(ClauseReader::takesBack(QString::fromUtf8(sentence))) << sentence;
}

TEST(ClauseReader, AMessageTakenBackInTheNextSentenceIsNotWritten) {
    // The retraction comes after the text meant for Anna or Bob. It must be read as speaking to
    // the assistant again, not as more of the message.
    for (const char* message : {
             "Schreib Anna, dass ich später komme. Nein, vergiss es, ich ruf sie selbst an.",
             "Text Anna that I'm late. Never mind, I'll call her myself.",
             "Sag Bob, dass das Meeting ausfällt. Ach, egal, ich sag's ihm morgen selbst.",
             "Skriv till Anna att jag är sen. Glöm det, jag ringer henne själv.",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // In "Schreib Anna: Nein, vergiss es, ich komme nicht." the retracting words follow the colon
    // within the same sentence and are for Anna. "Never mind the cake" and "Glöm inte kakan" are
    // sentences of their own, but take nothing back.
    for (const char* message : {
             "Schreib Anna, dass ich später komme. Sie soll nicht warten.",
             "Schreib Anna: Nein, vergiss es, ich komme nicht.",
             "Text Anna: I'm late. Never mind the cake, I'll bring one.",
             "Skriv till Anna att jag är sen. Glöm inte kakan.",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// Supposed steps, a past that did not happen, commands to someone else and questions of how
// people do things speak of a step that no one asks for: no step answers, not even one that
// reads the calendar or the contacts.
TEST(ClauseReader, ASupposedStepOrOneAskedOfSomeoneElseAsksNoStep) {
    for (const char* message : {
             "Hättest du mich an den Termin erinnert, wäre ich pünktlich gewesen.",
             "Had you reminded me, I would have been on time for the meeting.",
             "Om du hade påmint mig om mötet, hade jag kommit i tid.",
             "Suppose I asked you to text Alice, would you need her number?",
             "If I were to schedule lunch with Bob on Friday, which restaurant would you pick?",
             "What if I asked you to add the dentist to my calendar, which calendar would it go in?",
             "Wenn ich am Freitag mit Bob essen gehen würde, welches Restaurant würdest du empfehlen?",
             "Angenommen, ich würde dich bitten, Anna anzurufen – bräuchtest du ihre Nummer?",
             "Om jag skriver \"ring mamma\", vad händer då?",
             "Tänk om jag bad dig lägga in mötet på fredag, hamnar det i rätt kalender?",
             "Honey, please put the parents' evening on Thursday in the family calendar.",
             "Schatz, trag bitte den Elternabend am Donnerstag in den Familienkalender ein.",
             "Älskling, lägg in föräldramötet på torsdag i familjekalendern.",
             "How did people schedule meetings before calendars existed?",
             "Wie haben die Leute früher Termine geplant, bevor es Kalender gab?",
             "Hur planerade folk möten innan det fanns kalendrar?",
             "Tell me a joke about a dentist and a calendar.",
             "Erzähl mir einen Witz über einen Zahnarzt und einen Kalender.",
             "Berätta ett skämt om en tandläkare och en kalender.",
         })
        EXPECT_TRUE(ClauseReader::asksNoStep(QString::fromUtf8(message))) << message;
    // Their neighbours: a question about the user's own time, a real condition, a plain
    // request or question, a question about what the assistant did.
    for (const char* message : {
             "If I were to schedule lunch with Bob on Friday, would I have time?",
             "Wenn ich am Freitag mit Bob essen gehen würde, hätte ich Zeit?",
             "Falls ich es vergesse, erinnere mich morgen um 9 an Oma.",
             "Om jag glömmer, påminn mig i morgon kl 9 om tandläkaren.",
             "Wenn Anna fragt, wann ich komme: schreib ihr, dass ich um 8 da bin.",
             "Wenn Oma anruft: sag ihr, dass ich um 8 komme.",
             "Hättest du morgen Zeit, mich an den Zahnarzt zu erinnern?",
             "Please put the parents' evening on Thursday in the family calendar.",
             "How many meetings do I have tomorrow?",
             "How do I get to the station?",
             "Wie komme ich zum Hauptbahnhof?",
             "Hur tar jag mig till centralstationen?",
             "Wie viele Termine habe ich morgen?",
             "Hur många möten har jag i morgon?",
             "Did you text Anna yesterday?",
             "Erinnere mich morgen, das Gedicht für Oma zu schreiben.",
         })
        EXPECT_FALSE(ClauseReader::asksNoStep(QString::fromUtf8(message))) << message;
    // What someone else might do is a real condition, so the imperative after it acts. The first
    // message also holds "wann ich komme", an indirect question inside the condition that must not
    // turn the whole into a question.
    for (const char* message : {"Wenn Anna fragt, wann ich komme: schreib ihr, dass ich um 8 da bin.",
                                "Om Anna frågar, skriv till henne att jag är där kl 8.",
                                "If Anna asks, text her that I'll be there at 8."})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// "Call Bob was on my list": a step's words as the subject of a sentence are no command.
TEST(ClauseReader, AStepsWordsAsTheSubjectOfASentenceAreNoCommand) {
    // After the step's words comes the sentence's real verb: "was", "has been", "har varit" or
    // "stand". That makes "Call Bob" a subject, the name of an entry on a list, and nobody is to
    // be called.
    for (const char* message : {
             "Call Bob was on my list for weeks. Why do I keep putting off phone calls?",
             "Text Alice was the last thing on my to-do list yesterday; now she's upset I forgot.",
             "Call the dentist has been on my list for weeks.",
             "Ring tandläkaren har varit på min lista i veckor.",
             "Ruf Oma an stand seit Wochen auf meiner Liste.",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Near misses with a verb behind the name as well. In "Text Anna the meeting is at 9" the "is"
    // belongs to the text to send, and in "Call Bob, he was asking for you" a comma and a new
    // subject come first. The "var" in "var tredje dag" is Swedish for "every", not for "was".
    for (const char* message : {"Text Anna the meeting is at 9", "Call Bob, he was asking for you",
                                "Ring mamma var tredje dag", "Ruf Oma an, sie ist allein"})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// A report of a task done asks to check it off when the message ends with it; followed by
// anything else it tells what the rest is about.
TEST(ClauseReader, AReportOfATaskDoneAsksOnlyWhereTheMessageEndsWithIt) {
    for (const char* message : {
             "Die Wäsche ist erledigt, der Bericht auch. Ich bin trotzdem unzufrieden mit meinem Tag.",
             "Der Bericht ist erledigt. Jetzt will mein Chef aber noch eine Präsentation. Hilf mir, eine Gliederung "
             "zu finden.",
             "Der Müll ist erledigt, aber ich bin so müde.",
             "The laundry is done, the report is done, and I still feel unproductive.",
             "The report is done. Now my boss wants a presentation too. Help me find an outline.",
             "Call the dentist is done, and she was really nice. What can I send her as a thank you?",
             "Tvätten är klar, rapporten också. Jag känner mig ändå improduktiv.",
             "Rapporten är klar. Nu vill chefen ha en presentation också. Hjälp mig med en disposition.",
             "The laundry is done now, and I still feel unproductive.",
             "Tvätten är klar nu men allt luktar unket.",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // What may follow a report is narrow: a second report ("der Bericht auch"), thanks, a request
    // to tick it off, or a word of time such as "now". What comes before it is freer, as "Ruf Anna
    // an. Der Bericht ist erledigt." shows. Short forms such as "Milch erledigt" and "Erledigt:
    // Milch." count too.
    for (const char* message : {
             "Ich habe heute gewaschen, die Wäsche ist erledigt.",
             "Die Wäsche ist erledigt, der Bericht auch.",
             "Der Bericht ist erledigt, danke!",
             "Milch erledigt",
             "Erledigt: Milch.",
             "I went shopping this morning, the groceries are done.",
             "The report is done, thanks!",
             "Die Wäsche ist erledigt. Danke dir!",
             "Die Wäsche ist erledigt, bitte abhaken.",
             "The report is done, thank you so much!",
             "The report is done, check it off please.",
             "The report is done, tick it off please.",
             "Called mum – tick it off",
             "Tvätten är klar, tack så mycket!",
             "Jag har tvättat idag, tvätten är klar.",
             "Tvätten är klar, rapporten också.",
             "Ruf Anna an. Der Bericht ist erledigt.",
             // When it got done, said after the report.
             "The laundry is done now.",
             "Tvätten är klar nu.",
             "Die Steuererklärung ist endlich erledigt!",
             "The report is finally done, thanks!",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// Text copied from web pages and PDFs carries format characters beside the words.
TEST(ClauseReader, FormatCharactersAreReadAsTheNothingTheyShow) {
    // A soft hyphen, a zero-width space or a word joiner sits right behind the negative word.
    // Taken as part of that word, it would hide the negation, and "Setz Brot nicht auf die Liste."
    // would read as a command.
    for (const QString& message : {u"Setz Brot nicht\u00AD auf die Liste."_s,
                                   u"Don't\u200B remind me about the dentist tomorrow"_s,
                                   u"Påminn mig inte\u2060 om soporna"_s})
        EXPECT_TRUE(ClauseReader::onlyRefuses(message)) << message.toStdString();
    const QString asked = u"Did\u200B I add milk to the shopping list?"_s;
    EXPECT_FALSE(ClauseReader::asksToAct(asked));
    // The question is not rewritten, but the invisible character is gone from the result. So even
    // an unchanged message may differ from its input in such characters.
    EXPECT_EQ(ClauseReader::command(asked), u"Did I add milk to the shopping list?"_s);
    EXPECT_EQ(ClauseReader::command(u"Ruf\u200B Oma an"_s), u"Ruf Oma an"_s);
}

// askedText returns the part of a message that wants an answer or a result. The first list needs
// only some text to come back; the second checks that the part about mail does not.
TEST(ClauseReader, OnlyQuestionsForTheirAnswerAndRequestsAsk) {
    // A question counts even when it holds a negative word: "Habe ich am Sonntag keine Termine?"
    // asks about Sunday and must not be dropped as a refusal. A few words with a question mark, as
    // in "Mails über die Rechnung?", are enough.
    for (const char* message : {"Habe ich neue Mails?", "Do I have new emails?", "Har jag några nya mejl?",
                                "Hast du Mails?", "Zeig mir meine Mails", "Fasse meine Mails zusammen",
                                "Mails über die Rechnung?", "How many unread emails do I have?",
                                "I'd like to see my unread mail",
                                "Habe ich am Sonntag keine Termine?", "Har jag inga möten på söndag?"})
        EXPECT_FALSE(ClauseReader::askedText(QString::fromUtf8(message)).isEmpty()) << message;
    // Other text may still come back. "Don't read my emails, just tell me a joke." does ask for
    // the joke, and only the refused half has to be missing. Searching for "ail" without regard to
    // case finds both "Mails" and "emails".
    for (const char* message : {"Don't read my emails, just tell me a joke.", "Lies meine Mails bitte nicht.",
                                "Läs inte mina mejl.", "Did you read my emails?", "Hast du meine Mails gelesen?",
                                "Har du läst mina mejl?", "How do I read my emails faster?",
                                "Wie kann ich meine Mails schneller lesen?", "Hur läser jag mina mejl snabbare?",
                                "Can you read emails at all?", "Kannst du überhaupt Mails lesen?",
                                "Why would anyone read my emails?"})
        EXPECT_FALSE(ClauseReader::askedText(QString::fromUtf8(message)).contains(u"ail"_s, Qt::CaseInsensitive))
            << message;
    const QString told = u"Mein Chef liest meine Mails. Ist das erlaubt?"_s;
    // The statement about the boss is left out, and so is the question mark.
    EXPECT_EQ(ClauseReader::askedText(told), u"Ist das erlaubt"_s);
}

// Being reminded of one's own plans asks for the agenda; of anything else, or on a day or at a
// time, it asks for a reminder.
TEST(ClauseReader, RemindingOfOnesPlansAsksWhileRemindingOfAnythingElseActs) {
    // These give false twice: no reminder is to be set, yet the message is not without a step,
    // since the agenda answers it. The day stands in the subordinate clause, as in "was ich morgen
    // vorhabe", and says which plans are meant, not when to remind.
    for (const char* message : {"Kannst du mich daran erinnern, was ich morgen vorhabe?",
                                "Erinnere mich bitte daran, welche Termine ich am Freitag habe",
                                "Can you remind me what I have planned tomorrow?",
                                "Remind me what's on my schedule for Friday",
                                "Kan du påminna mig om vad jag har för mig i morgon?",
                                "Påminn mig om vilka möten jag har på fredag"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_FALSE(ClauseReader::asksToAct(text)) << message;
        EXPECT_FALSE(ClauseReader::asksNoStep(text)) << message;
    }
    for (const char* message : {"Erinnere mich morgen daran, was ich Anna sagen wollte",
                                "Kannst du mich morgen um 9 daran erinnern, was ich Anna mitbringen wollte?",
                                "Remind me tomorrow at 9 what to buy for Anna",
                                "Remind me on Friday what I promised Bob",
                                "Påminn mig i morgon om vad jag lovade Anna"})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// The steps read what the acting clause says: what follows it, a refused clause before it and
// the corrected part of a correction are no part of their title, person or day.
TEST(ClauseReader, TheStepsReadTheClauseThatActs) {
    // The rows fall into groups. A refused command in front goes, so "Don't call Bob, call Anna."
    // gives "call Anna". A "nicht ..., sondern" loses its refused part and keeps the frame, so
    // "Ruf nicht Bob an, sondern Anna." gives "Ruf Anna an." Thanks and unrelated later lines go.
    // "Don't call Bob, text him instead" stays whole, because "him" needs Bob.
    const std::pair<const char*, const char*> cases[] = {
        {"Don't call Bob, call Anna.", "call Anna"},
        {"Ring inte Bob, ring Anna.", "ring Anna"},
        {"Nicht Bob – ruf bitte Oma an.", "ruf bitte Oma an"},
        {"Ruf nicht Bob an, sondern Anna.", "Ruf Anna an."},
        {"Setz nicht Sahne, sondern Milch auf die Einkaufsliste.", "Setz Milch auf die Einkaufsliste."},
        {"Erinnere mich nicht morgen, sondern am Freitag um 9 an den Bericht.",
         "Erinnere mich am Freitag um 9 an den Bericht."},
        {"Trag den Zahnarzt nicht am Donnerstag ein, sondern am Freitag um 10.",
         "Trag den Zahnarzt am Freitag um 10 ein."},
        {"Lägg inte in tandläkaren på torsdag, utan på fredag kl 10.", "Lägg in tandläkaren på fredag kl 10."},
        {"Sätt inte grädde utan mjölk på inköpslistan.", "Sätt mjölk på inköpslistan."},
        // The refused command again, pointing back to what it named; another command after "sondern".
        {"Trag den Zahnarzt nicht am Donnerstag ein, sondern trag ihn am Freitag um 10 ein.",
         "Trag den Zahnarzt nicht am Donnerstag ein, trag ihn am Freitag um 10 ein."},
        {"Lägg inte tandläkaren på torsdag, utan lägg in den på fredag kl 10.",
         "Lägg inte tandläkaren på torsdag, lägg in den på fredag kl 10."},
        {"Ruf nicht Bob an, sondern schreib ihm eine SMS.", "Ruf schreib ihm eine SMS."},
        {"Add milk to the shopping list, not cream.", "Add milk to the shopping list"},
        {"Ach nee, warte: erinnere mich lieber um 10 an den Zahnarzt, nicht um 9.",
         "Ach nee, warte: erinnere mich lieber um 10 an den Zahnarzt"},
        {"Can you call Bob? Thanks!", "Call Bob"},
        {"Kannst du mich morgen um 9 an den Zahnarzt erinnern? Danke!", "Erinnere mich morgen um 9 an den Zahnarzt"},
        {"Kan du ringa mamma? Tack!", "Ring mamma"},
        {"Setz Brot auf die Liste\nKäse habe ich noch", "Setz Brot auf die Liste"},
        {"Remind me tomorrow at 8 to water the plants\nthanks", "Remind me tomorrow at 8 to water the plants"},
        {"setz milch auf die einkaufsliste pls", "setz milch auf die einkaufsliste"},
        // A title's own mark before the verb's particle: the particle stays with its verb.
        {"Hake Anna anrufen! ab", "Hake Anna anrufen! ab"},
        {"Ruf Anna an! Danke!", "Ruf Anna an"},
        {"Remind me tomorrow at 9 not to eat sugar", "Remind me tomorrow at 9 not to eat sugar"},
        {"Erinnere mich morgen, nicht zu spät zu kommen", "Erinnere mich morgen, nicht zu spät zu kommen"},
        // Context before the command stays: it may hold what the command refers to.
        {"Ich habe morgen um 9 einen Termin beim Zahnarzt. Trag das bitte in meinen Kalender ein.",
         "Ich habe morgen um 9 einen Termin beim Zahnarzt. Trag das bitte in meinen Kalender ein."},
        {"Wenn es morgen regnet, erinnere mich um 7 an den Schirm.",
         "Wenn es morgen regnet, erinnere mich um 7 an den Schirm."},
        {"Don't call Bob, text him instead", "Don't call Bob, text him instead"},
        // A list after a colon is what the command asks for.
        {"Setz auf die Einkaufsliste:\nMilch\nBuch\nEier", "Setz auf die Einkaufsliste:\nMilch\nBuch\nEier"},
        {"Setz auf die Einkaufsliste:\n- Milch\n- Buch\n- Eier", "Setz auf die Einkaufsliste:\n- Milch\n- Buch\n- Eier"},
        {"Add to my shopping list:\n- milk\n- bread\n- eggs", "Add to my shopping list:\n- milk\n- bread\n- eggs"},
    };
    // The comparison is exact, punctuation and capitals included. A corrected sentence keeps its
    // full stop, while a command cut out of a longer message loses it and keeps the small first
    // letter it had.
    for (const auto& [message, command] : cases)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
}

// A pronoun after a refusal points back in the message's own language only: the "IT" of a
// German or Swedish message is a department.
TEST(ClauseReader, ARefusalIsLeftOutUnlessThePronounsOfItsLanguagePointBack) {
    // Decides whether the refused half may be cut off. In "Ruf nicht Bob an, schreib ihm lieber
    // eine SMS" it must stay, or "ihm" would point to no one. "lägg den på fredag" keeps its first
    // half for the same reason, while in "ring den nya kollegan" the "den" belongs to a person
    // named right there, and the half about Bob goes.
    const std::pair<const char*, const char*> cases[] = {
        {"Ruf nicht Bob an, ruf Anna aus der IT an.", "ruf Anna aus der IT an"},
        {"Ring inte Bob, ring Anna på IT-avdelningen.", "ring Anna på IT-avdelningen"},
        {"Ruf nicht Bob an, schreib ihm lieber eine SMS", "Ruf nicht Bob an, schreib ihm lieber eine SMS"},
        {"Ring inte Bob, skicka ett sms till honom i stället", "Ring inte Bob, skicka ett sms till honom i stället"},
        {"Don't call Bob, text him instead", "Don't call Bob, text him instead"},
        // Swedish "den"/"det" point back only as the verb's object before a day, a time or a place.
        {"Lägg inte tandläkaren på torsdag, lägg den på fredag kl 10.",
         "Lägg inte tandläkaren på torsdag, lägg den på fredag kl 10."},
        {"Boka inte bordet till fredag, boka det till lördag", "Boka inte bordet till fredag, boka det till lördag"},
        {"Ring inte Bob, ring den nya kollegan", "ring den nya kollegan"},
        {"Ring inte Bob, ring Anna, det är bråttom", "ring Anna, det är bråttom"},
        // German "den" is an article.
        {"Ruf nicht Bob an, ruf den Chef an", "ruf den Chef an"},
    };
    for (const auto& [message, command] : cases)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
}

TEST(ClauseReader, AJokeAPoemOrAStoryIsAllSomeMessagesAskFor) {
    // The jokes, poems and stories are about things a step could answer, such as appointments, the
    // calendar or the shopping list. Such a word must not start that step here.
    for (const char* message : {"Tell me a joke about a dentist and a calendar.", "Erzähl mir einen Witz über Termine",
                                "Skriv en dikt om min kalender", "Kannst du mir eine Geschichte über meine Einkaufsliste erzählen?"})
        EXPECT_TRUE(ClauseReader::asksNoStep(QString::fromUtf8(message))) << message;
    // A real question beside the joke is enough for false, as in "Was steht heute an? Erzähl mir
    // einen Witz". In "Erinnere mich morgen, das Gedicht zu schreiben" the poem is only what the
    // reminder is about.
    for (const char* message : {"Erinnere mich morgen, das Gedicht zu schreiben", "What's on my calendar today? Tell me a joke too.",
                                "Zeig mir meine Termine", "Was steht heute an? Erzähl mir einen Witz"})
        EXPECT_FALSE(ClauseReader::asksNoStep(QString::fromUtf8(message))) << message;
}

// What a message says ends where a later sentence takes the request back; a message that
// itself says "vergiss es" is still sent.
TEST(ClauseReader, AMessageTakenBackAfterWhatItSaysIsNotSent) {
    // If the last sentence were taken as more text for Anna or Bob, the message would go out
    // although the user has called it off.
    for (const char* message : {"Schreib Anna, dass ich später komme. Nein, vergiss es, ich ruf sie selbst an.",
                                "Skriv till Anna att jag blir sen. Nej, glöm det, jag ringer henne själv.",
                                "Sag Bob, dass ich heute nicht komme. Ach, egal, ich sag es ihm morgen."})
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Further sentences are usually more of the message, like "Jag är framme kl 8." In the third
    // row "Vergiss es einfach." would be a retraction by its words, but after "Schreib Anna:" it
    // is for Anna to read.
    for (const char* message : {"Skriv till Anna att jag blir sen. Jag är framme kl 8.",
                                "Schreib Anna, dass ich später komme. Sie soll schon mal anfangen.",
                                "Schreib Anna: Ich komme nicht. Vergiss es einfach."})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// Typed without a verb first: "milch auf die einkaufsliste setzen bitte" is the command
// "Setz milch auf die einkaufsliste". A question or a statement in the same words is not.
TEST(ClauseReader, AGermanInfinitiveRequestIsReadAsItsCommand) {
    // The infinitive becomes the imperative in front, and a separable prefix goes back to the end:
    // "Oma heute Abend anrufen" gives "Ruf Oma heute Abend an". Rows with the same text on both
    // sides must stay alone, for instance with a question mark or with "ist eine gute Idee" after
    // the infinitive. "Ich will" is a wish and is rewritten, while "Wir müssen" states a duty and
    // is not.
    const std::pair<const char*, const char*> cases[] = {
        {"milch auf die einkaufsliste setzen bitte", "Setz milch auf die einkaufsliste"},
        {"Oma heute Abend anrufen", "Ruf Oma heute Abend an"},
        {"zahnarzt freitag 10 uhr eintragen pls", "Trag zahnarzt freitag 10 uhr ein"},
        {"Milch auf die Einkaufsliste setzen?", "Milch auf die Einkaufsliste setzen?"},
        {"Milch auf die Einkaufsliste setzen ist eine gute Idee", "Milch auf die Einkaufsliste setzen ist eine gute Idee"},
        {"Ich will Oma heute Abend anrufen", "Ruf Oma heute Abend an"},
        {"Wir müssen Oma heute Abend anrufen", "Wir müssen Oma heute Abend anrufen"},
        // A name that is an English verb opens no English command before a German infinitive.
        {"Mark Lee anrufen", "Ruf Mark Lee an"},
        {"Mark Lee morgen anrufen", "Ruf Mark Lee morgen an"},
        {"Mark the report as done", "Mark the report as done"},
        {"Notier Anna anrufen", "Notier Anna anrufen"},
        // A title before the step's own verb, a label: the steps read them as written.
        {"Anna schreiben abhaken", "Anna schreiben abhaken"},
        {"Erledigt: Anna schreiben", "Erledigt: Anna schreiben"},
    };
    for (const auto& [message, command] : cases)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
}

// Lead-in words are read in the message's own language ("Men" is an English noun); the
// requests behind them still act.
TEST(ClauseReader, LeadInWordsOfTheMessagesLanguageStillLeadIntoARequest) {
    // "Men" is Swedish for "but" and "Also" German for "so", though both are English words too,
    // and the last message puts an English "Please" before a German request. Read in the wrong
    // language, or as someone being addressed, these openings would cost the user the request.
    for (const char* message : {"Men ring mamma i kväll, hon väntar på det", "Also, ruf bitte heute Abend Oma an",
                                "So, call Anna tomorrow morning please", "Please ruf heute Abend noch Oma an"})
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// A title, a month or the clock written with a full stop ends no sentence: the request is read
// whole. A full stop after a word, or after a number before a capital, still ends one.
TEST(ClauseReader, AbbreviationsEndNoSentenceOfARequest) {
    // Each message has a full stop inside it and must still be one clause. Cut at the title,
    // "Remind me to call Dr. Smith tomorrow at 10am" would lose both the name and the time.
    for (const char* message : {
             "Remind me to call Dr. Smith tomorrow at 10am",
             "Trag morgen um 10 Termin bei Dr. Müller ein",
             "Remind me tomorrow at 7 p.m. to call Anna",
             "Erinnere mich am 19. Sept. an die Steuer",
             "Erinnere mich am 3. Jan. um 9 an die Steuer",
             "Påminn mig i morgon kl. 19 om tandläkaren",
             "Lägg in tandläkaren den 3 okt. kl. 9",
         }) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(ClauseReader::clauses(text).size(), 1) << message;
        EXPECT_TRUE(ClauseReader::asksToAct(text)) << message;
        // These are commands already, so nothing may change. It also shows that the words after
        // the abbreviation are not dropped the way the thanks in the next table are.
        EXPECT_EQ(ClauseReader::command(text), text) << message;
    }
    // Here the full stop does end the sentence, and the thanks after it are left out together with
    // the stop. "Erinnere mich um 10. Danke!" has a number before the stop just as "am 19. Sept."
    // has, so the number alone cannot decide.
    const std::pair<const char*, const char*> cases[] = {
        {"Ruf Anna an. danke", "Ruf Anna an"},
        {"Erinnere mich um 10. Danke!", "Erinnere mich um 10"},
        {"Remind me at 4 pm. Thanks!", "Remind me at 4 pm"},
        {"Ring Anna. Tack!", "Ring Anna"},
    };
    for (const auto& [message, command] : cases)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
}

// A greeting, an interjection, an answer word or the assistant's own name before a command
// addresses no one else, and the steps read the command without it. A name or a family word
// still says the command is for someone else.
TEST(ClauseReader, AGreetingOrTheAssistantsNameBeforeACommandAddressesNoOneElse) {
    // Each row checks that the request acts and that the greeting is gone from what the steps
    // read. The rest keeps its spelling, hence the small "setz" after "Moin". The assistant's name
    // may stand alone, after "Hey" or after a morning greeting.
    const std::pair<const char*, const char*> cases[] = {
        {"Guten Morgen, erinnere mich morgen um 9 an den Zahnarzt",
         "erinnere mich morgen um 9 an den Zahnarzt"},
        {"Moin, setz Milch auf die Einkaufsliste", "setz Milch auf die Einkaufsliste"},
        {"Velmora, erinnere mich morgen an die Steuer", "erinnere mich morgen an die Steuer"},
        {"Hello, call Bob", "call Bob"},
        {"Hey Velmora, call Bob", "call Bob"},
        {"Sure, put the dentist in my calendar on Friday at 10", "put the dentist in my calendar on Friday at 10"},
        {"Good morning, remind me at 9 to call Anna", "remind me at 9 to call Anna"},
        {"Okej, ring mamma", "ring mamma"},
        {"Hallå, påminn mig i morgon kl 9 om tandläkaren", "påminn mig i morgon kl 9 om tandläkaren"},
        {"God morgon Velmora, lägg till mjölk på inköpslistan", "lägg till mjölk på inköpslistan"},
    };
    for (const auto& [message, command] : cases) {
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
    }
    // A greeting does not help once a person or a group follows it: "Hello, call Bob" is for the
    // assistant, "Hey Anna, call Bob" is for Anna. This test sets up no address book, so the names
    // have to be recognised without one.
    for (const char* message : {
             "Papa, ruf Oma an",
             "Hallo Papa, ruf bitte Oma an",
             "Hey Anna, call Bob",
             "Moin Tom, setz Milch auf die Einkaufsliste",
             "Hej Erik, ring mamma",
             "Good morning team, please add yourselves to the list",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// "nicht nur …, sondern auch …" adds; "Vergiss es bloß nicht!" stresses the request; "Alles
// erledigt!" names no task; a broken byte inside "nicht" still refuses.
TEST(ClauseReader, AdditionsEmphasisAndReportsOfNothingReadAsTheyAreMeant) {
    // "nicht nur ..., sondern auch" keeps both parts and joins them with "und", where the plain
    // correction keeps only the second. A corrected time takes the place of the first: "at 9 – no,
    // make it 10 – to call Anna" gives "at 10 to call Anna", with the "at" of the time it
    // replaces. A corrected command, as in "Call Bob. No, call Anna.", replaces the one before it
    // entirely.
    const std::pair<const char*, const char*> commands[] = {
        {"Setz nicht nur Milch, sondern auch Brot auf die Einkaufsliste.", "Setz Milch und Brot auf die Einkaufsliste."},
        {"Sätt inte bara mjölk utan också bröd på inköpslistan", "Sätt mjölk och bröd på inköpslistan"},
        {"Add not only milk but also bread to my shopping list", "Add milk and bread to my shopping list"},
        // Near miss: a correction still corrects.
        {"Setz nicht Sahne, sondern Milch auf die Einkaufsliste.", "Setz Milch auf die Einkaufsliste."},
        // A correction without a negation corrects too.
        {"Erinnere mich morgen um 9, nein, um 10 an den Zahnarzt", "Erinnere mich morgen um 10 an den Zahnarzt"},
        {"Remind me tomorrow at 9 – no, make it 10 – to call Anna", "Remind me tomorrow at 10 to call Anna"},
        {"Påminn mig i morgon kl 9, nej, kl 10 om tandläkaren", "Påminn mig i morgon kl 10 om tandläkaren"},
        {"Ruf Bob an – ach nein, ruf lieber Anna an", "ruf lieber Anna an"},
        {"Call Bob. No, call Anna.", "call Anna"},
        // Near misses: two times that are both meant, and "no" that opens the message.
        {"Erinnere mich morgen um 9 und um 10 an den Zahnarzt", "Erinnere mich morgen um 9 und um 10 an den Zahnarzt"},
        {"Nein, doch: erinnere mich morgen um 10 an den Zahnarzt.", "Nein, doch: erinnere mich morgen um 10 an den Zahnarzt."},
    };
    for (const auto& [message, command] : commands)
        EXPECT_EQ(ClauseReader::command(QString::fromUtf8(message)), QString::fromUtf8(command)) << message;
    // The words "vergiss es", "vergiss das" and "glöm det" are those of a retraction, but the
    // "nicht" or "inte" after them turns the meaning round. It makes no difference whether a comma
    // or a full stop comes before.
    for (const char* message : {
             "Erinnere mich morgen um 9 an die Steuer. Vergiss es bloß nicht!",
             "Erinnere mich morgen um 9 an die Steuer, vergiss das bloß nicht!",
             "Påminn mig i morgon kl 9 om skatten, glöm det inte!",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // The first two take the reminder back. The last three report something done without naming a
    // task, so there is nothing to check off; the sentence about the "Steuererklärung" after the
    // loop names one and acts.
    for (const char* message : {
             "Erinnere mich morgen um 9 an die Steuer. Ach, vergiss es.",
             "Påminn mig i morgon kl 9 om skatten. Nej, glöm det.",
             "Alles erledigt!",
             "All done!",
             "Allt klart!",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    EXPECT_TRUE(ClauseReader::asksToAct(u"Die Steuererklärung ist erledigt!"_s));
    // The bytes ED A0 80 would encode a surrogate, which UTF-8 does not allow, so fromUtf8 puts
    // replacement characters in the middle of "nicht". If the damaged word were not recognised,
    // the message would read as an order to call Bob.
    const QString broken = QString::fromUtf8("Ruf Bob n\xED\xA0\x80icht an");
    EXPECT_TRUE(ClauseReader::onlyRefuses(broken)) << broken.toStdString();
}

// A word before a comma addresses someone else only when it calls a person: someone of the
// address book, a relative or a group, anyone by a given name, or whom a greeting or a form of
// address names. Every
// other word there opens the message to the assistant, and the same name acts or not as the
// address book knows it.
TEST(ClauseReader, AWordBeforeACommaAddressesSomeoneOnlyWhenItCallsAPerson) {
    // "Sonne" is not among these contacts, so "Sonne, ruf Oma an" acts in the first list. The last
    // lines of the test repeat that sentence with the name added.
    const AddressBook book{{"Anna", "Schmidt"}, {"Bob", "Miller"}, {"Oma", ""}};
    // Before the comma stands an answer, a greeting, a time, a thing or a call for attention. In
    // "Zahnpasta, setz das bitte auf die Einkaufsliste" the word is even needed, as "das" points
    // back to it. "Milch und Brot" must not pass for two people, as "Tom und Anna" does in the
    // list below.
    for (const char* message : {
             "Genau, erinnere mich morgen um 8 an die Tabletten",
             "Stimmt, ruf Oma an",
             "Du, erinnere mich morgen an den Müll",
             "Gute Nacht, erinnere mich morgen um 7 an den Müll",
             "Zahnpasta, setz das bitte auf die Einkaufsliste",
             "Sonne, ruf Oma an",
             "Right, call Bob",
             "Anyway, remind me tomorrow at 9 to call Anna",
             "Morning, remind me at 5pm to call the bank",
             "On Monday, remind me to call the bank",
             "Godmorgon, påminn mig kl 9 om tandläkaren",
             "Precis, ring Anna",
             "Hörru, lägg till mjölk på inköpslistan",
             "Moment, erinnere mich morgen um 9 an den Müll",
             "Achtung, setz Milch auf die Einkaufsliste",
             "Feierabend, erinnere mich morgen um 7 an den Müll",
             "Milch und Brot, setz das bitte auf die Einkaufsliste",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Being a contact is not required: Tom and Frank are not in this book and still count as
    // people, with or without a greeting. "Opa" and "Grandpa" are known as family words, and "Frau
    // Weber" by the form of address.
    for (const char* message : {
             "Anna, erinnere mich morgen an den Bericht",
             "Anna Schmidt, trag den Termin am Freitag ein",
             "Opa, erinnere mich morgen an das Paket",
             "Hallo Tom, setz Milch auf die Einkaufsliste",
             "Frau Weber, tragen Sie den Termin bitte ein",
             "Bob, remind me tomorrow to bring the charger",
             "Grandpa, add eggs to the shopping list",
             "Dear Rose, please add me to the list",
             "Pappa, lägg till mjölk på inköpslistan",
             "Anna, påminn mig i morgon om nycklarna",
             "Kära Erik, ring mormor",
             "Frank, ruf Oma an",
             "Tom, remind me at 5 to call the bank",
             "Jürgen, erinnere mich morgen an den Bericht",
             "Sabine Berg, trag den Termin am Freitag ein",
             "Maja, påminn mig i morgon om nycklarna",
             "Tom und Anna, erinnert mich morgen an den Müll",
             "Mama and Bob, remind me tomorrow to call the bank",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // Takes the place of the list set above, so Anna, Bob and Oma are no longer known from here
    // on. The one name that matters is in it, and the result for the same sentence flips.
    const AddressBook withSonne{{"Sonne", ""}};
    EXPECT_FALSE(ClauseReader::asksToAct(u"Sonne, ruf Oma an"_s));
}

// A full stop before a request ends a sentence after any word but a title, and an abbreviation
// or an ordinal before its noun ends none.
TEST(ClauseReader, AFullStopBeforeARequestEndsTheSentenceBeforeIt) {
    // The number is the count of clauses expected. "Jan", the D of "Vitamin D" and "jul", Swedish
    // for Christmas, look like abbreviations but close their sentences. "80." and "2." are
    // ordinals before a noun, and "Mo.", "Min." and "usw." are real abbreviations, so those
    // messages stay whole.
    const std::pair<const char*, int> cases[] = {
        {"Heute Abend kommt Jan. Erinnere mich um 17 Uhr an den Kuchen", 2},
        {"Ich brauche Vitamin D. Erinnere mich morgen um 8 an die Apotheke", 2},
        {"Det är snart jul. Påminn mig i morgon om julklapparna", 2},
        {"Erinnere mich an Omas 80. Geburtstag", 1},
        {"Trag morgen um 9 Meeting 2. Stock ein", 1},
        {"Trag am Mo. um 9 den Zahnarzt ein", 1},
        {"Erinnere mich in 5 Min. an den Tee", 1},
        {"Kauf Milch, Brot usw. und ruf dann Anna an", 1},
    };
    for (const auto& [message, count] : cases)
        EXPECT_EQ(ClauseReader::clauses(QString::fromUtf8(message)).size(), count) << message;
    // In the last row "Jan." may well be the month, and its full stop still ends the sentence
    // because a request follows. The word before the stop therefore cannot decide alone; compare
    // "am 3. Jan. um 9" in the earlier test.
    for (const char* message : {
             "Heute Abend kommt Jan. Erinnere mich um 17 Uhr an den Kuchen",
             "Ich brauche Vitamin D. Erinnere mich morgen um 8 an die Apotheke",
             "Det är snart jul. Påminn mig i morgon om julklapparna",
             "I'm away until Jan. Remind me tomorrow at 9 to call Bob",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    // "Dr. Call" is a name, no call.
    EXPECT_FALSE(ClauseReader::asksToAct(u"My doctor, Dr. Call, says I should drink more water."_s));
}

// Whether a call or a message can be done somewhere, some way or lawfully is a question about
// the world; the same words with someone to call ask for the step.
TEST(ClauseReader, WhetherAStepCanBeDoneSomewhereIsAQuestion) {
    // None of these names a person to reach. They say only how or from where, as in "from a
    // laptop" or "från en låst telefon", so "Can you" asks whether it is possible.
    for (const char* message : {
             "Can you text while driving in Germany legally?",
             "Can you send a text message from a laptop?",
             "Kan du ringa från en låst telefon?",
             "Kannst du eine SMS von einem Tablet schicken?",
             "Can you call from a locked phone?",
         })
        EXPECT_FALSE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
    for (const char* message : {
             "Can you call Bob while I'm driving?",
             "Can you text Anna from the train that I'm late?",
             "Kan du ringa mamma?",
             "Kannst du Anna eine SMS schicken, dass ich später komme?",
             "Can you send a message to Bob?",
         })
        EXPECT_TRUE(ClauseReader::asksToAct(QString::fromUtf8(message))) << message;
}

// A line break inside a sentence, of whatever kind, cuts neither a refusal nor a supposition off
// the step it is about.
TEST(ClauseReader, ALineBreakOfAnyKindInsideASentenceKeepsItWhole) {
    // Covers the two-character Windows line break, the Unicode line separator and the next-line
    // control character. Cut at the break, "Don't" would stand alone, and "remind me about the
    // dentist tomorrow" would read as a command.
    for (const QString& message : {
             u"Don't\r\nremind me about the dentist tomorrow"_s,
             u"DON'T\u2028add milk to the list"_s,
             u"Ring inte\u0085mamma i kväll"_s,
         })
        EXPECT_TRUE(ClauseReader::onlyRefuses(message)) << message.toStdString();
    EXPECT_FALSE(ClauseReader::asksToAct(u"If I asked you to\u2028remind me tomorrow at 9, would you?"_s));
    // A break inside a plain command does no harm either. In "Setz Brot auf die Liste" followed by
    // "Käse habe ich noch" on a new line, by contrast, the second line is a sentence of its own
    // and is left out of the command.
    EXPECT_TRUE(ClauseReader::asksToAct(u"Remind me\r\ntomorrow at 9 about the dentist"_s));
}
