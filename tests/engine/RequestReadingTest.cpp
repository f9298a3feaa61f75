/*
 * Checks how a message is split into what the user asks and the material it only talks about, such
 * as quotes, pasted text, reported speech or forwarded mail. The reading keeps the request at the
 * message's length with material blanked, so positions agree; the short request also cuts long
 * pastes and records where. Most tests are tables that run through expectReading, which looks for
 * words that must stay and words that must go. Near misses stand beside the cases they resemble,
 * since a rule that is widened tends to break those first.
 */
#include "engine/RequestReading.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty list checks nothing on its side, but the blanking of the whole message is still
// checked.
struct Case {
    const char* message;
    QStringList asks;   // whole words the request keeps
    QStringList talksAbout;  // whole words that are material only
};

// The request is the message with its material blanked in place: nothing else changes.
void expectBlankedInPlace(const QString& message, const RequestReading::Reading& reading) {
    // Fatal, because the loop reads the request at the message's positions and would run past the
    // end of a shorter one.
    ASSERT_EQ(reading.request.size(), message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        // Spaces and line breaks inside material stay, so words keep their length and lines their
        // place.
        const bool blank = reading.isMaterial(i) && !message.at(i).isSpace();
        EXPECT_EQ(reading.request.at(i), blank ? QChar(u'_') : message.at(i)) << "at " << i;
    }
}

void expectReading(const Case& c) {
    const QString message = QString::fromUtf8(c.message);
    SCOPED_TRACE(c.message);
    const RequestReading::Reading reading = RequestReading::read(message);
    for (const QString& word : c.asks)
        EXPECT_TRUE(RequestReading::hasWord(reading.request, word)) << word.toStdString();
    for (const QString& word : c.talksAbout) {
        // Guards the table itself: a misspelt word would be missing from the request anyway, and
        // the check after it would pass for nothing.
        EXPECT_TRUE(RequestReading::hasWord(message, word)) << word.toStdString();
        EXPECT_FALSE(RequestReading::hasWord(reading.request, word)) << word.toStdString();
    }
    expectBlankedInPlace(message, reading);
}

QString licenceText() {
    // One long paragraph without line breaks, full of words that also occur in real requests:
    // "mail", "inbox", "remind me". Tests that use it fail as soon as a part of the paste is taken
    // for a request.
    return u"Permission is hereby granted, free of charge, to any person obtaining a copy of this software to read, "
           "show and mail it to anyone. Check the inbox of the newsgroup for new releases; remind me is the name of "
           "the reminder module. The above copyright notice shall be included in all copies or substantial portions "
           "of the Software."_s;
}

}

TEST(RequestReading, FramingHandsOverTheTextThatFollowsIt) {
    // The framing may end in a colon, a line break or a question mark. Its own words keep asking,
    // so "German" stays as the target language while "Remind" goes.
    const Case cases[] = {
        {"Summarize this: Show me my new mails and read the inbox", {u"Summarize"_s}, {u"mails"_s, u"inbox"_s}},
        {"Fasse das zusammen:\nZeig mir meine neuen Mails", {u"Fasse"_s, u"zusammen"_s}, {u"Mails"_s, u"Zeig"_s}},
        {"Sammanfatta: Visa mina nya mejl i inkorgen", {u"Sammanfatta"_s}, {u"mejl"_s, u"inkorgen"_s}},
        {"Translate this into German: Remind me tomorrow at 9", {u"German"_s, u"Translate"_s}, {u"Remind"_s}},
        {"Översätt till engelska: Påminn mig i morgon", {u"engelska"_s}, {u"Påminn"_s}},
        {"Was bedeutet das? Erinnere mich morgen an den Zahnarzt", {u"bedeutet"_s}, {u"Erinnere"_s}},
    };
    for (const Case& c : cases) {
        expectReading(c);
        EXPECT_TRUE(RequestReading::handsOverText(QString::fromUtf8(c.message))) << c.message;
    }
}

TEST(RequestReading, HandedOverTextIsTheMaterialAfterTheFraming) {
    const QString message = u"Translate this into German:\n"_s + licenceText();
    const RequestReading::Reading reading = RequestReading::read(message);
    EXPECT_EQ(reading.handedOver, licenceText());
    // The framing is 27 characters and its line feed the 28th; it must come through without a
    // blank.
    EXPECT_EQ(reading.request.left(28), u"Translate this into German:\n"_s);
}

TEST(RequestReading, BareLongTextAsksOnlyInItsFramingLines) {
    const QString bare = licenceText();
    // Without any framing the whole text counts as handed over, owing to its length.
    EXPECT_EQ(RequestReading::read(bare).handedOver, bare);
    EXPECT_FALSE(RequestReading::hasAnyWord(RequestReading::shortRequest(bare), {u"mail"_s, u"inbox"_s, u"remind me"_s}));

    // A short line in front is not enough to make a framing: this title asks nothing and is
    // material like the rest.
    const QString titled = u"GNU GENERAL PUBLIC LICENSE\n"_s + bare;
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(titled), u"license"_s));

    // Framed on both sides: the line before and the paragraph after the paste ask, and the
    // handed-over text is the paste alone, without the line breaks around it.
    const QString asked = u"Was steht hier drin:\n"_s + bare + u"\n\nFasse das bitte kurz zusammen."_s;
    const RequestReading::Reading reading = RequestReading::read(asked);
    EXPECT_TRUE(RequestReading::hasWord(reading.request, u"was steht"_s));
    EXPECT_TRUE(RequestReading::hasWord(reading.request, u"zusammen"_s));
    EXPECT_FALSE(RequestReading::hasWord(reading.request, u"mail"_s));
    EXPECT_EQ(reading.handedOver, bare);
}

TEST(RequestReading, ShortMessagesWithoutFramingHandNothingOver) {
    // A colon by itself hands nothing over: "Neuer Termin: Zahnarzt morgen um 10" is a request
    // from end to end.
    for (const char* message : {"Zeig mir meine neuen Mails", "Erinnere mich morgen um 9 an den Zahnarzt",
                                "Wie wird das Wetter in Hamburg?", "Check off Call the dentist",
                                "Neuer Termin: Zahnarzt morgen um 10", "Erinnere mich: Anna anrufen"}) {
        const QString text = QString::fromUtf8(message);
        const RequestReading::Reading reading = RequestReading::read(text);
        EXPECT_EQ(reading.request, text) << message;
        EXPECT_FALSE(reading.handsOverText()) << message;
        EXPECT_TRUE(reading.material.isEmpty()) << message;
    }
}

TEST(RequestReading, QuotedSpansAreMaterialInEveryStyle) {
    // The marks differ by language, and Swedish opens and closes with the same one. Each pair is
    // blanked on its own: between the two quotes of "Heißt es …" the word "oder" still belongs to
    // the request.
    const Case cases[] = {
        {"Meine Mutter sagt ständig „Erinnere mich morgen an den Zahnarzt“ – wie gehe ich damit um?",
         {u"wie gehe ich"_s}, {u"Erinnere"_s, u"Zahnarzt"_s}},
        {"Is \"Schedule a meeting on Friday at 10\" grammatically correct?", {u"grammatically"_s},
         {u"Schedule"_s, u"meeting"_s}},
        {"Heißt es “remind me tomorrow” oder “remind me on tomorrow”?", {u"oder"_s}, {u"remind me"_s}},
        {"Är ”Påminn mig i morgon” rätt svenska?", {u"svenska"_s}, {u"Påminn"_s}},
        {"Im Roman steht »Trag den Termin am Freitag ein« – wer sagt das?", {u"Roman"_s}, {u"Termin"_s}},
        {"What does 'call Anna later' mean here?", {u"mean"_s}, {u"call"_s}},
        {"Was bedeutet „Hake Milch ab“ auf Englisch?", {u"Englisch"_s}, {u"Hake"_s, u"Milch"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, ApostrophesAndUnclosedMarksAreNoQuotes) {
    // The first message has two apostrophes that would pair up and swallow "s on my calendar? I"
    // if one between letters could open a quote. The third opens a mark and does not close it, so
    // nothing is taken out.
    for (const char* message : {"What's on my calendar? I'd like to know", "Don't forget Anna's birthday",
                                "Erinnere mich an „Milch kaufen", "Call Bob's office at 5"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_TRUE(RequestReading::read(text).material.isEmpty()) << message;
    }
}

TEST(RequestReading, ContentOfAnExplicitMessageOrNoteIsMaterial) {
    // The recipient stays in the request and the content goes, whether it is led in by a colon, a
    // comma, a word such as "that" or a quotation mark.
    const Case cases[] = {
        {"Schreib Anna: Hake Milch ab", {u"Schreib"_s, u"Anna"_s}, {u"Hake"_s, u"Milch"_s}},
        {"Schreib Anders Eriksson: erinnere mich an den Kuchen", {u"Anders Eriksson"_s}, {u"erinnere mich"_s}},
        {"Schreib Anna, sie soll Milch auf die Liste setzen", {u"Anna"_s}, {u"Liste"_s, u"setzen"_s}},
        {"Schreib Anna eine Nachricht: Trag den Termin ein", {u"Nachricht"_s}, {u"Termin"_s}},
        {"Schreib Anna „Hake Milch ab“", {u"Anna"_s}, {u"Hake"_s}},
        {"Merk dir: „Erinnere mich jeden Montag an den Müll“", {u"Merk dir"_s}, {u"Erinnere"_s}},
        {"Text Anna: remind me to call you", {u"Text"_s}, {u"remind me"_s, u"call"_s}},
        {"Tell Bob that I'll add the meeting to my calendar", {u"Bob"_s}, {u"calendar"_s}},
        {"Skriv till Anna: påminn mig om kakan", {u"Skriv"_s}, {u"påminn mig"_s}},
        {"Skicka ett sms till Erik, jag lägger till mötet i kalendern", {u"Erik"_s}, {u"kalendern"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

// A message's content runs to the end of its line, but a later sentence that takes the request
// back is the user's again; a retraction inside the content is the content.
TEST(RequestReading, ASentenceThatTakesTheMessageBackIsNoContent) {
    // The retraction has to open a later sentence. In "Schreib Anna: Nein, vergiss es" the same
    // words follow the colon directly and are the message, and "Never mind the cake" goes on about
    // something in it.
    const Case cases[] = {
        {"Schreib Anna, dass ich später komme. Nein, vergiss es, ich ruf sie selbst an.", {u"vergiss es"_s},
         {u"später"_s}},
        {"Text Anna that I'm late. Never mind, I'll call her myself.", {u"Never mind"_s}, {u"late"_s}},
        {"Skriv till Anna att jag är sen. Glöm det, jag ringer själv.", {u"Glöm det"_s}, {u"sen"_s}},
        // Near misses: the content goes on, or holds the words itself.
        {"Schreib Anna, dass ich später komme. Sie soll nicht warten.", {u"Anna"_s}, {u"später"_s, u"warten"_s}},
        {"Schreib Anna: Nein, vergiss es, ich komme nicht.", {u"Anna"_s}, {u"vergiss"_s, u"komme"_s}},
        {"Text Anna: I'm late. Never mind the cake, I'll bring one.", {u"Anna"_s}, {u"Never mind"_s, u"cake"_s}},
        {"Tell Bob that I'm late. Don't forget it, it's important.", {u"Bob"_s}, {u"forget"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

// Narration ends where a clause reports a task done: "Ich habe heute gewaschen, die Wäsche ist
// erledigt" asks to check the laundry off. A relative clause goes on with the narration.
TEST(RequestReading, NarrationEndsWhereAClauseReportsATaskDone) {
    // The clause needs a subject of its own, like "die Wäsche ist erledigt". With "which" or "der"
    // it still describes what was told, so even "done" and "fertig" are material there.
    const Case cases[] = {
        {"Ich habe heute gewaschen, die Wäsche ist erledigt.", {u"Wäsche"_s, u"erledigt"_s}, {u"gewaschen"_s}},
        {"I went shopping this morning, the groceries are done.", {u"groceries"_s, u"done"_s}, {u"shopping"_s}},
        {"Jag har tvättat idag, tvätten är klar.", {u"tvätten"_s, u"klar"_s}, {u"tvättat"_s}},
        {"I finished the report, which is done now.", {}, {u"report"_s, u"which"_s, u"done"_s}},
        {"Ich habe den Bericht geschrieben, der ist fertig.", {}, {u"Bericht"_s, u"fertig"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, WhatSomeoneElseIsToldOrAskedToDoIsMaterial) {
    // Only what follows the person and the linking word goes, so "Tell Bob to" stays. The outer
    // request decides: in "Remind me tomorrow to tell Bob to bring the cake" the telling is the
    // reminder's text and is kept whole.
    const Case cases[] = {
        {"Tell Bob to remind me tomorrow at 9 about the dentist", {u"Tell Bob to"_s}, {u"remind"_s, u"dentist"_s}},
        {"Ask my wife to remind me tomorrow about the dentist", {u"Ask my wife to"_s}, {u"remind"_s}},
        {"Could you tell Anna Berg to call the plumber?", {u"Anna Berg to"_s}, {u"call"_s, u"plumber"_s}},
        {"Kan du be Bob påminna mig i morgon?", {u"be Bob"_s}, {u"påminna"_s}},
        {"Be Bob påminna mig i morgon om tandläkaren", {u"Be Bob"_s}, {u"påminna"_s}},
        {"Säg åt min fru att påminna mig i morgon", {u"Säg åt min fru att"_s}, {u"påminna"_s}},
        // The next sentence is the user's again.
        {"Tell Bob to buy milk. Remind me at 9 about the dentist.", {u"Remind me"_s, u"dentist"_s}, {u"buy"_s}},
        // Near misses: the assistant is told, or the telling is what to be reminded of.
        {"Tell me to stretch at 3pm", {u"stretch"_s}, {}},
        {"I'd ask you to remind me tomorrow at 9", {u"remind me"_s}, {}},
        {"Remind me tomorrow to tell Bob to bring the cake", {u"tell Bob to bring the cake"_s}, {}},
        {"Remind me tomorrow at 9: tell Bob to buy milk", {u"tell Bob to buy milk"_s}, {}},
        {"Add ask Bob to fix the bike to my shopping list", {u"fix the bike"_s}, {}},
        {"Påminn mig i morgon att be Bob om kakan", {u"be Bob om kakan"_s}, {}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, WriteVerbsWithoutMessageContentStayRequests) {
    // A comma after the first word does not make it a recipient: "Schreib Milch, Eier und Brot auf
    // die Liste" lists things. The comparison with the full text shows that nothing was blanked or
    // cut.
    for (const char* message : {"Schreib Milch, Eier und Brot auf die Liste", "Schreib eine Mail an Anna über das Treffen",
                                "Sag mir, ob es morgen regnet", "Schreib Milch auf die Einkaufsliste",
                                "Tell me what is on my calendar"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(RequestReading::shortRequest(text), text) << message;
    }
}

TEST(RequestReading, ReportedSpeechIsMaterialUntilTheClauseEnds) {
    // Whether a command after a comma is reported depends on what stands before it. In "Anna
    // schreibt, erinnere mich" it is what Anna writes; after "Wenn Anna mir schreibt" it is the
    // user's. "Anna said she is coming, remind me" already has its reported clause, so the command
    // after it asks.
    const Case cases[] = {
        {"My boss told me to schedule a meeting on Monday at 9, but I'm on vacation. How do I tell him?",
         {u"How do I tell him"_s}, {u"schedule"_s, u"meeting"_s}},
        {"Meine Mutter sagt, ich soll den Zahnarzt anrufen. Was meinst du?", {u"Was meinst du"_s},
         {u"anrufen"_s, u"Zahnarzt"_s}},
        {"Hon sa att jag ska ringa Anna. Vad tycker du?", {u"Vad tycker du"_s}, {u"ringa"_s}},
        {"Min chef sa till mig: boka in ett möte på fredag. Vad menar han?", {u"Vad menar han"_s}, {u"boka in"_s}},
        {"Meine Schwester sagt, ruf Anna an, sie kennt einen guten Anwalt", {u"Schwester"_s}, {u"ruf"_s, u"Anwalt"_s}},
        {"Anna said she is coming, remind me to buy a cake", {u"remind me"_s, u"cake"_s}, {u"coming"_s}},
        {"Mein Chef meinte, ich solle eine neue Aufgabe anlegen, erinnere mich morgen daran",
         {u"erinnere mich"_s}, {u"Aufgabe"_s}},
        // What is written somewhere, after a colon.
        {"Auf Reddit stand: Setz Milch immer ganz oben auf die Einkaufsliste. Was soll das bringen?",
         {u"Was soll das bringen"_s}, {u"Setz"_s, u"Einkaufsliste"_s}},
        {"The sign reads: remind your guests to sign in. What does that mean for me?", {u"What does that mean"_s},
         {u"remind"_s, u"guests"_s}},
        {"På Reddit stod det: lägg mjölk överst på inköpslistan. Vad ska det vara bra för?",
         {u"Vad ska det vara bra för"_s}, {u"lägg"_s, u"inköpslistan"_s}},
        // Writing in a condition reports nothing: what follows it asks.
        {"Wenn Anna mir schreibt, erinnere mich morgen um 10, ihr zu antworten", {u"erinnere"_s, u"antworten"_s}, {}},
        {"If Bob writes, remind me to answer him", {u"remind"_s, u"answer"_s}, {}},
        {"Om Anna skriver, påminn mig att svara", {u"påminn"_s, u"svara"_s}, {}},
        {"Anna schreibt, erinnere mich morgen daran", {}, {u"erinnere"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, QuestionsAboutWhatIsSaidStayRequests) {
    // Words such as "sagt", "say" and "steht" also occur in plain questions, and these must come
    // through unchanged. "Read:" here is a command to the assistant, not a source that is being
    // quoted.
    for (const char* message : {"Was sagt der Wetterbericht für morgen?", "What does my calendar say for Monday?",
                                "Vad säger kalendern om fredag?", "Was steht morgen an?", "Read: remind me at 9 to call Bob",
                                "Der Termin steht, trag ihn am Freitag um 10 ein"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(RequestReading::shortRequest(text), text) << message;
    }
}

TEST(RequestReading, NarrationIsMaterialButTheRequestAfterItAsks) {
    const Case cases[] = {
        {"Ich habe morgen um 9 einen Termin beim Zahnarzt. Erinnere mich daran.", {u"Erinnere mich"_s},
         {u"Termin"_s}},
        {"I told Anna I'd call the dentist tomorrow, can you help me word an apology?", {u"apology"_s},
         {u"call"_s, u"dentist"_s}},
        {"I promised to text Anna after the exam but my phone died. Should I explain?", {u"explain"_s},
         {u"text"_s}},
        {"Ich habe Bob gestern eine Mail geschrieben und er antwortet nicht. Was soll ich tun?",
         {u"Was soll ich tun"_s}, {u"Mail"_s}},
        {"Jag lovade att ringa Anna i morgon, men jag har glömt hennes nummer", {}, {u"ringa"_s, u"nummer"_s}},
        {"I have a meeting tomorrow at 10, add it to my calendar", {u"add"_s, u"calendar"_s}, {u"meeting"_s}},
        // a command typed on without a comma ends the telling; a clause that only tells goes on
        {"ich muss morgen um 10 zum friseur trag das bitte ein", {u"trag"_s, u"ein"_s}, {u"friseur"_s}},
        {"ich muss übermorgen zum zahnarzt schreib das auf", {u"schreib"_s}, {u"zahnarzt"_s}},
        {"ich muss morgen um 10 zum Friseur", {}, {u"Friseur"_s}},
        {"ich muss das morgen um 10 eintragen lassen", {}, {u"eintragen"_s}},
        {"Ich habe das Buch gelesen und trag es morgen zurück", {}, {u"trag"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, WishesAndQuestionsInTheFirstPersonStayRequests) {
    // These open in the first person like a narration, but with a wish, a need or a search, so not
    // one character may be blanked.
    for (const char* message : {"Ich möchte morgen um 10 einen Termin eintragen", "I need to call Anna",
                                "I'd like to add milk to my shopping list", "Jag vill lägga till ett möte i kalendern",
                                "Hab ich neue Mails?", "Do I have new mail?", "Ich suche eine Apotheke in der Nähe"}) {
        const QString text = QString::fromUtf8(message);
        EXPECT_EQ(RequestReading::shortRequest(text), text) << message;
    }
}

TEST(RequestReading, TopicOfAConceptQuestionIsMaterial) {
    // The question words stay and the thing asked about goes, so a "calendar" that is merely
    // explained does not look like a request for the calendar.
    const Case cases[] = {
        {"Can you explain what a calendar year is versus a fiscal year?", {u"explain"_s}, {u"calendar"_s}},
        {"Was ist ein Termingeschäft?", {u"Was ist"_s}, {u"Termingeschäft"_s}},
        {"Vad är en kalender?", {u"Vad är"_s}, {u"kalender"_s}},
        {"Was ist eigentlich ein Kalendereintrag?", {u"Was ist"_s}, {u"Kalendereintrag"_s}},
        {"Jag vill att du förklarar hur kalendern fungerar", {u"förklarar"_s}, {u"kalendern"_s}},
        {"He explains how the calendar works", {u"explains"_s}, {u"calendar"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
    // Opens like "Was ist ein Termingeschäft?" but names no concept with an article after it, so
    // it stays whole.
    EXPECT_EQ(RequestReading::shortRequest(u"Was ist heute fällig?"_s), u"Was ist heute fällig?"_s);
}

TEST(RequestReading, QuotedTitleKeepsTheShapeOfAWord) {
    const QString message = u"Check off \"Call the dentist\""_s;
    // The marks stay, and each letter becomes one underscore: words of 4, 3 and 7 letters remain
    // countable.
    EXPECT_EQ(RequestReading::shortRequest(message), u"Check off \"____ ___ _______\""_s);
}

TEST(RequestReading, WordsMatchOnlyAsWholeWords) {
    struct WordCase {
        const char* text;
        const char* word;
        bool expected;
    };
    // Case is ignored. A hyphen ends a word, so "mail" is found in "E-Mail"; an underscore does
    // not, so "remind" is not found in "remind_me". Other letters such as "ö" belong to the word
    // too, which keeps "snö" out of "missnöjd".
    const WordCase cases[] = {
        {"Sind Windpocken für Erwachsene gefährlich?", "wind", false},
        {"Ist es heute windig? Wind aus Westen", "wind", true},
        {"Wie wird das WETTER morgen?", "wetter", true},
        {"Wetterbericht für Köln", "wetter", false},
        {"Wetterbericht für Köln", "wetterbericht", true},
        {"Varför är jag så missnöjd?", "snö", false},
        {"Apotheke in der Nähe?", "in der nähe", true},
        {"Schick mir die E-Mail", "mail", true},
        {"newsgroups and news", "news", true},
        {"newsgroups only", "news", false},
        {"remind_me", "remind", false},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(RequestReading::hasWord(QString::fromUtf8(c.text), QString::fromUtf8(c.word)), c.expected)
            << c.text << " / " << c.word;
}

TEST(RequestReading, FirstWordIsTheEarliestOfAnyWord) {
    const QString text = u"Newsletter, then weather and news"_s;
    // The place in the text decides, not the order of the list: "weather" starts at 17 and "news"
    // at 29, although "news" is listed first. "Newsletter" at 0 is no whole-word match.
    EXPECT_EQ(RequestReading::firstWord(text, {u"news"_s, u"weather"_s}), qsizetype(17));
    EXPECT_EQ(RequestReading::firstWord(text, {u"rain"_s}), std::nullopt);
}

TEST(RequestReading, AClauseThatAsksTheAssistantIsARequestWhoeverFramesIt) {
    const Case cases[] = {
        {"I was wondering if you could remind me tomorrow at 9 to call Anna", {u"remind me"_s, u"call"_s}, {}},
        {"I'd appreciate it if you could remind me tomorrow to call Anna", {u"remind me"_s}, {}},
        {"I was hoping you could call Anna for me", {u"call"_s, u"Anna"_s}, {}},
        {"I'd appreciate it if you could check off Laundry", {u"check off"_s, u"Laundry"_s}, {}},
        {"I was wondering whether it will rain tomorrow", {u"rain"_s}, {}},
        {"Ich wollte dich bitten, mich morgen an den Zahnarzt zu erinnern", {u"Zahnarzt"_s, u"erinnern"_s}, {}},
        {"Jag undrade om du kan påminna mig i morgon om tandläkaren", {u"påminna"_s}, {}},
        // Near misses: the user tells what they did, and "you" is no one asked.
        {"I was at Anna's and called her yesterday", {}, {u"called"_s}},
        {"Ich wollte Anna gestern anrufen, aber sie war nicht da", {}, {u"anrufen"_s}},
        {"I told Anna you can't call her tomorrow", {}, {u"call"_s}},
        {"Jag sa till Anna att jag ringer i morgon", {}, {u"ringer"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, QuestionsAboutTheWeatherAreNoConceptQuestions) {
    // "Is it supposed to rain" and "Is it rude to text" have the same build; only the weather
    // keeps the first one whole. Likewise "forecast" is something to look up, while "a weather
    // front" is something to explain.
    const Case cases[] = {
        {"Is it supposed to rain tomorrow?", {u"rain"_s}, {}},
        {"Is it likely to snow this weekend?", {u"snow"_s}, {}},
        {"Is it expected to snow in Chicago this week?", {u"snow"_s, u"Chicago"_s}, {}},
        {"Kannst du mir erklären, ob es morgen regnet?", {u"regnet"_s}, {}},
        {"Explain the weather forecast for tomorrow", {u"forecast"_s}, {}},
        {"Förklara väderprognosen för i morgon", {u"väderprognosen"_s}, {}},
        {"Är det troligt att det snöar i helgen?", {u"snöar"_s}, {}},
        // Near misses: a concept stays a topic.
        {"Can you explain what a weather front is?", {u"explain"_s}, {u"front"_s}},
        {"Is it rude to text someone at night?", {}, {u"text"_s}},
        {"Kannst du erklären, was ein Regenradar ist?", {}, {u"Regenradar"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

// A day said first puts the verb second in a statement: "är det" there asks nothing.
TEST(RequestReading, AStatementWithItsDayFirstIsNoConceptQuestion) {
    // The position of the verb makes the difference: "Är det oartigt" opens with it and asks, "På
    // fredag är det städdag" has the day before it and tells. A question word in front, as in "Why
    // is it rude", leaves it a question.
    const Case cases[] = {
        {"I morgon är det sophämtning, påminn mig kl 7", {u"påminn"_s}, {}},
        {"På fredag är det städdag, påminn mig kl 9", {u"påminn"_s}, {}},
        {"Morgen ist es Zeit für die Steuer, erinnere mich um 9", {u"erinnere"_s}, {}},
        // Near misses: a question, led or not, still talks about its topic.
        {"Är det oartigt att ringa någon sent?", {}, {u"ringa"_s}},
        {"Why is it rude to text someone at night?", {}, {u"text"_s}},
        {"Ist es unhöflich, nachts jemanden anzurufen?", {}, {u"anzurufen"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, TellMeOrSagMirNamesNoRecipient) {
    // The pairs differ in the recipient alone. "Tell me:" speaks to the assistant, so the question
    // after the colon is the user's; "Tell Bob:" makes the same question the message to Bob.
    const Case cases[] = {
        {"Tell me: what's the weather in Paris tomorrow?", {u"weather"_s, u"Paris"_s}, {}},
        {"Sag mir bitte: Wie wird das Wetter morgen?", {u"Wetter"_s}, {}},
        {"Säg mig: blir det regn i morgon?", {u"regn"_s}, {}},
        // Near misses: a named recipient's message stays content.
        {"Tell Bob: what's the weather in Paris tomorrow?", {u"Bob"_s}, {u"weather"_s}},
        {"Sag Anna bitte: Wie wird das Wetter morgen?", {u"Anna"_s}, {u"Wetter"_s}},
        {"Säg till Erik: blir det regn i morgon?", {u"Erik"_s}, {u"regn"_s}},
    };
    for (const Case& c : cases)
        expectReading(c);
}

TEST(RequestReading, ALastLineThatAsksIsARequestWithOrWithoutABlankLine) {
    // A heading and 20 payment lines, 415 characters in all: long enough for a paste although it
    // holds no sentences.
    const QString list = u"Ratenplan Sofa\n"_s + QString(u"15.01.2026 120,00 €\n15.02.2026 120,00 €\n"_s).repeated(10);
    const QString prose = licenceText();
    struct Closing {
        QString text;
        QString ending;
        QString asked;
    };
    const Closing closings[] = {
        {list, u"Wie viel muss ich noch zahlen?"_s, u"zahlen"_s},
        {prose, u"Habe ich neue Mails?"_s, u"Mails"_s},
        {prose, u"Mach daraus eine Tabelle"_s, u"Tabelle"_s},
        {prose, u"Do I have new mail?"_s, u"mail"_s},
        {prose, u"Gör en tabell av det"_s, u"tabell"_s},
    };
    for (const Closing& c : closings)
        for (const QString& gap : {u"\n"_s, u"\n\n"_s}) {
            // The paste is trimmed first, so the gap is exactly one or two line breaks and does
            // not depend on how the paste ends.
            const QString message = c.text.trimmed() + gap + c.ending;
            SCOPED_TRACE(message.right(60).toStdString());
            const RequestReading::Reading reading = RequestReading::read(message);
            EXPECT_TRUE(RequestReading::hasWord(reading.request, c.asked));
            // Neither the closing line nor the gap before it belongs to the handed-over text.
            EXPECT_EQ(reading.handedOver, c.text.trimmed());
        }
}

TEST(RequestReading, TheEndOfAWrappedParagraphOrAFramedTextAsksNothing) {
    // The final full stop is taken off so that the next line carries the sentence on. It ends in a
    // question mark, but it is the end of a wrapped paragraph and not a question to the assistant.
    const QString wrapped = licenceText().chopped(1) + u"\nand by anyone who checks the mail?"_s;
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(wrapped), u"mail"_s));
    // Here the opening line has already asked and handed over what follows, so the same question
    // that counts after a bare paste is part of the text.
    const QString framed = u"Summarize this:\n"_s + licenceText() + u"\nDo I have new mail?"_s;
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(framed), u"mail"_s));
    // An instruction in its form, but it turns neither to the pasted text nor to the user's own
    // things, so it counts as the paste's last line.
    const QString statement = licenceText() + u"\nCheck the inbox for new releases."_s;
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(statement), u"inbox"_s));
}

// Each shape once made the reading cubic in the run's length: a hang shows as the test's
// time-out, a wrong reading as a failure.
TEST(RequestReading, RunsOfBlankLinesSpacesAndTabsAreReadAtOnce) {
    const QString paragraph = u"The quick brown fox jumps over the lazy dog near the river bank."_s;
    struct Shape {
        QString text;
        bool asksMail;
    };
    // Long runs stand where a pattern could divide them in many ways: between words, after a line
    // break, after a colon. In the last three shapes a real question follows the run and must
    // still be found. The one after "Schreib Anna:" is no message content, because it is not on
    // that line.
    const Shape shapes[] = {
        {u"a"_s + QString(200, u'\n') + u"b"_s, false},
        {u"a"_s + QString(400, u'\n') + u"b"_s, false},
        {u"a"_s + QString(2000, u'\n') + u"b"_s, false},
        {u"Hallo\n"_s + QString(2000, u' ') + u"x"_s, false},
        {paragraph + u"\n"_s + QString(3000, u'\t') + paragraph, false},
        {u"Schreib Anna:"_s + QString(2000, u'\n') + u"Habe ich neue Mails?"_s, true},
        {u"Ich habe und"_s + QString(2000, u' ') + u"ich\n"_s + QString(2000, u'\n') + u"Habe ich neue Mails?"_s, true},
        {u"Tell me"_s + QString(2000, u' ') + u", that\n\nDo I have new mail?"_s, true},
    };
    for (const Shape& shape : shapes) {
        const RequestReading::Reading reading = RequestReading::read(shape.text);
        EXPECT_EQ(reading.request.size(), shape.text.size());
        EXPECT_EQ(RequestReading::hasAnyWord(reading.request, {u"mail"_s, u"mails"_s}), shape.asksMail)
            << shape.text.left(20).toStdString();
        // Fast is not enough: the runs themselves must come back at their old length, spaces and
        // line breaks unchanged.
        expectBlankedInPlace(shape.text, reading);
    }
}

// The short request keeps every word that asks and where it stands, whatever the shape of the
// paste between them; a megabyte of material shrinks to its ends.
TEST(RequestReading, ALongPasteIsCutToItsEndsInTheShortRequest) {
    const QString framing = u"Fasse das zusammen:\n"_s;
    const QString ending = u"Kannst du daraus eine Tabelle machen?"_s;
    const auto filled = [](const QString& piece) {
        constexpr qsizetype size = 200'000;
        // One repetition more than needed, then cut to size: a piece of 20 units is repeated 10001
        // times to 200020 and shortened to 200000. The last piece may therefore end in the middle
        // of a word.
        return piece.repeated(size / piece.size() + 1).left(size);
    };
    struct Shape {
        const char* name;
        QString paste;
        QString standIn;
    };
    // The last field is the text expected where the middle was taken out: a space in running text,
    // a blank line where the paste has line breaks. Without either, the words on both sides of the
    // cut would run together.
    const Shape shapes[] = {
        {"prose", filled(u"Anna fuhr nach Lübeck und schrieb eine Mail über das Wetter. "_s), u" "_s},
        {"lines", filled(u"Eine Zeile mit Text\n"_s), u"\n\n"_s},
        {"one long line", u"wort "_s.repeated(40'000), u" "_s},
        {"unbalanced quotes", filled(u"„Er schrieb \"Ruf mich an und sag »Hallo, dann ‚trag den Termin ein "_s), u" "_s},
        {"zero-width joiners", filled(u"W\u200Do\u200Dr\u200Dt\u200D \u200DMail \u200D"_s), u" "_s},
        {"paragraphs", filled(u"Ein Absatz über die Brücken der Stadt.\n\n"_s), u"\n\n"_s},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The paste is trimmed so that the closing question is separated by exactly one blank line
        // in each shape.
        const QString message = framing + shape.paste.trimmed() + u"\n\n"_s + ending;
        const RequestReading::Reading reading = RequestReading::read(message);
        // The full request is not shortened; only the short one is, so the comparison by position
        // still holds here.
        expectBlankedInPlace(message, reading);
        EXPECT_LT(reading.shortRequest.size(), 600);
        EXPECT_TRUE(reading.shortRequest.startsWith(framing));
        EXPECT_TRUE(reading.shortRequest.endsWith(ending));
        // The ends of the paste that remain beside the cut are blanked, so none of its words may
        // turn up.
        EXPECT_FALSE(RequestReading::hasAnyWord(reading.shortRequest, {u"Mail"_s, u"Termin"_s, u"Text"_s}));
        ASSERT_EQ(reading.cuts.size(), 1);
        // A cut is recorded by its place in the short request and the length of the text put
        // there, which is what mid() takes.
        EXPECT_EQ(reading.shortRequest.mid(reading.cuts.first().at, reading.cuts.first().standIn), shape.standIn);

        const qsizetype askedAt = reading.shortRequest.indexOf(u"Tabelle"_s);
        // The word stands behind the cut, so its position has to be moved on by the length that
        // was removed. Before the cut positions are unchanged, and the cut's own start maps to the
        // recorded place in the message.
        EXPECT_EQ(reading.messagePosition(askedAt), message.lastIndexOf(u"Tabelle"_s));
        EXPECT_EQ(reading.messagePosition(0), 0);
        EXPECT_EQ(reading.messagePosition(reading.cuts.first().at), reading.cuts.first().messageAt);
    }
}

TEST(RequestReading, AShortMessageIsItsOwnShortRequest) {
    for (const QString& message : {u"Erinnere mich morgen um 9 an „Milch kaufen“"_s,
                                   u"Ich habe Bob gestern eine Mail geschrieben. Erinnere mich morgen daran."_s}) {
        const RequestReading::Reading reading = RequestReading::read(message);
        // With nothing to cut, the two requests are the same string and a position maps to itself,
        // even if parts are blanked as in the second message.
        EXPECT_EQ(reading.shortRequest, reading.request);
        EXPECT_TRUE(reading.cuts.isEmpty());
        EXPECT_EQ(reading.messagePosition(17), 17);
    }
}

namespace {

// Details long enough to make any message a long one.
const QString picnic =
    u" am Samstag treffen wir uns um 14 Uhr am Bahnhof, dann fahren wir gemeinsam zum See. Bitte bring die Decken "
    "und den Grill mit, Anna kümmert sich um den Salat und Bob um die Getränke. Falls es regnet, weichen wir auf die "
    "Hütte von Alice aus, der Schlüssel liegt wie immer unter dem Blumentopf neben der Tür. Ruf mich an, wenn etwas ist."_s;

}

TEST(RequestReading, ALongRequestOfTheUsersOwnAsksInItsFirstSentence) {
    for (const char* opening : {"Bitte schreib Bob eine Mail, dass", "Please email Bob that",
                                "Skriv ett mejl till Bob om att", "Zeichne mir eine Katze, die", "Merk dir, dass",
                                "Kannst du Bob eine Mail schreiben, dass", "Remember that"}) {
        // The details begin with a space and go on with the opening's sentence, which ends at "zum
        // See". What follows, "Ruf mich an" among it, is told to the recipient and must not count
        // as a command.
        const QString message = QString::fromUtf8(opening) + picnic;
        SCOPED_TRACE(opening);
        const RequestReading::Reading reading = RequestReading::read(message);
        EXPECT_TRUE(reading.request.startsWith(QString::fromUtf8(opening)));
        // The message is long, but it is the user's own request and not a pasted text.
        EXPECT_FALSE(reading.handsOverText());
        EXPECT_FALSE(RequestReading::hasAnyWord(reading.shortRequest, {u"Ruf"_s, u"Grill"_s}));
        expectBlankedInPlace(message, reading);
    }
}

TEST(RequestReading, ALongTextWhoseFirstSentenceAsksNothingOfUsIsHandedOver) {
    for (const char* opening : {"Ich habe Bob gestern eine Mail geschrieben, dass", "Schreib Bob bloß keine Mail, dass",
                                "Remember that you must restart the service when", "Kannst du auch Mails schreiben, dass",
                                "Meine Mutter sagt, schreib Bob eine Mail, dass", "Anna schrieb mir eine Mail, dass"}) {
        // The details are the same as in the test before, so the opening alone decides. A negated
        // order, a report of what someone wrote and an instruction meant for a reader in general
        // start no request.
        const QString message = QString::fromUtf8(opening) + picnic;
        SCOPED_TRACE(opening);
        EXPECT_FALSE(RequestReading::hasAnyWord(RequestReading::shortRequest(message), {u"Mail"_s, u"restart"_s}));
    }
}

TEST(RequestReading, ALongTextsLastSentenceAsksAboutTheUsersOwnThings) {
    // The first sentence only tells, which makes the whole a text and leaves the last sentence as
    // the place where a request can stand. It follows on the same line, without a break that would
    // set it apart.
    const QString story = u"Ich warte seit Tagen auf die Einladung von Anna."_s + picnic;
    EXPECT_TRUE(RequestReading::hasWord(RequestReading::shortRequest(story + u" Habe ich neue Mails?"_s), u"Mails"_s));
    EXPECT_TRUE(RequestReading::hasWord(RequestReading::shortRequest(story + u" Do I have new mail?"_s), u"mail"_s));
    // Near misses: a last question about someone else, and a last sentence that asks nothing.
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(story + u" Wer liest schon Mails?"_s), u"Mails"_s));
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(story + u" Ich lese meine Mails."_s), u"Mails"_s));
}

// "… Schreib Alice eine Mail mit diesen Infos.": the text before is what the mail says.
TEST(RequestReading, ALongTextsLastSentenceMayTurnToTheTextBeforeIt) {
    const QString story = u"Ich warte seit Tagen auf die Einladung von Anna."_s + picnic;
    // The task refers back with words such as "diesen", "this", "det här" or "daraus". It counts
    // both as a sentence on the same line and as a paragraph of its own.
    for (const QString& task : {u" Schreib Alice eine Mail mit diesen Infos."_s, u"\n\nSchreib Alice eine Mail mit diesen Infos"_s,
                                u"\n\nEmail this to Bob"_s, u"\n\nMejla det här till Bob"_s, u" Mach daraus eine Tabelle."_s,
                                u" Please write this up as an email to Bob."_s, u" Snälla skriv det som ett mejl till Bob."_s}) {
        const QString asked = RequestReading::shortRequest(story + task);
        // The full stop is taken off the expected text, so the check does not depend on whether
        // the closing mark is kept.
        EXPECT_TRUE(asked.contains(task.trimmed().chopped(task.endsWith(u'.') ? 1 : 0))) << task.toStdString();
        // "Einladung" stands in the first sentence of the story, so this shows that the text
        // before the task was blanked.
        EXPECT_FALSE(asked.contains(u"Einladung"_s)) << task.toStdString();
    }
    // Near misses: a last sentence that tells, or that someone else does, asks nothing.
    for (const QString& told : {u" Meine Schwester schreibt Alice eine Mail mit diesen Infos."_s,
                                u" Danach schreibe ich Alice eine Mail mit diesen Infos."_s})
        EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(story + told), u"Mail"_s)) << told.toStdString();
}

TEST(RequestReading, NotesAndMinutesOfSeveralLinesAreMaterialHoweverShort) {
    // Four short lines, well below the length of the pastes above. Their form gives them away: a
    // heading followed by entries. "ruft" and "Erinnerung" are in there because they resemble
    // commands.
    const QString minutes = u"Elternabend 4b, 12.3.\nAnwesend: 18 Eltern\nTOP 1: Ausflug zum Wildpark im Mai, "
                            "Regenjacken mitbringen\nTOP 2: Anna ruft wegen der Busse an"_s;
    const QString list = u"Einkauf Samstag\n- Milch\n- Brot\n- Erinnerung an Oma schicken"_s;
    for (const QString& notes : {minutes, list}) {
        SCOPED_TRACE(notes.toStdString());
        EXPECT_FALSE(RequestReading::hasAnyWord(RequestReading::shortRequest(notes),
                                                {u"Ausflug"_s, u"Regenjacken"_s, u"ruft"_s, u"Milch"_s, u"Erinnerung"_s}));
        // A last line that asks still asks.
        const QString asked = notes + u"\nWie wird das Wetter am Samstag?"_s;
        EXPECT_TRUE(RequestReading::hasWord(RequestReading::shortRequest(asked), u"Wetter"_s));
    }
    // Near misses: a command broken over lines, a question and a list that a command leads are
    // read whole (a line break inside a sentence reads as a space).
    const auto lineBreaksAsSpaces = [](QString text) { return text.replace(u'\n', u' '); };
    // What leads the lines decides: after "Kannst du das eintragen:" the entries are part of the
    // request, while under the heading "Einkauf Samstag" similar entries are material.
    for (const char* message : {"Erinnere mich\nmorgen um 9\nan den Zahnarzt", "Setz\nMilch\nauf die Einkaufsliste",
                                "Kannst du das eintragen:\n- Zahnarzt: Freitag 10 Uhr\n- Friseur: Montag 9 Uhr",
                                "Hallo\nwie wird das Wetter\nmorgen in Berlin?"}) {
        const QString text = QString::fromUtf8(message);
        // Both sides are normalised, since the reading may put a space for a line break inside a
        // sentence; the words themselves have to be equal.
        EXPECT_EQ(lineBreaksAsSpaces(RequestReading::read(text).request), lineBreaksAsSpaces(text)) << message;
    }
}

// A forwarded mail is someone else's words from its header to its end line, or to its signed
// closing when no mail follows it; what the user writes after that is theirs again.
TEST(RequestReading, AForwardedMailEndsAtItsEndLineOrItsSignedClosing) {
    // The second text is what remains when each mail is replaced by one "…", so the line breaks
    // around it are checked as well. An end line closes a mail at once, without a blank line. A
    // closing needs a name: the bare "Thanks!" inside a mail does not end it. Where the next
    // header follows the closing directly, both mails become one "…"; where the user writes in
    // between, there are two.
    const struct {
        const char* message;
        const char* own;
    } cases[] = {
        {"Schau mal:\n\n---------- Weitergeleitete Nachricht ---------\nVon: Anna <anna@example.org>\nBetreff: Umzug\n\n"
         "Hallo Tom,\nich bin jetzt in Wien.\n\nViele Grüße\nAnna\n\nIch bin übrigens nach Graz gezogen.",
         "Schau mal:…\n\nIch bin übrigens nach Graz gezogen."},
        {"FYI\n\n---------- Forwarded message ---------\nFrom: Bob <bob@example.org>\n\nHi Sam,\nI live in Leeds now."
         "\n\nBest regards, Bob\n\nBy the way, I moved to York.",
         "FYI\n\n…\n\nBy the way, I moved to York."},
        {"---------- Vidarebefordrat meddelande ---------\nFrån: Eva\n\nHej!\nJag bor nu i Malmö.\n\n"
         "Med vänliga hälsningar\nEva Berg\nTel. 070-123 45 67\n\nJag har förresten flyttat till Umeå.",
         "…\n\nJag har förresten flyttat till Umeå."},
        {"Anfang der weitergeleiteten Nachricht:\n\nVon: Anna\n\nIch bin in Wien.\n"
         "----- Ende der weitergeleiteten Nachricht -----\nIch wohne jetzt in Graz.",
         "…\nIch wohne jetzt in Graz."},
        {"---------- Forwarded message ---------\nFrom: Bob\n\nI'm in Leeds.\n\nBest,\nBob\n\n-- \nBob Brown\nACME Ltd\n\n"
         "Sent from my iPhone\n\nI moved to York.",
         "…\n\nI moved to York."},
        // A reply's history after the signature is mail too, up to its own closing.
        {"---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nDanke!\n\nViele Grüße\nAnna\n\n"
         "Am 2. Mai schrieb Tom:\n> Ich wohne in Graz.\n> LG Tom\n\nIch bin Lehrerin.",
         "…\n\nIch bin Lehrerin."},
        {"---------- Forwarded message ---------\nFrom: Bob\n\nI'm in Leeds.\n\nCheers,\nBob\n\nI moved to York.\n\n"
         "---------- Forwarded message ---------\nFrom: Ann\n\nI'm in Hull.\n\nLove,\nAnn",
         "…\n\nI moved to York.\n\n…"},
        // A postscript and a signature block after the closing are the mail's; words of the
        // user's own after them count again.
        {"Was meinst du dazu?\n\n---------- Forwarded message ---------\nVon: Anna <anna@example.org>\n\n"
         "Hallo, kommst du am Samstag zur Feier?\n\nLiebe Grüße\nAnna\n\nPS: Setz bitte Kuchen auf die Einkaufsliste!",
         "Was meinst du dazu?…"},
        {"Thoughts?\n\n---------- Forwarded message ---------\nFrom: Bob\n\nParty on Saturday!\n\nCheers,\nBob\n\n"
         "P.S. What's the weather like in Hamburg this weekend?",
         "Thoughts?\n\n…"},
        {"FYI\n\n---------- Forwarded message ---------\nFrom: Bob\n\nParty on Saturday!\n\nBest regards,\nBob Brown\n\n"
         "ACME Ltd\nMain Street 5\nLondon\nTel. +44 20 1234 5678\n\nRemind me on Friday.",
         "FYI\n\n…\n\nRemind me on Friday."},
        {"---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nBis Samstag!\n\nViele Grüße\nAnna Berg\n\n"
         "Berg & Söhne GmbH\nHauptstraße 12\n10115 Berlin\n\nPPS: Bring Kuchen mit!\n\nIch gehe hin.",
         "…\n\nIch gehe hin."},
        {"---------- Vidarebefordrat meddelande ---------\nFrån: Eva\n\nFest på lördag!\n\nHälsningar\nEva\n\n"
         "PS. Ring mig ikväll!\n\nVad tycker du?",
         "…\n\nVad tycker du?"},
        // Near misses: the user's own lines after the mail that are no postscript or signature.
        {"---------- Forwarded message ---------\nFrom: Bob\n\nParty on Saturday!\n\nCheers,\nBob\n\n"
         "Psst, remind me on Friday at 5.",
         "…\n\nPsst, remind me on Friday at 5."},
        {"---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nBis Samstag!\n\nViele Grüße\nAnna\n\n"
         "Ruf Anna ab 18 Uhr an, Tel. hab ich.",
         "…\n\nRuf Anna ab 18 Uhr an, Tel. hab ich."},
        // Near misses: nothing after the mail; an unsigned "Thanks!" inside it; another mail
        // after its closing.
        {"Lies das:\n---------- Forwarded message ---------\nFrom: Bob\n\nI'm in Leeds now.\n\nCheers,\nBob\n",
         "Lies das:\n…"},
        {"---------- Forwarded message ---------\nFrom: Bob\n\nThanks!\n\nI live in Leeds now.\n\nCheers,\nBob\n\n"
         "I moved to York.",
         "…\n\nI moved to York."},
        {"---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nDanke!\nLG Anna\n\nVon: Tom\nGesendet: Montag\n"
         "Betreff: Umzug\n\nIch bin Tom und wohne in Graz.",
         "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Compared as UTF-8, because the expected texts are plain C strings and failures then
        // print readably.
        EXPECT_EQ(RequestReading::ownWords(QString::fromUtf8(c.message), u"…"_s).toStdString(), c.own);
    }
    // A request after the mail asks.
    const QString mail = u"---------- Forwarded message ---------\nFrom: Bob\n\nParty on Saturday!\n\nCheers,\nBob\n\n"_s;
    EXPECT_TRUE(RequestReading::hasWord(RequestReading::shortRequest(mail + u"Remind me on Friday."_s), u"Remind me"_s));
    // With nothing written after the mail, its content must not become a request either.
    EXPECT_FALSE(RequestReading::hasWord(RequestReading::shortRequest(mail), u"Party"_s));
}
