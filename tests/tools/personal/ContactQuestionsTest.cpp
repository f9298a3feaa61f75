/*
 * Checks how sentences in German, English and Swedish are read as requests about a contact: what
 * is asked and about whom, whom to mail or call, or whom to text and with which words. Most tests
 * hand expectMapped a parser and a table of sentences with the expected result, where nullopt
 * means the sentence is no such request. The parsers see text alone, without an address book. A
 * name they are unsure of is therefore still returned, for message targets with a third field set
 * to true, and has to be matched with a contact later.
 */
#include "tools/personal/ContactsTool.h"

#include "support/MappedCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using ContactsTool::Ask;
using ContactsTool::Question;

namespace ContactsTool {
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of the
// type it prints. In the unnamed namespace it would not be picked up, and a failed case would be
// hard to read.
void PrintTo(const Question& question, std::ostream* out) {
    *out << "(" << toString(question.ask).toStdString() << ", \"" << question.name.toStdString() << "\")";
}
// Prints the name and the content; the third field, which marks a name that must turn out to be a
// contact, is not part of the text.
void PrintTo(const MessageTarget& target, std::ostream* out) {
    *out << "(\"" << target.name.toStdString() << "\", \"" << target.content.toStdString() << "\")";
}
}

// The name comes back capitalised even when typed in small letters, and without the genitive
// ending: "Gretas Nummer" and "What is Ben's number?" give Greta and Ben. A sentence has one kind,
// so "Geburtstag und Nummer von Greta" is answered as a birthday question.
TEST(ContactQuestions, KindAndNameOfAQuestion) {
    // A noun for the detail has to be there, so "Wo wohnt Greta?" and "När fyller Greta år?" are
    // no contact questions although their meaning is close. "E-Mail-Adresse" must come out as
    // email although it contains the word for address. A relation such as "meine Mutter" is no
    // name, while "the dentist" is kept, as a contact may be saved that way.
    expectMapped<Question>(ContactsTool::question, {
        {"Wann hat Greta Geburtstag?", Question{Ask::birthday, u"Greta"_s}},
        {"wann hat greta geburtstag", Question{Ask::birthday, u"Greta"_s}},
        {"Was ist die Nummer von Greta Berg?", Question{Ask::phone, u"Greta Berg"_s}},
        {"Gretas Nummer", Question{Ask::phone, u"Greta"_s}},
        {"What is Ben's number?", Question{Ask::phone, u"Ben"_s}},
        {"What is the phone number of James Brown?", Question{Ask::phone, u"James Brown"_s}},
        {"What's the phone number of the dentist?", Question{Ask::phone, u"Dentist"_s}},
        {"What's James Brown's phone number?", Question{Ask::phone, u"James Brown"_s}},
        {"Welche Telefonnummer hat Greta?", Question{Ask::phone, u"Greta"_s}},
        {"welche nummer hat greta berg", Question{Ask::phone, u"Greta Berg"_s}},
        {"What number does Greta have?", Question{Ask::phone, u"Greta"_s}},
        {"what number does greta have", Question{Ask::phone, u"Greta"_s}},
        {"Vilket nummer har Greta?", Question{Ask::phone, u"Greta"_s}},
        {"Welche Adresse hat Greta Berg?", Question{Ask::address, u"Greta Berg"_s}},
        {"Welche Nummer hat meine Mutter?", std::nullopt},
        {"Welche Nummer hat die Hotline heute?", std::nullopt},
        {"Telefonnummer von meiner Mutter", std::nullopt},
        {"Geburtstag und Nummer von Greta", Question{Ask::birthday, u"Greta"_s}},
        {"Wo wohnt Greta?", std::nullopt},
        {"Adresse von Greta", Question{Ask::address, u"Greta"_s}},
        {"Die E-Mail-Adresse von Greta bitte", Question{Ask::email, u"Greta"_s}},
        {"Kontaktdaten von Greta Berg", Question{Ask::all, u"Greta Berg"_s}},
        {"När har Greta födelsedag?", Question{Ask::birthday, u"Greta"_s}},
        {"När fyller Greta år?", std::nullopt},
        {"wie ist meine nummer", std::nullopt},
        {"Wie wird das Wetter?", std::nullopt},
    });
}

// A word of one language is a name in another: "Min" is Swedish for "my".
TEST(ContactQuestions, OnlyTheMessagesOwnLanguageRejectsAName) {
    // "Vad" shows both sides: in the German sentence it stands where the name goes and is
    // accepted, while in the Swedish one it is the question word. "Min" is likewise a name after
    // "What is" and a plain word in Swedish. The last two sentences are turned down by words of
    // their own language.
    expectMapped<Question>(ContactsTool::question, {
        {"What is Min's phone number?", Question{Ask::phone, u"Min"_s}},
        {"When is Var's birthday?", Question{Ask::birthday, u"Var"_s}},
        {"Wann hat Vad Geburtstag?", Question{Ask::birthday, u"Vad"_s}},
        {"Vad är mitt telefonnummer till Min?", std::nullopt},
        {"Welche Nummer hat die Hotline heute?", std::nullopt},
        {"What is the phone number of my dentist?", std::nullopt},
    });
}

// clean cuts a captured phrase down to a plausible name, and titled makes the capitalised copy in
// which names typed in small letters can be recognised.
TEST(ContactQuestions, NamesAreCleanedAndCapitalised) {
    EXPECT_EQ(ContactsTool::clean(u"Greta bitte"_s), u"Greta"_s);
    // Two words are kept as first and family name, but three fall back to the first alone, because
    // a longer run may have caught words that are no name.
    EXPECT_EQ(ContactsTool::clean(u"Greta Maria Berg"_s), u"Greta"_s);
    EXPECT_EQ(ContactsTool::clean(u"Greta Berg"_s), u"Greta Berg"_s);
    EXPECT_EQ(ContactsTool::clean(u"Dr. Greta bitte"_s), u"Dr. Greta"_s);
    // A title does not count towards the two words, so this stays whole although it has three.
    EXPECT_EQ(ContactsTool::clean(u"Dr. Greta Berg"_s), u"Dr. Greta Berg"_s);
    // With no word to keep, the input comes back unchanged rather than empty, so a caller can't
    // take an empty result as the sign for "no name".
    EXPECT_EQ(ContactsTool::clean(u"  "_s), u"  "_s);
    // The first letter of each word changes and nothing else does: the double space and the line
    // break survive.
    EXPECT_EQ(ContactsTool::titled(u"ruf  greta an\nund ömer"_s), u"Ruf  Greta An\nund Ömer"_s);
    // The capital of "ß" is two letters, so three characters become four. A position found in the
    // capitalised copy need not fit the text as typed.
    EXPECT_EQ(ContactsTool::titled(u"ßen"_s), u"SSen"_s);
}

TEST(ContactQuestions, RecipientOfAMailRequest) {
    // Typed capitals show where a name ends: "Greta Berg wegen des Termins" stops before "wegen".
    // In small letters that hint is missing, so "ben wegen morgen" gives "Ben Wegen", while
    // "morgen" is known as a word for a day and ends the name. After the colon comes the content
    // of the mail, so "an Greta" there names no recipient.
    expectMapped<QString>(ContactsTool::recipientName, {
        {"Schreib Greta eine Mail: Ich komme später", u"Greta"_s},
        {"mail an ben morgen", u"Ben"_s},
        {"mail an ben wegen morgen", u"Ben Wegen"_s},
        {"Schreibe eine Mail an Greta Berg wegen des Termins", u"Greta Berg"_s},
        {"Schreib eine Mail: an Greta", std::nullopt},
        {"Schreib eine Mail über das Wetter", std::nullopt},
    });
}

TEST(ContactQuestions, CallTargets) {
    // The result may still hold words that are no name, such as "Bitte Greta" or "Mama Heute
    // Abend"; ContactName::inContacts is what takes such words off, as its own tests show for
    // "bitte oma". The verb must be the request itself: a "call" inside a question about a number,
    // or inside the words of a text message, calls nobody. With two requests in one sentence,
    // "Call Ben and text Greta: call me back" gives Ben.
    expectMapped<QString>(ContactsTool::callTarget, {
        {"Ruf Greta an", u"Greta"_s},
        {"ruf greta an", u"Greta"_s},
        {"call Ben", u"Ben"_s},
        {"ring upp Greta", u"Greta"_s},
        // The user and the one spoken to are nobody to call.
        {"Ruf mich an", std::nullopt},
        {"call me maybe", std::nullopt},
        {"Ring mig sen", std::nullopt},
        {"Ruf uns morgen an", std::nullopt},
        // A title's full stop is inside the name.
        {"Call Dr. Smith", u"Dr. Smith"_s},
        {"Ruf Dr. Weiß an", u"Dr. Weiß"_s},
        {"call dr. anna schmidt", u"Dr. Anna Schmidt"_s},
        {"Call Greta Berg please", u"Greta Berg"_s},
        {"Phone Greta", u"Greta"_s},
        // Up to the particle: the person with the day, which the address book tells apart.
        {"Ruf Mama heute Abend an", u"Mama Heute Abend"_s},
        // Forms of address, titles and initials are said with the name.
        {"Ruf Herrn Dr. Weber an", u"Herrn Dr. Weber"_s},
        {"Ruf Anna B. an", u"Anna B."_s},
        // Someone of Greta's is not Greta; Greta's own phone is.
        {"Call Greta's husband", u"Greta's husband"_s},
        {"call greta's husband", u"Greta's Husband"_s},
        {"Call Greta's mobile", u"Greta"_s},
        {"ruf bitte greta an", u"Bitte Greta"_s},
        {"What is the phone number of James Brown?", std::nullopt},
        {"What's James Brown's phone number?", std::nullopt},
        {"which number should I call for greta", std::nullopt},
        {"Give me the phone number of Greta", std::nullopt},
        {"Text Greta: remind me to call you", std::nullopt},
        {"Call Ben and text Greta: call me back", u"Ben"_s},
        {"Wie spät ist es?", std::nullopt},
    });
}

// A target has a name, the words to send, and a third field that is true when the name is too
// uncertain to use unless a contact bears it.
TEST(ContactQuestions, TextMessageTargets) {
    using ContactsTool::MessageTarget;
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"Schreib Greta eine SMS: Ich komme später", MessageTarget{u"Greta"_s, u"Ich komme später"_s}},
        {"schick greta eine nachricht dass ich später komme", MessageTarget{u"Greta"_s, u"dass ich später komme"_s}},
        {"SMS an Greta", MessageTarget{u"Greta"_s, QString()}},
        {"sms an greta", std::nullopt},
        {"Text Ben: running late", MessageTarget{u"Ben"_s, u"running late"_s}},
        {"Skicka ett sms till Greta att jag är sen", MessageTarget{u"Greta"_s, u"att jag är sen"_s}},
        {"Schreib einen Brief", std::nullopt},
        {"Send Alice a message: see you at 8", MessageTarget{u"Alice"_s, u"see you at 8"_s}},
        {"Tell Bob that I'm running late", MessageTarget{u"Bob"_s, u"that I'm running late"_s}},
        {"tell bob that I'm running late", MessageTarget{u"Bob"_s, u"that I'm running late"_s, true}},
        {"Sag Anna, dass ich später komme", MessageTarget{u"Anna"_s, u"dass ich später komme"_s}},
        {"Säg till Anna att jag blir sen", MessageTarget{u"Anna"_s, u"att jag blir sen"_s}},
        {"Tell me a joke", std::nullopt},
        {"Tell Bob the report is done", MessageTarget{u"Bob"_s, u"the report is done"_s}},
        {"Send the report to Bob tomorrow", std::nullopt},
        {"If I don't text you tomorrow, remind me to call the bank", std::nullopt},
        {"Text me when you're there", std::nullopt},
        {"Text Dr. Smith: running late", MessageTarget{u"Dr. Smith"_s, u"running late"_s}},
        // A possessive names the person's relation, not the person.
        {"Text Bob's wife that dinner is at 8", std::nullopt},
        {"Tell Anna’s mother that I'm late", std::nullopt},
        {"Text Bob's number to Alice", std::nullopt},
        // Read from the capitalised copy or after "Sag": only a card called "Bobs Fru" would be written to.
        {"Skriv till Bobs fru att middagen är klar", MessageTarget{u"Bobs Fru"_s, u"att middagen är klar"_s, true}},
        {"Sag Bobs Frau, das Essen ist fertig", MessageTarget{u"Bobs Frau"_s, u"das Essen ist fertig"_s, true}},
        {"Text Bob: it's at 8", MessageTarget{u"Bob"_s, u"it's at 8"_s}},
    });
}

// Asking someone to do something is a message to them: "to …", "sie soll …", Swedish "be" with
// or without "att". Asked of the user or of the assistant, it writes to no one.
TEST(ContactQuestions, AskingSomeoneToDoSomethingIsAMessage) {
    using ContactsTool::MessageTarget;
    // The pronoun after the comma matters: "Sag Oma, sie soll mich zurückrufen" is clearly a
    // request to pass on, so the name is not marked uncertain, unlike "Sag Bobs Frau, das Essen
    // ist fertig" above. "Be" is also an English word, so "Be careful with the oven" comes through
    // as a person called Careful, and the third field is what keeps that from being written to.
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"Tell Bob to call me", MessageTarget{u"Bob"_s, u"to call me"_s}},
        {"Ask Alice to call me back", MessageTarget{u"Alice"_s, u"to call me back"_s}},
        {"ask alice to call me back", MessageTarget{u"Alice"_s, u"to call me back"_s, true}},
        {"Sag Oma, sie soll mich zurückrufen", MessageTarget{u"Oma"_s, u"sie soll mich zurückrufen"_s}},
        {"Be mamma ringa mig", MessageTarget{u"Mamma"_s, u"ringa mig"_s, true}},
        {"Be Anna att ringa mig i kväll", MessageTarget{u"Anna"_s, u"att ringa mig i kväll"_s}},
        {"Tell Alice I'll pick her up at 7", MessageTarget{u"Alice"_s, u"I'll pick her up at 7"_s}},
        {"Tell me to drink water", std::nullopt},
        {"Ask me anything", std::nullopt},
        {"Tell me about Bob", std::nullopt},
        {"Bob asked me to call him", std::nullopt},
        // Read from the capitalised copy: only a contact of that name would be written to.
        {"Be careful with the oven", MessageTarget{u"Careful"_s, u"with the oven"_s, true}},
    });
}

// What to say follows the name with or without a comma; a name not typed with a capital after
// a verb that writes more than messages must turn out to be a contact.
TEST(ContactQuestions, WritingToAPersonThatSomethingIsAMessage) {
    using ContactsTool::MessageTarget;
    // The pairs differ in the capital alone: "Schreib Anna dass" is sure of its name and "schreib
    // anna dass" is not. "sag einfach dass" shows why, since "Einfach" gets through as a name and
    // the address book has to turn it down. "skriv till anna" gives nothing, because this verb
    // needs words to send, whereas the noun in "SMS an Greta" is enough without them.
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"schreib anna dass ich später komme", MessageTarget{u"Anna"_s, u"dass ich später komme"_s, true}},
        {"Schreib Anna dass ich später komme", MessageTarget{u"Anna"_s, u"dass ich später komme"_s}},
        {"Schreibe Anders Eriksson dass ich später komme", MessageTarget{u"Anders Eriksson"_s, u"dass ich später komme"_s}},
        {"skriv till anna att jag blir sen", MessageTarget{u"Anna"_s, u"att jag blir sen"_s, true}},
        {"Skriv till Anna att jag blir sen", MessageTarget{u"Anna"_s, u"att jag blir sen"_s}},
        {"Skriv till Anna: jag blir sen", MessageTarget{u"Anna"_s, u"jag blir sen"_s}},
        {"sag einfach dass du krank bist", MessageTarget{u"Einfach"_s, u"dass du krank bist"_s, true}},
        {"schreib mir dass du da bist", std::nullopt},
        {"Schreib mir, dass du da bist", std::nullopt},
        {"schreib einen brief dass ich kündige", std::nullopt},
        {"skriv till mig att du är framme", std::nullopt},
        {"Skriv ett mejl till Bob om att mötet är flyttat", std::nullopt},
        {"skriv till anna", std::nullopt},
    });
}

// "Sag Bob, der Bericht ist fertig", "sms till bob: …", "Schreib Oma zum Geburtstag: …": the
// person, then what to write. After "Sag NAME," only a contact makes it a message: "Sag
// Bescheid, wenn du da bist" is a phrase.
TEST(ContactQuestions, EverydayFormsOfAMessageNameThePersonThenTheWords) {
    using ContactsTool::MessageTarget;
    // The comma counts differently after the two verbs: "Schreib Anna, was auf meiner Liste steht"
    // is taken as sure, "Sag Bob, der Bericht ist fertig" is not. An occasion such as "zum
    // Geburtstag" belongs neither to the name nor to the content, and it needs the colon and the
    // words after it to make a message. A list of people is no target. "sms till bob:" works in
    // small letters, as the noun and the text after the colon leave little doubt.
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"Sag Bob, der Bericht ist fertig", MessageTarget{u"Bob"_s, u"der Bericht ist fertig"_s, true}},
        {"Sag Bescheid, wenn du da bist", MessageTarget{u"Bescheid"_s, u"wenn du da bist"_s, true}},
        {"Sag mir, wann der Zug fährt", std::nullopt},
        {"sms till bob: kommer snart", MessageTarget{u"Bob"_s, u"kommer snart"_s}},
        {"Sms till Anna att jag är sen", MessageTarget{u"Anna"_s, u"att jag är sen"_s}},
        {"sms till mig att jag kommer senare", std::nullopt},
        {"Schreib Oma zum Geburtstag: Alles Gute, liebe Oma!", MessageTarget{u"Oma"_s, u"Alles Gute, liebe Oma!"_s}},
        {"Schreib Anna, was auf meiner Liste steht", MessageTarget{u"Anna"_s, u"was auf meiner Liste steht"_s}},
        {"Schreib Anna zum Geburtstag einen Brief", std::nullopt},
        {"Schreib Anna, Bob und Alice", std::nullopt},
    });
}

// A few words may describe the message: "eine nette SMS", "a quick text", "ett kort sms".
TEST(ContactQuestions, AMessageNounTakesTheWordsThatDescribeIt) {
    using ContactsTool::MessageTarget;
    // The describing words are dropped from both parts: "Anna so eine nette SMS, dass ich später
    // komme" gives Anna and the clause after the comma. What decides is the noun they lead to, so
    // the same sentence with "Brief", "email" or "mejl" gives nothing. German and English put the
    // person before the noun here, Swedish after it with "till".
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"Schreib Anna so eine nette SMS, dass ich später komme", MessageTarget{u"Anna"_s, u"dass ich später komme"_s}},
        {"Schick Bob eine ganz kurze Nachricht: bin gleich da", MessageTarget{u"Bob"_s, u"bin gleich da"_s}},
        {"Send Anna a quick text that I'm late", MessageTarget{u"Anna"_s, u"that I'm late"_s}},
        {"Send Bob a short message: running late", MessageTarget{u"Bob"_s, u"running late"_s}},
        {"Skicka ett kort sms till Anna att jag blir sen", MessageTarget{u"Anna"_s, u"att jag blir sen"_s}},
        {"Skriv ett kort sms till Anna att jag blir sen", MessageTarget{u"Anna"_s, u"att jag blir sen"_s}},
        // the words are no message's: a letter, a mail, or a name and another person
        {"Schreib Anna einen netten Brief, dass ich später komme", std::nullopt},
        {"Send Anna a quick email that I'm late", std::nullopt},
        {"Skicka ett långt mejl till Anna att jag blir sen", std::nullopt},
        {"Send Anna and Bob a text", std::nullopt},
    });
}

TEST(ContactQuestions, SchreibTakesOnlyANameWrittenWithACapital) {
    using ContactsTool::MessageTarget;
    // A colon after "schreib" and a small letter is too weak a sign, while "schreib anna dass" in
    // an earlier test is let through with the third field set. "text anna:" is accepted because
    // that verb is about messages to begin with. The noun or infinitive "Schreiben" is not a
    // request, otherwise the heading in the first case would be read as a message to whoever
    // follows it.
    expectMapped<MessageTarget>(ContactsTool::messageTarget, {
        {"Stilblüten aus Schreiben von Versicherungsnehmern: Ich fuhr rückwärts", std::nullopt},
        {"schreib anna: ich komme später", std::nullopt},
        {"Schreiben Anna: ich komme später", std::nullopt},
        {"Schreib Anna: ich komme später", MessageTarget{u"Anna"_s, u"ich komme später"_s}},
        {"Schreibe Anders Eriksson, dass ich später komme", MessageTarget{u"Anders Eriksson"_s, u"dass ich später komme"_s}},
        {"text anna: running late", MessageTarget{u"Anna"_s, u"running late"_s}},
    });
}

// Spaces, brackets, hyphens and letters are dropped, so differently written forms of a number lead
// to the same link.
TEST(ContactQuestions, CallLinksKeepDigitsAndPlus) {
    EXPECT_EQ(ContactsTool::telURL(u"+49 (170) 123-45"_s), u"tel:+4917012345"_s);
    EXPECT_EQ(ContactsTool::telURL(u"0170 123 45 67"_s), u"tel:01701234567"_s);
    // Text without digits gives the bare scheme and no error, so whether there is a number to call
    // has to be known before the link is built.
    EXPECT_EQ(ContactsTool::telURL(u"call me"_s), u"tel:"_s);
}
