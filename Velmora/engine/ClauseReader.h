#pragma once

#include <QList>
#include <QString>
#include <optional>

// How each clause of what a message asks is meant, read once before any step looks at its
// words (RequestReading has already set quoted, handed-over and narrated text aside).
//
// A clause has a mood:
//   - a command: "Erinnere mich morgen an den Zahnarzt", "Add milk to the list";
//   - a request, a polite question that asks the assistant to do it: "Kannst du Oma anrufen?",
//     "Could you put the dentist in my calendar?", "Kan du påminna mig …?";
//   - a wish addressed to the assistant or for the user's own step: "Ich bitte dich, mich …
//     zu erinnern", "I'd like you to remind me …", "Jag vill ringa mamma";
//   - a question about facts, abilities, advice, a hypothetical or the past: "Kannst du mich
//     daran erinnern, was ein Kalenderjahr ist?", "Can you remember things from one chat to
//     the next?", "Would you call Anna if you were me?", "Did I add milk to the list?";
//   - a statement of what the user must or will do: "I need to call Anna tomorrow at 9".
// and a polarity: a refused step ("Don't add bread", "Ring inte mamma", "Bitte keine
// Erinnerung", "No need to remind me") is negated. A negation that belongs to what is asked
// ("Remind me not to eat sugar", "Vergiss nicht, mich … zu erinnern") is not.
//
// The frames of every mood and language are one table in ClauseReader.cpp: a new phrasing is
// a row there. A step that does something (writes a to-do, an event, a note or a mail, calls,
// texts, draws) acts only when a clause asks for it: asksToAct.
namespace ClauseReader {

enum class Mood { command, request, wish, question, statement };

struct Clause {
    QString text;  // as the request reads it: material is '_'
    Mood mood = Mood::command;
    // Refused ("Don't call Bob"), or taken back later in the message ("… Actually, never mind").
    bool negated = false;
    // A question that wants no step's answer: about the assistant's abilities or its past, a
    // hypothetical, advice, a reason ("Can you read emails at all?", "Did you read my emails?",
    // "How do I read my emails faster?", "Why would anyone …?").
    bool aside = false;
    // It speaks of a step that no one asks for here: supposed ("If I were to schedule lunch on
    // Friday, which restaurant would you pick?", "Hättest du mich erinnert, wäre ich pünktlich
    // gewesen"), asked of someone else ("Honey, please put … in the family calendar"), asking
    // how others do it ("How did people schedule meetings before calendars existed?"), or a story
    // about it ("Tell me a joke about a dentist and a calendar").
    bool unasked = false;

    // A command, request or wish that is not refused asks the assistant to act.
    bool acts() const { return !negated && (mood == Mood::command || mood == Mood::request || mood == Mood::wish); }
    // It acts, or it is a question a reading step answers ("Habe ich neue Mails?").
    bool asks() const { return acts() || (!negated && !aside && mood == Mood::question); }
    bool operator==(const Clause&) const = default;
};

// A message as every gate and step of a turn reads it: its clauses and what the steps read of
// it (`command`). A turn reads its message once and hands this reading on.
struct MessageReading {
    QString message;
    QList<Clause> clauses;
    QString command;

    // Some clause asks the assistant to act.
    bool asksToAct() const;
    // It only refuses, or a clause is unasked and none asks: no step answers it.
    bool asksNoStep() const;
    bool operator==(const MessageReading&) const = default;
};

// The message's reading. The last few readings are kept, so asking about the same message again
// costs nothing; readingsMade() counts the readings done afresh in the process.
MessageReading read(const QString& message);
int readingsMade();

// The clauses of what the message asks, in order; material alone makes no clause. A clause
// opens with a frame of the table, a step's imperative, a question, or it states something:
// "Mein Chef liest meine Mails", "If I asked you to …", "Papa, ruf Oma an" ask nothing of us.
// Format characters (a soft hyphen, a zero-width space) are read as the nothing they show.
QList<Clause> clauses(const QString& message);

// The clauses that ask, one a line, as the request reads them: what a reading step (the mail)
// looks at. "Mein Chef liest meine Mails. Ist das erlaubt?" asks only "Ist das erlaubt?".
QString askedText(const QString& message);

// Whether some clause asks the assistant to act.
bool asksToAct(const QString& message);

// Whether the message only refuses: a clause refuses a step and none asks for one ("Don't
// schedule anything on Saturday"). No step answers it, not even one that reads.
bool onlyRefuses(const QString& message);

// Whether the message asks no step for anything: it only refuses, or a clause is unasked and no
// clause asks ("Honey, please put the parents' evening in the family calendar", "How did people
// schedule meetings before calendars existed?"). No step answers it, not even one that reads.
bool asksNoStep(const QString& message);

// Whether the message asks how to do something and nothing more: "How do I remind myself to
// drink water?", "Wie kann ich besser schlafen?". Advice is the model's, not a step's.
bool asksHowTo(const QString& message);

// Whether the text says a task will be done rather than that it is: "Die Wäsche ist bald
// erledigt", "The laundry is almost done", "Tvätten är snart klar". Such a report checks nothing off.
bool saysNotYetDone(const QString& text);

// What the steps read of a message that asks to act: the clauses up to the last one that acts,
// each polite request or wish turned into the command it asks for ("Kannst du mich morgen
// erinnern, Oma anzurufen?" → "Erinnere mich morgen, Oma anzurufen"; "Ich möchte, dass du mich
// morgen erinnerst" → "Erinnere mich morgen"). What follows it ("Danke!", "⏎Käse habe ich
// noch", "pls") and a refused clause before it ("Don't call Bob, call Anna") are left out, and
// a correction reads as what it corrects to ("Ruf nicht Bob an, sondern Anna" → "Ruf Anna
// an"). A clause ending in a colon keeps the lines after it. Of a long request only the
// sentence that asks is turned; any other long message, or one that asks nothing, stays as it
// is but for its format characters.
QString command(const QString& message);

// Whether a sentence opens by taking back what the message asked before it: "Never mind, I'll
// call her myself", "Nein, vergiss es.", "Glöm det." ("Never mind the cake" names a thing).
bool takesBack(const QString& sentence);

// "I was wondering if you could …", "Ich bitte dich, …", "Jag ber dig att …": a first-person
// clause that asks the assistant to do something is a request, not narration.
bool addressesTheAssistant(const QString& clause);

// Whether a line opens with a command, a request or a wish to the assistant: "Erinnere mich",
// "Kannst du …", "I'd like you to …". Notes and minutes have no such line.
bool opensWithCommand(const QString& line);

// "also ich muss morgen um 10 zum friseur trag das bitte ein": typed without a mark, a step's
// imperative followed by a word pointing back at what was just said opens a clause of its own
// at the space `at`; after a subject, "to" or a negation ("ich trag das ein", "to put it in",
// "don't put it on the list") it is the verb of the clause it stands in.
bool opensRunOnCommand(const QString& text, qsizetype at);

// The first sentence of a long message asks the assistant for a job that takes the rest as
// its details: a mail, a picture, a note to remember, a document ("Bitte schreib Bob eine
// Mail, dass …", "Zeichne mir eine Katze, die …", "Remember that …").
bool opensLongRequest(const QString& firstSentence);

// Being reminded of one's own plans asks for the agenda, on whatever day: "Kannst du mich daran
// erinnern, was ich morgen vorhabe?", "Remind me what I have planned tomorrow". Being reminded
// of anything else on a day is a reminder: "Erinnere mich morgen daran, was ich Anna sagen wollte".
bool remindsOfPlans(const QString& clause);

// Where the things begin that a clause without a verb puts on a list: "Milch auf die Liste",
// "Oh und Batterien auch noch auf die Einkaufsliste", "milk on the list", "mjölk på listan",
// "skriv upp tandkräm", "Bitte auf die Liste: Milch, Brot"; where "Bitte auf die Liste" itself
// starts, which puts there what was listed before it. "Milch steht auf der Liste", "Milk was
// on the list" and a question put nothing there.
std::optional<qsizetype> listedThingsStart(const QString& clause);

// A title that names nothing: a modal verb, a pronoun or a question word alone ("Kannst",
// "Könntest", "Vad").
bool namesNothing(const QString& title);

}
