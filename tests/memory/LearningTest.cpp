/*
 * Runs ContextUpdater::update against a scripted model and checks what a chat turn leaves behind:
 * the notes in the store, the status text, any new window and the facts offered for the profile.
 * Replies and errors are queued before the update in the order the calls will use them: facts or
 * the research sentence first, then the condensation or the window name. The large tables hand the
 * model's reply facts that belong to someone else, so they test the updater's own filtering and
 * not the model's judgement. Calls stay recorded, which lets a test read the exact prompts and
 * instructions afterwards.
 */
#include "UpdaterTesting.h"
#include "memory/ContextUpdater.h"
#include "platform/text/DateFormatter.h"
#include "support/UiLanguage.h"

#include <span>

using namespace UpdaterTesting;

namespace {
// The scripted model, the store and helpers such as window, noteTexts and stored come from
// UpdaterTest. This class adds a blocking form of the update and a table runner for the question
// of whose facts a message contains.
class Learning : public UpdaterTest {
protected:
    // Waits for the asynchronous update, so the store and the recorded calls can be read as soon
    // as it returns. Without a target the updater may make a new window. The language is that of
    // the message and defaults to German; the interface language is set separately through
    // UiLanguage.
    ContextUpdater::Result update(std::optional<QUuid> target, const QString& prompt,
                                  std::optional<QString> research = std::nullopt, QStringList sources = {},
                                  Lang lang = Lang::de) {
        // The third argument is the conversation so far, here a greeting followed by the message.
        // It comes back at the end of the naming prompt, which
        // ResearchAloneMakesANoteAndANewWindowNamedAfterIt checks, so a change to "Hallo" here
        // breaks that test.
        return TestTasks::wait(ContextUpdater::update(target, prompt, "Hallo\n" + prompt, lang, research, sources));
    }
    // A result that carries a text and nothing else. Comparing a whole Result with it therefore
    // also asserts that no window was created and that no profile fact is offered.
    static ContextUpdater::Result status(const QString& text) { return {text, std::nullopt, {}}; }

    // One row of a table: what the user writes, what the model claims to have found in it, and
    // what may remain. A row in which the reply holds more than the expected notes shows that the
    // updater threw the rest away itself.
    struct Learned {
        QString message;
        QString reply;  // the model's facts
        // The exact notes expected, in the order of the model's lines; empty when nothing in the
        // message may be learned.
        QStringList learned;
    };
    // Each message learned on its own, from an empty window: a message that asks nothing of the
    // model leaves no reply for the next.
    void expectLearned(const ContextWindow& target, std::span<const Learned> cases) {
        for (const Learned& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            // Must be queued before the update, because the call takes its answer from the queue.
            model->queueReply(c.reply);

            // The result is ignored on purpose: the table judges by the stored notes, not by the
            // wording of the status.
            update(target.id, c.message);

            EXPECT_EQ(noteTexts(target), c.learned);
            // Many rows expect the same fact. Left in place, the note of one row would turn the
            // same fact in the next into one already noted, and the exact comparison above would
            // see the notes of both.
            store.clearNotes(target);
            // Drops queued replies but not the record of calls, so a test can still look up the
            // prompts of its rows by index after the whole table has run.
            model->dropPending();
        }
    }
};
}

// A plain question holds nothing about the user, so the updater has to decide this before it asks
// the model. No reply is queued here, and the empty call list proves the shortcut for both a given
// window and no window.
TEST_F(Learning, AQuestionWithoutResearchCostsNoModelCall) {
    const ContextWindow familie = window("Familie", 500);

    // With a target the status names the window; without one, as in the next check, the same
    // message comes without a name.
    EXPECT_EQ(update(familie.id, "Wie alt ist der Eiffelturm?"),
              status("Kontext »Familie«: nichts Neues zu notieren."));
    EXPECT_EQ(update(std::nullopt, "Wie alt ist der Eiffelturm?"), status("Nichts Neues zu notieren."));
    EXPECT_TRUE(model->calls().isEmpty());
    EXPECT_EQ(store.windows().size(), 2) << "no window is made for nothing";
}

// The reply has five lines, of which two survive. The daughter's line is not about the user,
// Siemens does not occur in the message, and the KEINE line is no fact. The English line passes
// because its subject is the user and the name Ylvena is in the message, so a fact need not be in
// the message's language.
TEST_F(Learning, OnlyGroundedLinesAboutTheUserBecomeAutomaticNotes) {
    const ContextWindow familie = window("Familie", 500);
    const QString prompt = "ich wohne in Bern und meine Tochter heißt Ylvena";
    model->queueReply("- Der Nutzer wohnt in Bern.\n- Die Tochter heißt Ylvena.\n- Der Nutzer arbeitet bei Siemens.\n"
                      "KEINE weiteren Angaben\n- The user's daughter is called Ylvena.");

    const auto result = update(familie.id, prompt);

    // The facts appear without their list dashes, joined by a space in the order of the reply.
    EXPECT_EQ(result.status, "Kontext »Familie« ergänzt: Der Nutzer wohnt in Bern. The user's daughter is called Ylvena.");
    EXPECT_EQ(result.createdWindow, std::nullopt);
    // Outside the core window the added facts are also returned as suggestions for the profile, in
    // the same words as the notes.
    EXPECT_EQ(result.profileFacts, QStringList({"Der Nutzer wohnt in Bern.", "The user's daughter is called Ylvena."}));
    EXPECT_EQ(noteTexts(familie), QStringList({"Der Nutzer wohnt in Bern.", "The user's daughter is called Ylvena."}));
    // The mark matters later: a full window condenses its automatic notes and leaves the user's
    // own alone.
    for (const MemoryEntry& note : store.notes(familie))
        EXPECT_EQ(note.automatic, true);
    ASSERT_EQ(model->calls().size(), 1);
    EXPECT_EQ(model->calls()[0].instructions, Lang(Lang::de).factInstructions());
    EXPECT_EQ(model->calls()[0].prompt, "Nachricht: " + prompt);
    // Greedy decoding picks the likeliest token at each step, which keeps the extraction from
    // varying between runs of the same message.
    EXPECT_TRUE(model->calls()[0].options.greedy);
}

// The sentence has 15 characters with its trailing space, so 50 repeats give 750 and the limit
// cuts off the last 150. The prompt then holds exactly 40 repeats and ends in a space, so trimming
// after the cut would fail this test.
TEST_F(Learning, TheFactCallSeesSixHundredCharactersInTheMessagesLanguage) {
    const ContextWindow familie = window("Familie", 500);
    const QString prompt = QString("jag bor i Lund ").repeated(50);
    model->queueReply("KEINE");

    update(familie.id, prompt, std::nullopt, {}, Lang::sv);

    // The label stays "Nachricht: " for a Swedish message too; it is the instructions that follow
    // the language.
    EXPECT_EQ(model->calls()[0].prompt, "Nachricht: " + prompt.left(600));
    EXPECT_EQ(model->calls()[0].instructions, Lang(Lang::sv).factInstructions());
}

// The stored note and the fact differ in the capital letter and the final full stop, so the
// comparison must look past both. The status says the fact is already noted, which is a different
// outcome from having found nothing to note.
TEST_F(Learning, WhatTheWindowHoldsIsNotNotedAgain) {
    struct Case {
        QString note;
        QString message;
        QString reply;
    };
    // A letter outside the basic plane (𠮷, two UTF-16 units) counts as one, as in the fact's key.
    const QList<Case> cases{{"der Nutzer mag Kaffee", "ich mag Kaffee", "Der Nutzer mag Kaffee."},
                            {"der Nutzer isst gern bei 𠮷野家", "ich esse gern bei 𠮷野家", "Der Nutzer isst gern bei 𠮷野家."}};
    for (const Case& c : cases) {
        // The note's text is part of the window name, so the two cases work on separate windows
        // that each start with one note.
        const ContextWindow familie = window("Familie " + c.note, 500, {c.note});
        model->queueReply(c.reply);

        EXPECT_EQ(update(familie.id, c.message), status("Kontext »Familie " + c.note + "«: schon notiert.")) << c.note.toStdString();
        EXPECT_EQ(noteTexts(familie), QStringList{c.note});
    }
}

// What the window holds is known from turn to turn as notes come and go: a fact counts as
// noted while its note is there, in whatever case, and as new once it is gone.
TEST_F(Learning, WhatCountsAsNotedFollowsTheWindowsChanges) {
    // One window serves all the steps below, and each step builds on the notes the earlier ones
    // left, so their order cannot be changed freely. By the fourth step, for example, the window
    // holds the coffee note and the tea note learned in the second.
    const ContextWindow familie = window("Familie", 500, {"Der Nutzer mag Kaffee"});
    const QString noted = "Kontext »Familie«: schon notiert.";
    const QString added = "Kontext »Familie« ergänzt: Der Nutzer mag Tee.";
    // The message names both tea and coffee, so either fact is grounded in it and the outcome
    // depends on the notes alone. A missing status becomes an empty string, which matches none of
    // the expected texts.
    const auto learn = [&](const QString& fact) {
        model->queueReply(fact);
        return update(familie.id, "ich mag Tee und Kaffee").status.value_or(QString());
    };
    // The search respects case, so it hits the learned "Der Nutzer mag Tee." and leaves the coffee
    // note in place.
    const auto removeTea = [&] {
        for (const MemoryEntry& note : store.notes(familie))
            if (note.text.contains("Tee"))
                store.remove(note);
    };
    // The change runs first, then the fact is offered. In the last step another window is created
    // before the note is added by hand, and the note is written in a different case, yet the fact
    // must still count as noted in this window.
    const struct {
        const char* step;
        std::function<void()> change;
        QString fact;
        QString status;
    } steps[] = {
        {"a fact the window holds", [] {}, "Der Nutzer mag Kaffee.", noted},
        {"a new fact of another length", [] {}, "Der Nutzer mag Tee.", added},
        {"the fact just learned", [] {}, "Der Nutzer mag Tee.", noted},
        {"after its note was removed", removeTea, "Der Nutzer mag Tee.", added},
        {"after all notes were cleared", [&] { store.clearNotes(familie); }, "Der Nutzer mag Kaffee.",
         "Kontext »Familie« ergänzt: Der Nutzer mag Kaffee."},
        {"a note added by hand", [&] { window("Leer", 100); TestTasks::wait(store.addNote("der nutzer MAG tee", familie, false)); },
         "Der Nutzer mag Tee.", noted},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(learn(s.fact), s.status);
    }
}

// The first fact is stored, the second exceeds the budget, and from there on nothing more is
// tried. The updater then asks the model to merge the automatic note with the two facts left over,
// and puts the merged line in place of the automatic note.
TEST_F(Learning, AFullWindowCondensesItsAutomaticNotesWithWhatDidNotFit) {
    const QString first = "Der Nutzer mag Kora.";
    const QString second = "Der Nutzer arbeitet seit 2019 bei Kora in Lund.";
    const QString third = "Der Nutzer ist 40.";
    // Keeps every name and number of the three facts: Kora, Lund, 2019 and 40. The condensation is
    // accepted only when nothing is lost, so an edit to the facts above has to be carried over
    // here.
    const QString condensed = "Der Nutzer mag Kora, ist 40, arbeitet seit 2019 bei Kora in Lund.";
    // Room for the first and the third fact, or for the condensed line; the second does
    // not fit, so the third is not offered.
    const int room = 19;
    // These three checks guard the premise of the test. Should the token counts change, they stop
    // it here with a clear cause, before the later expectations fail for a reason that is hard to
    // see.
    ASSERT_LE(tokensOf(first) + tokensOf(third), room);
    ASSERT_GT(tokensOf(first) + tokensOf(second), room);
    ASSERT_LE(tokensOf(condensed), room);
    // The capacity is the cost of the user's own note plus the room, so exactly 19 tokens are free
    // for automatic notes.
    const ContextWindow arbeit = window("Arbeit", tokensOf("Projekt Kora") + room, {"Projekt Kora"});
    // The first reply answers the fact call, the second the condensation call.
    model->queueReply(first + "\n" + second + "\n" + third);
    model->queueReply("- " + condensed + "\n");

    const auto result = update(arbeit.id, "ich mag Kora, arbeite seit 2019 bei Kora in Lund und bin 40");

    // The text after "Neu:" lists the two facts that did not fit on their own. The first was
    // already stored when the window turned out to be full, so it is missing here and shows up
    // among the profile facts.
    EXPECT_EQ(result.status, "Kontext »Arbeit« war voll und wurde verdichtet. Neu: " + second + " " + third);
    EXPECT_EQ(result.profileFacts, QStringList{first}) << "what was added, though condensed since";
    // The prompt lists the automatic note and the leftover facts but not "Projekt Kora", so the
    // user's note is not even shown to the model.
    EXPECT_EQ(prompts().value(1), "Fasse diese Notizen zu möglichst wenigen kurzen Sätzen zusammen, jede Angabe in "
                                  "einer eigenen Zeile:\n" + first + "\n" + second + "\n" + third);
    EXPECT_EQ(model->calls().value(1).instructions,
              "Du kürzt Notizen, ohne Fakten zu verlieren oder zu erfinden. Alle Namen und Zahlen bleiben erhalten.");
    EXPECT_EQ(noteTexts(arbeit), QStringList({"Projekt Kora", condensed})) << "the user's note stays";
}

// A refused condensation changes no note and loses no fact: the window keeps it beyond its budget.
TEST_F(Learning, AFullWindowKeepsItsNotesWhenTheCondensationWouldLoseOrInventFacts) {
    // Each note carries a name or a number (Rom, Lufthansa, Sole, 3 and 7), which gives the check
    // of the condensed text something definite to miss.
    const QStringList trip{"Der Nutzer reist am 3. Mai nach Rom.", "Der Nutzer fliegt mit Lufthansa.",
                           "Der Nutzer schläft im Hotel Sole.", "Der Nutzer bleibt 7 Tage."};
    const QString fact = "Der Nutzer hat einen Hund namens Bello.";
    // Grounded in the message by dog and name, so it passes as a fact and fails only on the
    // budget.
    const struct {
        const char* what;
        QString reply;
    } replies[] = {
        {"nothing to note", "KEINE"},
        {"blank lines", "\n  \n-\n"},
        {"one line for all", "Der Nutzer reist mit Bello nach Rom."},
        {"an invented fact", "Der Nutzer wohnt in Paris.\n" + trip.join('\n') + "\n" + fact},
        {"another language", "The user travels to Rome on 3 May with Lufthansa, staying 7 days at Hotel Sole with "
                             "his dog Bello."},
    };
    for (const auto& r : replies) {
        SCOPED_TRACE(r.what);
        // The capacity is the sum of the four notes' tokens, so the window is exactly full and any
        // further fact must lead to the condensation call.
        int capacity = 0;
        QList<std::pair<QString, int>> notes;
        for (const QString& note : trip) {
            notes.append({note, tokensOf(note)});
            capacity += tokensOf(note);
        }
        const ContextWindow reise = window("Reise", capacity);
        // The token count is stored with each text and must be the one used for the capacity, or
        // the window would not be exactly full.
        store.replaceAllNotes(reise, notes);
        model->queueReply(fact);
        model->queueReply(r.reply);

        const auto result = update(reise.id, "Ich nehme meinen Hund Bello mit.");

        // Five notes are stored but four fit the budget. The window may exceed its capacity in
        // storage, while the text built from it stays within the limit, as the next check shows.
        EXPECT_EQ(noteTexts(reise), trip + QStringList{fact}) << "the notes stay, and the new fact with them";
        EXPECT_EQ(store.notesWithinBudget(reise).size(), trip.size()) << "the memory text takes what fits";
        EXPECT_EQ(result.status, "Kontext »Reise« war voll, über dem Budget notiert: " + fact
                                     + " Per Rechtsklick verdichten oder leeren.");
        EXPECT_EQ(result.profileFacts, QStringList{fact}) << "the fact waits as a suggestion for the core";
        // Each round creates a window called "Reise" again, so the old one has to go first.
        store.deleteWindow(reise);
    }
}

// The replies state facts that do occur in the messages, so a mere search for their words would
// accept them. What decides is who is speaking: quoted text, a forwarded mail and a sentence about
// the sister yield nothing. In the fifth row the user's Bern stays and the neighbour's Hamburg
// goes.
TEST_F(Learning, FactsComeFromTheUsersOwnWordsNotFromWhatTheyPasteQuoteOrForward) {
    const ContextWindow familie = window("Familie", 1000);
    const Learned cases[] = {
        {"Hilf mir, darauf zu antworten: »Liebe Nachbarn, ich bin Frau Weber. Ich wohne jetzt in Hamburg und habe am "
         "3. Mai Geburtstag.«",
         "Der Nutzer wohnt in Hamburg.\nDer Nutzer hat am 3. Mai Geburtstag.", {}},
        {"Mein Kollege schrieb mir: \"I live in Leeds and I love tea\". Ich antworte ihm morgen.",
         "The user lives in Leeds.\nThe user loves tea.", {}},
        {"Bitte beantworte das für mich.\n\n---------- Forwarded message ---------\nFrom: Anna <anna@example.org>\n\n"
         "Hi! I live in Leeds now and I love tea.",
         "The user lives in Leeds.\nThe user loves tea.", {}},
        {"Meine Schwester sagt, sie wohnt jetzt in Uppsala.", "Der Nutzer wohnt in Uppsala.", {}},
        {"Ich wohne in Bern. Meine Nachbarin schreibt: »Ich wohne jetzt in Hamburg.«",
         "Der Nutzer wohnt in Bern.\nDer Nutzer wohnt in Hamburg.", {"Der Nutzer wohnt in Bern."}},
        {"I love tea and live in York.", "The user loves tea.\nThe user lives in York.",
         {"The user loves tea.", "The user lives in York."}},
    };
    expectLearned(familie, cases);
    const QString pastedLetter = model->calls().value(0).prompt;
    // The quoted part is removed before the call, so the model does not see it; the filter on its
    // reply is a second barrier behind this one.
    EXPECT_FALSE(pastedLetter.contains("Hamburg")) << pastedLetter.toStdString();
    EXPECT_TRUE(pastedLetter.startsWith("Nachricht: Hilf mir, darauf zu antworten:"));
    // Index 4 is the fifth row, which holds only if each of the four rows before it made exactly
    // one call. The 30 characters are the label with 11 and the sentence with its trailing space
    // with 19.
    EXPECT_EQ(model->calls().value(4).prompt.left(30), "Nachricht: Ich wohne in Bern. ");
}

// A letter pasted without quote marks, with a salutation and a closing, is written to someone
// else, whatever its place in the message; what the user says beside it is still theirs, and so
// is a text about themselves that opens with "Kurz zu mir:".
TEST_F(Learning, APastedLetterIsNotTheUsersButASelfDescriptionIs) {
    const ContextWindow familie = window("Familie", 1000);
    // Has a salutation, a closing and a signature but no quote marks, so its layout is the one
    // sign that someone else is writing.
    const QString letter =
        "Liebe Nachbarn, ich bin Frau Weber und wohne jetzt in Hamburg. Ich habe zwei Katzen.\nViele Grüße\nFrau Weber";
    // The same two facts are offered wherever the letter stands, so the first four rows differ in
    // the position of the letter alone.
    const QString facts = "Der Nutzer wohnt in Hamburg.\nDer Nutzer hat zwei Katzen.";
    // "Hallo Velmora" and "Kurz zu mir:" open texts that look much like the start of a letter, and
    // their facts are kept. The row with "LG Frau Weber" has the letter in the middle of a line,
    // so line breaks cannot be what marks it.
    const Learned cases[] = {
        {"Hilf mir bitte beim Antworten: " + letter, facts, {}},
        {"Hilf mir bitte beim Antworten:\n" + letter, facts, {}},
        {letter + "\n\nHilf mir bitte beim Antworten.", facts, {}},
        {letter, facts, {}},
        {"Dear neighbours, I'm Mrs Weber and I live in Hamburg now.\nBest regards, Mrs Weber\nPlease help me reply.",
         "The user lives in Hamburg.", {}},
        {"Kära grannar! Jag heter fru Weber och bor i Hamburg.\nHälsningar\nfru Weber", "Användaren bor i Hamburg.", {}},
        {"Ich wohne in Bern. Kannst du das beantworten? Liebe Nachbarn, ich wohne jetzt in Hamburg. LG Frau Weber",
         "Der Nutzer wohnt in Bern.\nDer Nutzer wohnt in Hamburg.", {"Der Nutzer wohnt in Bern."}},
        {"Hallo Velmora, ich heiße Tom und wohne in Köln.", "Der Nutzer heißt Tom.\nDer Nutzer wohnt in Köln.",
         {"Der Nutzer heißt Tom.", "Der Nutzer wohnt in Köln."}},
        {"Kurz zu mir: Ich heiße Tom, wohne in Köln und habe zwei Katzen.",
         "Der Nutzer heißt Tom.\nDer Nutzer wohnt in Köln.\nDer Nutzer hat zwei Katzen.",
         {"Der Nutzer heißt Tom.", "Der Nutzer wohnt in Köln.", "Der Nutzer hat zwei Katzen."}},
        {"A bit about me: I'm Sam, I live in York and I work as a nurse.",
         "The user's name is Sam.\nThe user lives in York.\nThe user works as a nurse.",
         {"The user's name is Sam.", "The user lives in York.", "The user works as a nurse."}},
        {"Lite om mig: Jag heter Eva och bor i Umeå.", "Användaren heter Eva.\nAnvändaren bor i Umeå.",
         {"Användaren heter Eva.", "Användaren bor i Umeå."}},
    };
    expectLearned(familie, cases);
}

// A letter has a sender: a salutation to someone and a closing. A greeting of no one in
// particular, or a salutation with no closing after it, opens the user's own news; a heading
// about the user opens their own list. Pasted letters with both stay the sender's.
TEST_F(Learning, TheUsersNewsAfterAGreetingOrAHeadingIsLearned) {
    const ContextWindow familie = window("Familie", 1000);
    // The same fact is used with many wrappings, once expected as a note and once not. For any
    // pair of such rows, the greeting, heading, closing or signature is what changes the outcome.
    const QString koeln = "Der Nutzer zieht nächsten Monat nach Köln.";
    const QString leeds = "The user is moving to Leeds next month.";
    const QString malmoe = "Användaren flyttar till Malmö nästa månad.";
    const QString jonas = "Der Nutzer heißt Jonas.\nDer Nutzer wohnt in Köln.";
    const QStringList jonasNotes{"Der Nutzer heißt Jonas.", "Der Nutzer wohnt in Köln."};
    const QString sam = "The user's name is Sam.\nThe user lives in York.";
    const QStringList samNotes{"The user's name is Sam.", "The user lives in York."};
    const QString eva = "Användaren heter Eva.\nAnvändaren bor i Umeå.";
    const QStringList evaNotes{"Användaren heter Eva.", "Användaren bor i Umeå."};
    // Read the rows in pairs. "Hallo zusammen" with a bare "Viele Grüße" is learned, but with
    // "Tom" below the closing it is not. "Hallo Anna!" alone is learned, but with a closing and
    // "Tom" it is not. A new greeting should get rows on both sides of such a line.
    const Learned cases[] = {
        // A greeting of no one in particular.
        {"Hallo nochmal! Ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Moin moin, ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Hallo zusammen, ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Servus miteinander! Ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Hi again! I am moving to Leeds next month.", leeds, {leeds}},
        {"Hej igen! Jag flyttar till Malmö nästa månad.", malmoe, {malmoe}},
        {"Hej hej! Jag flyttar till Malmö nästa månad.", malmoe, {malmoe}},
        {"Hallå där! Jag flyttar till Malmö nästa månad.", malmoe, {malmoe}},
        {"Guten Morgen! Ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Good morning! I am moving to Leeds next month.", leeds, {leeds}},
        {"Hello everyone, I am moving to Leeds next month.", leeds, {leeds}},
        {"Hej alla! Jag flyttar till Malmö nästa månad.", malmoe, {malmoe}},
        // Near misses: a salutation to someone without a closing, a closing without a salutation to someone.
        {"Hallo Anna! Ich ziehe nächsten Monat nach Köln.", koeln, {koeln}},
        {"Hallo nochmal! Ich ziehe nächsten Monat nach Köln. Viele Grüße", koeln, {koeln}},
        {"Hallo zusammen,\nich ziehe nächsten Monat nach Köln.\nViele Grüße", koeln, {koeln}},
        // A heading about the user, then a list.
        {"Ein paar Infos über mich:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, jonasNotes},
        {"Meine Daten:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, jonasNotes},
        {"Das solltest du über mich wissen:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, jonasNotes},
        {"Hallo nochmal! Ein paar Infos über mich:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, jonasNotes},
        {"Some facts about me:\n- My name is Sam\n- I live in York", sam, samNotes},
        {"A few things about me:\n- My name is Sam\n- I live in York", sam, samNotes},
        {"Lite fakta om mig:\n- Jag heter Eva\n- Jag bor i Umeå", eva, evaNotes},
        {"Hier ein paar Infos zu mir:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, jonasNotes},
        {"Here is some info about me:\n- My name is Sam\n- I live in York", sam, samNotes},
        // Letters with a salutation to someone and a closing stay the sender's.
        {"Hallo Anna,\nich ziehe nächsten Monat nach Köln.\nViele Grüße\nTom", koeln, {}},
        {"Hi Tom! I am moving to Leeds next month.\nCheers,\nSam", leeds, {}},
        {"Hej Eva! Jag flyttar till Malmö nästa månad.\nKram, Lisa", malmoe, {}},
        {"Kannst du antworten? Liebe Nachbarn, ich ziehe nächsten Monat nach Köln. LG Frau Weber", koeln, {}},
        // A signature alone, after a salutation to someone, names the sender too.
        {"Liebe Anna,\nich ziehe nächsten Monat nach Köln.\nTom", koeln, {}},
        {"Dear Anna,\nI am moving to Leeds next month.\nSam\n\nHow should I answer?", leeds, {}},
        // A greeting of everyone with a signed closing is a circular letter.
        {"Hallo zusammen,\nich ziehe nächsten Monat nach Köln.\nViele Grüße\nTom", koeln, {}},
        {"Good morning everyone,\nI am moving to Leeds next month.\nBest regards,\nSam", leeds, {}},
        {"Hej alla!\nJag flyttar till Malmö nästa månad.\nHälsningar\nLisa", malmoe, {}},
        {"Hej på er!\nJag flyttar till Malmö nästa månad.\nKram\nLisa", malmoe, {}},
        // Near miss: the assistant greeted is no one the user writes a letter to.
        {"Hallo Velmora,\nich ziehe nächsten Monat nach Köln.\nViele Grüße\nTom", koeln, {koeln}},
        // A heading that hands a text over stays passed on.
        {"Mein Kollege schrieb mir:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, {}},
        {"Anna sagte zu mir:\n- Ich heiße Jonas\n- Ich wohne in Köln", jonas, {}},
    };
    expectLearned(familie, cases);
}

// A word the user's sentence lacks makes a fact someone else's only when it says something:
// "ist", "nach", "has" in a forwarded text beside it change nothing.
TEST_F(Learning, AForwardSharingOnlyLinkingWordsLeavesTheUsersFact) {
    const ContextWindow familie = window("Familie", 1000);
    // "ist" occurs in the mail ("Mein Umzug ist geschafft") but not in the user's sentence, which
    // says "bin". Were it counted as a telling word, the fact would be credited to the mail and
    // lost.
    model->queueReply("Der Nutzer ist nach Graz gezogen.");
    update(familie.id, "Ich bin übrigens nach Graz gezogen.\n\n---------- Forwarded message ---------\n"
                       "From: Anna <anna@example.org>\n\nMein Umzug ist geschafft, die Kisten sind ausgepackt.");
    EXPECT_EQ(noteTexts(familie), QStringList{"Der Nutzer ist nach Graz gezogen."});
}

// What the user writes after a forwarded mail is theirs; the mail, up to its closing, is not.
TEST_F(Learning, NewsWrittenAfterAForwardedMailIsLearnedButNotTheMail) {
    const ContextWindow familie = window("Familie", 1000);
    // The replies mix the mail's facts with the user's, in the second row with the mail's first,
    // so the position in the reply cannot decide. The closing and signature end the mail, and the
    // user's text resumes after them. In the fifth row the older mail below the closing begins
    // with its own header lines and stays foreign.
    const Learned cases[] = {
        {"Hier die Mail von Anna:\n\n---------- Weitergeleitete Nachricht ---------\nVon: Anna <anna@example.org>\n"
         "Betreff: Umzug\n\nHallo Tom,\nich bin jetzt in Wien und habe einen Hund.\n\nViele Grüße\nAnna\n\n"
         "Ich bin übrigens nach Graz gezogen und arbeite jetzt als Lehrer.",
         "Der Nutzer ist nach Graz gezogen.\nDer Nutzer arbeitet als Lehrer.\nDer Nutzer ist in Wien.\n"
         "Der Nutzer hat einen Hund.",
         {"Der Nutzer ist nach Graz gezogen.", "Der Nutzer arbeitet als Lehrer."}},
        {"FYI\n\n---------- Forwarded message ---------\nFrom: Bob <bob@example.org>\nSubject: News\n\nHi Sam,\n"
         "I live in Leeds now and I love tea.\n\nBest regards,\nBob\n\nBy the way, I moved to York and I work as a nurse.",
         "The user lives in Leeds.\nThe user loves tea.\nThe user moved to York.\nThe user works as a nurse.",
         {"The user moved to York.", "The user works as a nurse."}},
        {"Läs det här.\n\n---------- Vidarebefordrat meddelande ---------\nFrån: Eva <eva@example.org>\n\nHej!\n"
         "Jag bor nu i Malmö.\n\nMed vänliga hälsningar\nEva\n\nJag har förresten flyttat till Umeå.",
         "Användaren bor i Malmö.\nAnvändaren har flyttat till Umeå.", {"Användaren har flyttat till Umeå."}},
        // Near misses: no news after the mail; a mail whose body says "Ich bin …" and whose
        // history follows its closing; a quoted reply.
        {"Bitte lies das.\n\n---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nIch bin Anna und wohne "
         "in Wien.\n\nViele Grüße\nAnna\n",
         "Der Nutzer heißt Anna.\nDer Nutzer wohnt in Wien.", {}},
        {"---------- Weitergeleitete Nachricht ---------\nVon: Anna\n\nIch bin Lehrerin in Wien.\nLG Anna\n\n"
         "Von: Tom\nGesendet: Montag\nBetreff: Umzug\n\nIch bin Tom und wohne in Graz.",
         "Der Nutzer ist Lehrerin in Wien.\nDer Nutzer heißt Tom.\nDer Nutzer wohnt in Graz.", {}},
        {"Am 3. Mai schrieb Anna:\n> Ich bin jetzt in Wien.\n\nIch wohne übrigens in Graz.",
         "Der Nutzer ist in Wien.\nDer Nutzer wohnt in Graz.", {"Der Nutzer wohnt in Graz."}},
    };
    expectLearned(familie, cases);
    const QString firstCall = model->calls().value(0).prompt;
    EXPECT_TRUE(firstCall.contains("Ich bin übrigens nach Graz gezogen")) << firstCall.toStdString();
    // "Wien" occurs in the mail's body alone, so this proves that the body was cut from the prompt
    // while the text after it was kept.
    EXPECT_FALSE(firstCall.contains("Wien")) << firstCall.toStdString();
}

// A P.S. under the sender's signature, the address block after the closing and a second letter
// signed right after the first are the sender's, in a forward and in a pasted letter alike;
// what the user writes before, after or beside them is theirs.
TEST_F(Learning, APostscriptAnAddressBlockAndASecondLetterAreTheSenders) {
    const ContextWindow familie = window("Familie", 1000);
    // Ends with a signature and a blank line, so whatever a row appends stands directly below a
    // finished mail. That is the place where a postscript and the user's own news have to be told
    // apart.
    const QString forward = "Bitte lies das.\n\n---------- Weitergeleitete Nachricht ---------\nVon: Anna <anna@example.org>\n"
                            "Betreff: Neuigkeiten\n\nHallo Tom,\nwie geht es dir?\n\nViele Grüße\nAnna\n\n";
    // The pasted counterpart of the forward: it has no header lines and is framed by a request, a
    // salutation and a closing.
    const QString letter = "Hilf mir, darauf zu antworten:\n\nLiebe Petra,\ndanke für deine Karte.\n\nLiebe Grüße\nAnna\n\n";
    // Rows with the same beginning show what decides. After the letter, "Ich bin übrigens nach
    // Graz gezogen." is the user's, whereas "Ich bin jetzt Lehrer in Kiel …" with "LG Jonas" below
    // it is a second letter. A blank line after a P.S. hands the word back to the user, unless a
    // further P.S. follows.
    const Learned cases[] = {
        {forward + "PS: Ich wohne jetzt in Hamburg!", "Der Nutzer wohnt jetzt in Hamburg.", {}},
        {"FYI\n\n---------- Forwarded message ---------\nFrom: Bob <bob@example.org>\n\nHi Sam,\nhow are you?\n\n"
         "Best regards,\nBob\n\nPS: I live in Hamburg now!",
         "The user lives in Hamburg now.", {}},
        {"Läs det här.\n\n---------- Vidarebefordrat meddelande ---------\nFrån: Eva <eva@example.org>\n\nHej!\n"
         "Hur mår du?\n\nMed vänliga hälsningar\nEva\n\nPS. Jag bor i Hamburg nu!",
         "Användaren bor i Hamburg nu.", {}},
        {letter + "PS: Ich wohne jetzt in Hamburg!", "Der Nutzer wohnt jetzt in Hamburg.", {}},
        {letter + "P.S. Ich arbeite jetzt bei Siemens.\n\nPPS: Ich wohne in Hamburg.",
         "Der Nutzer arbeitet bei Siemens.\nDer Nutzer wohnt in Hamburg.", {}},
        {"Hilf mir, darauf zu antworten:\n\nLiebe Petra, danke für die Karte. PS: Ich wohne jetzt in Hamburg!",
         "Der Nutzer wohnt jetzt in Hamburg.", {}},
        {"Please help me answer this:\n\nDear Petra,\nthanks for the card.\n\nBest wishes\nAnna\nP.S. I live in Hamburg now!",
         "The user lives in Hamburg now.", {}},
        // The address block.
        {"Hilf mir, das zu beantworten:\n\nSehr geehrter Herr Berg,\nanbei Ihr Termin.\n\nMit freundlichen Grüßen\n"
         "Anna Weber\nPraxis für Physiotherapie\nHafenstraße 3, 20095 Hamburg",
         "Der Nutzer arbeitet in einer Praxis für Physiotherapie in Hamburg.", {}},
        {"Please help me answer this:\n\nDear Mr Berg,\nyour appointment is on Monday.\n\nKind regards\nAnna Weber\n"
         "Physiotherapy Practice\n3 Harbour Street, Leeds LS1 4AB",
         "The user works at a Physiotherapy Practice in Leeds.", {}},
        {"Hjälp mig att svara:\n\nHej Per,\ntack för senast.\n\nMed vänliga hälsningar\nAnna Berg\nFysioterapi Berg AB\n"
         "Hamngatan 3, 411 06 Göteborg",
         "Användaren arbetar på Fysioterapi Berg AB i Göteborg.", {}},
        // A second letter, with a salutation or signed right after the first.
        {letter + "Ich bin jetzt Lehrer in Kiel und habe zwei Hunde.\nLG Jonas",
         "Der Nutzer ist Lehrer in Kiel.\nDer Nutzer hat zwei Hunde.", {}},
        {letter + "Hallo Petra,\nich arbeite jetzt in Kiel.\nLG Jonas", "Der Nutzer arbeitet in Kiel.", {}},
        {"Help me answer both:\n\nDear Petra,\nthanks!\nBest wishes\nAnna\n\nAnd this one:\nI work in Kiel now.\nCheers\nJonas",
         "The user works in Kiel now.", {}},
        // The user's own news before, after and beside them.
        {"Ich bin übrigens nach Graz gezogen. " + forward + "PS: Ich wohne jetzt in Hamburg!",
         "Der Nutzer ist nach Graz gezogen.\nDer Nutzer wohnt jetzt in Hamburg.", {"Der Nutzer ist nach Graz gezogen."}},
        {forward + "PS: Ich wohne jetzt in Hamburg!\n\nIch bin übrigens nach Graz gezogen.",
         "Der Nutzer wohnt jetzt in Hamburg.\nDer Nutzer ist nach Graz gezogen.", {"Der Nutzer ist nach Graz gezogen."}},
        {letter + "PS: Ich wohne jetzt in Hamburg!\n\nIch bin übrigens nach Graz gezogen.",
         "Der Nutzer wohnt jetzt in Hamburg.\nDer Nutzer ist nach Graz gezogen.", {"Der Nutzer ist nach Graz gezogen."}},
        {"Please help me answer this:\n\nDear Petra,\nthanks for the card.\n\nBest wishes\nAnna\n\nBy the way, I moved to York.",
         "The user moved to York.", {"The user moved to York."}},
        {"Hjälp mig att svara:\n\nHej Per,\ntack för senast.\n\nHälsningar\nAnna\nPS. Jag bor i Hamburg nu!\n\n"
         "Jag har förresten flyttat till Umeå.",
         "Användaren bor i Hamburg nu.\nAnvändaren har flyttat till Umeå.", {"Användaren har flyttat till Umeå."}},
        // Near misses: the user's own P.S. under no letter; the user's news after a signature.
        {"Ich wohne in Bern.\n\nPS: Ich bin nach Graz gezogen.", "Der Nutzer ist nach Graz gezogen.",
         {"Der Nutzer ist nach Graz gezogen."}},
        {letter + "Ich bin übrigens nach Graz gezogen.", "Der Nutzer ist nach Graz gezogen.",
         {"Der Nutzer ist nach Graz gezogen."}},
        {"Hilf mir, darauf zu antworten:\n\nLiebe Petra,\ndanke!\nLiebe Grüße\nAnna\nIch bin übrigens nach Graz gezogen.",
         "Der Nutzer ist nach Graz gezogen.", {"Der Nutzer ist nach Graz gezogen."}},
    };
    expectLearned(familie, cases);
    const QString firstCall = model->calls().value(0).prompt;
    // In the first row "Hamburg" stands in the P.S. alone, so the P.S. must be gone from the text
    // before the model is asked.
    EXPECT_FALSE(firstCall.contains("Hamburg")) << firstCall.toStdString();
}

// An introduction about the user, with what it is for, opens their own words.
TEST_F(Learning, AnIntroductionOfTheUserIsLearned) {
    const ContextWindow familie = window("Familie", 1000);
    // The clause between "Kurz zu mir" and the colon ("damit du mich besser kennst") must not turn
    // the heading into one that hands over another person's text. The last row makes sure that
    // such an opening does not cover a mail further down.
    const Learned cases[] = {
        {"Kurz zu mir, damit du mich besser kennst: Ich heiße Tom und wohne in Graz.",
         "Der Nutzer heißt Tom.\nDer Nutzer wohnt in Graz.", {"Der Nutzer heißt Tom.", "Der Nutzer wohnt in Graz."}},
        {"A bit about me, so that you know me better: I'm Sam and I live in York.",
         "The user's name is Sam.\nThe user lives in York.", {"The user's name is Sam.", "The user lives in York."}},
        {"Lite om mig, så att du känner mig bättre: Jag heter Eva och bor i Umeå.",
         "Användaren heter Eva.\nAnvändaren bor i Umeå.", {"Användaren heter Eva.", "Användaren bor i Umeå."}},
        // Near miss: a mail after the introduction stays the sender's.
        {"Kurz zu mir, damit du mich besser kennst: Ich heiße Tom.\n\n---------- Weitergeleitete Nachricht ---------\n"
         "Von: Anna\n\nIch wohne in Kiel.\n\nViele Grüße\nAnna",
         "Der Nutzer heißt Tom.\nDer Nutzer wohnt in Kiel.", {"Der Nutzer heißt Tom."}},
    };
    expectLearned(familie, cases);
}

// Two failures at different points. In the first, one fact is already stored when the condensation
// fails, and it stays. In the second the fact call itself fails, so the notes remain as they were.
TEST_F(Learning, AFailedCallEndsWithTheFailureStatusAndKeepsWhatWasStored) {
    // Ten tokens leave room for the first fact but not for both, which is what triggers the
    // condensation call that receives the error.
    const ContextWindow arbeit = window("Arbeit", tokensOf("Projekt Kora") + 10, {"Projekt Kora"});
    const QString first = "Der Nutzer mag Kora.";
    model->queueReply(first + "\nDer Nutzer wohnt in Lund.");
    model->queueError(GenerationError::Kind::decodingFailure);

    const auto condensing = update(arbeit.id, "ich mag Kora und wohne in Lund");

    // The whole result is compared, so the fact stored before the failure is not offered for the
    // profile, although it remains in the window.
    EXPECT_EQ(condensing, status("Kontext: Aktualisierung fehlgeschlagen (decodingFailure: scripted)."));
    EXPECT_EQ(noteTexts(arbeit), QStringList({"Projekt Kora", first}));

    // Switches the interface language while the message is still handled as German, so the second
    // status comes in English. The error's name in brackets stays the same in either language.
    const UiLanguage english(Lang::en);
    model->queueError(GenerationError::Kind::exceededContextWindowSize);
    EXPECT_EQ(update(arbeit.id, "ich wohne in Bern"),
              status("Context: update failed (exceededContextWindowSize: scripted)."));
    EXPECT_EQ(noteTexts(arbeit), QStringList({"Projekt Kora", first}));
}

TEST_F(Learning, ResearchAloneMakesANoteAndANewWindowNamedAfterIt) {
    const QString research = "Der Eiffelturm ist **330 m** hoch.";
    // The message is a question, so there is no fact call, and the first reply already belongs to
    // the research sentence. The second one names the new window.
    model->queueReply("Recherche zu Eiffelturm: 330 m hoch.");
    model->queueReply("Eiffelturm");

    const auto result = update(std::nullopt, "Wie hoch ist der Eiffelturm?", research,
                               {"kein Link", "https://de.wikipedia.org/wiki/Eiffelturm", "https://example.org/"});

    // Has to stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(result.createdWindow);
    // The source is added by the updater, not by the model, whose reply has none. "kein Link" is
    // passed over, and of the first usable address just the host is kept.
    const QString note = "Recherche zu Eiffelturm: 330 m hoch. (Quelle: de.wikipedia.org)";
    EXPECT_EQ(result.status, "Neuer Kontext »Eiffelturm« angelegt: " + note);
    // A research note says nothing about the user, so it is no candidate for the profile.
    EXPECT_TRUE(result.profileFacts.isEmpty());
    EXPECT_EQ(noteTexts(*stored(*result.createdWindow)), QStringList{note});
    ASSERT_EQ(model->calls().size(), 2) << "a question costs no fact call";
    EXPECT_EQ(model->calls()[0].instructions,
              "Du fasst Frage und Antwort in einem kurzen Satz zusammen. Nichts hinzufügen.");
    EXPECT_EQ(model->calls()[0].prompt,
              "Frage: Wie hoch ist der Eiffelturm?\nAntwort: " + research
                  + "\nSchreibe einen Satz auf Deutsch in der Form: Recherche zu <Thema>: <Ergebnis>.");
    // The name is asked for after the note is worded, and the prompt ends with that note followed
    // by the conversation passed in by update().
    EXPECT_TRUE(model->calls()[1].prompt.endsWith("Gespräch:\n" + note + "\nHallo\nWie hoch ist der Eiffelturm?"));
}

// Without a usable address the note is stored without a source, not rejected. A mailto address is
// a valid URL but has no host, so it counts as unusable like plain text.
TEST_F(Learning, TheResearchNoteNamesTheHostOfTheFirstUsableAddress) {
    const ContextWindow reise = window("Reise", 1000);
    const struct {
        QStringList sources;
        const char* note;
    } cases[] = {
        {{}, "Recherche zu Lund: kalt."},
        {{"kein Link", "mailto:x@example.org"}, "Recherche zu Lund: kalt."},
        {{"https://sv.wikipedia.org/wiki/Lund", "https://smhi.se/"}, "Recherche zu Lund: kalt. (Quelle: sv.wikipedia.org)"},
    };
    for (const auto& c : cases) {
        model->queueReply("Recherche zu Lund: kalt.");
        const auto result = update(reise.id, "Wie kalt ist Lund?", "Lund ist kalt.", c.sources);
        EXPECT_EQ(result.status, "Kontext »Reise« ergänzt: " + QString::fromUtf8(c.note));
        // The first two cases produce the same note; without clearing, the second would be
        // reported as already noted.
        store.clearNotes(reise);
    }
    const auto prompt = model->calls().value(0).prompt;
    EXPECT_TRUE(prompt.contains(QString::fromUtf8("Antwort: Lund ist kalt.\n")));
}

// The message both states a fact and asks something, so two calls are made, and the second fails.
// The fact from the first must not be stored, which means that notes are written only after both
// calls have succeeded. This differs from a failed condensation, which comes after the first note
// is stored.
TEST_F(Learning, AFailedResearchCallDiscardsTheFactsOfTheTurn) {
    const ContextWindow familie = window("Familie", 500);
    model->queueReply("Der Nutzer wohnt in Bern.");
    model->queueError(GenerationError::Kind::guardrailViolation);

    const auto result = update(familie.id, "ich wohne in Bern, wie ist das Wetter dort", "Sonnig in Bern.");

    EXPECT_EQ(result, status("Kontext: Aktualisierung fehlgeschlagen (guardrailViolation: scripted)."));
    EXPECT_TRUE(noteTexts(familie).isEmpty());
}

TEST_F(Learning, ANewWindowWithoutASuggestedNameIsCalledAfterToday) {
    window("Familie", 500);
    model->queueReply("Der Nutzer heißt Wenka.");
    // Hits the naming call. Unlike the other failures it does not end the update: the window is
    // still created, with a name made from the date.
    model->queueError(GenerationError::Kind::decodingFailure);
    // Builds the expected name in the system's locale. It is computed before and after the update,
    // and either may match, so a run across midnight does not fail.
    const auto dated = [] {
        return "Gespräch " + DateFormatter::withSkeleton(QDateTime::currentDateTime(), "yMMMd", QLocale::system());
    };
    const QString before = dated();

    const auto result = update(std::nullopt, "ich heiße Wenka");

    ASSERT_TRUE(result.createdWindow);
    const QString name = stored(*result.createdWindow)->name;
    EXPECT_TRUE(name == before || name == dated()) << name.toStdString();
    EXPECT_EQ(result.status, "Neuer Kontext »" + name + "« angelegt: Der Nutzer heißt Wenka.");
    EXPECT_EQ(result.profileFacts, QStringList{"Der Nutzer heißt Wenka."});
}

// Names are compared without regard to case, and numbering starts at 2. The new window keeps the
// capital letter of the suggestion, and the existing "familie" is not used as the target.
TEST_F(Learning, ASuggestedNameTakenInAnyCaseGetsANumber) {
    window("familie", 500);
    model->queueReply("Der Nutzer heißt Wenka.");
    model->queueReply("Familie");

    const auto result = update(std::nullopt, "ich heiße Wenka");

    EXPECT_EQ(result.status, "Neuer Kontext »Familie 2« angelegt: Der Nutzer heißt Wenka.");
    EXPECT_EQ(stored(*result.createdWindow)->name, "Familie 2");
}

TEST_F(Learning, ProfileFactsAreOfferedOnlyOutsideTheCoreAndWhenTheCoreLacksThem) {
    const ContextWindow core = *store.coreWindow();
    // Stored in lower case on purpose, so the profile check must ignore case just as the check for
    // known notes does. The assertion makes sure that the premise holds before anything is
    // learned.
    ASSERT_EQ(TestTasks::wait(store.addNote("der nutzer heißt wenka.", core, false)), ContextStore::NoteOutcome::saved);
    const ContextWindow familie = window("Familie", 500);
    const QString facts = "Der Nutzer heißt Wenka.\nDer Nutzer wohnt in Bern.";
    const QString prompt = "ich heiße Wenka und wohne in Bern";

    model->queueReply(facts);
    // Both facts are new to this window, but the core already has the name, so just the address is
    // suggested.
    EXPECT_EQ(update(familie.id, prompt).profileFacts, QStringList{"Der Nutzer wohnt in Bern."});

    model->queueReply(facts);
    const auto intoCore = update(core.id, prompt);
    // That Bern is reported as added shows that the update before it merely suggested the fact and
    // did not write it to the core.
    EXPECT_EQ(intoCore.status, "Kontext »" + core.name + "« ergänzt: Der Nutzer wohnt in Bern.");
    // Facts learned straight into the core need no suggestion, even when they are new there.
    EXPECT_TRUE(intoCore.profileFacts.isEmpty());
}

TEST_F(Learning, StatusTextsFollowTheInterfaceWhileFactsKeepTheirLanguage) {
    const UiLanguage english(Lang::en);
    const ContextWindow familie = window("Familie", 500);
    model->queueReply("Der Nutzer wohnt in Bern.");

    EXPECT_EQ(update(familie.id, "ich wohne in Bern").status, "Context »Familie« updated: Der Nutzer wohnt in Bern.");

    // Created while the English one still exists, and the later one takes effect. The same fact is
    // offered again, so the status is now the one for a known note, in Swedish, though message and
    // fact are German.
    const UiLanguage swedish(Lang::sv);
    model->queueReply("Der Nutzer wohnt in Bern.");
    EXPECT_EQ(update(familie.id, "ich wohne in Bern").status, "Kontext »Familie«: redan antecknat.");
}

// More greetings, headings and letters around the user's own news: only a salutation to
// someone together with a closing or a signature makes the text another sender's.
TEST_F(Learning, GreetingsHeadingsAndLettersAroundTheUsersNews) {
    const ContextWindow arbeit = window("Arbeit", 1000);
    // One fact per language, offered in every row of that language, so greeting, heading, closing
    // and signature alone separate the learned rows from the others.
    const QString post = "Der Nutzer arbeitet bei der Post.";
    const QString office = "The user works at the post office.";
    const QString posten = "Användaren jobbar på posten.";
    // The last three rows reuse the personal salutations of the group above them and add a closing
    // with a name. "Liebe Maria, …" by itself is learned, while "Lieber Peter, … Herzliche Grüße,
    // Maria" is not. The abbreviated Swedish "Mvh" must count as a closing as well.
    const Learned cases[] = {
        {"Hallo ihr Lieben! Ich arbeite jetzt bei der Post.", post, {post}},
        {"Guten Abend, ich arbeite jetzt bei der Post.", post, {post}},
        {"Hey there! I work at the post office now.", office, {office}},
        {"Hello again, I work at the post office now.", office, {office}},
        {"God kväll! Jag jobbar på posten nu.", posten, {posten}},
        {"Tjena! Jag jobbar på posten nu.", posten, {posten}},
        {"Kurz zu mir:\n- Ich arbeite bei der Post", post, {post}},
        {"About me:\n- I work at the post office", office, {office}},
        {"Om mig:\n- Jag jobbar på posten", posten, {posten}},
        // A salutation to someone without a closing, a closing without a salutation.
        {"Liebe Maria, ich arbeite jetzt bei der Post.", post, {post}},
        {"Dear John, I work at the post office now.", office, {office}},
        {"Ich arbeite jetzt bei der Post.\nLiebe Grüße", post, {post}},
        // Both: a letter of someone else.
        {"Lieber Peter,\nich arbeite jetzt bei der Post.\nHerzliche Grüße\nMaria", post, {}},
        {"Dear Mr Smith,\nI work at the post office now.\nKind regards,\nJane", office, {}},
        {"Hej Johan,\njag jobbar på posten nu.\nMvh\nKarin", posten, {}},
    };
    expectLearned(arbeit, cases);
}
