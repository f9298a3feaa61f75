#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a message asks of the assistant, read before any step looks at its words.
//
// A message is its request and its material. Material is text the user hands over or talks
// about, never a command to the assistant:
//   - what a framing hands over ("Summarize this:", "Fasse das zusammen:", "Sammanfatta:",
//     "Translate this into German:", "Was bedeutet das?"), and a bare text far longer than a
//     request (only a short first line ending in ":" or "?", a short last question or text
//     task on a line of its own, and a last question about the user's own things ask anything
//     there; after a framing, only one after a blank line);
//   - the details of a long request whose first sentence asks the assistant for a job on them
//     ("Bitte schreib Bob eine Mail, dass …", "Zeichne mir eine Katze, die …"): that sentence
//     asks, the rest is material that no one hands over;
//   - quoted spans („…“ "…" “…” ”…” »…« '…');
//   - the content of an explicit message or note ("Schreib Anna: …", "Schreib Anna, sie
//     soll …", "Tell Bob that …", "Merk dir: …"; "Tell me: …" names no recipient);
//   - reported speech ("Anna sagt …", "my boss told me to …", "hon sa att …");
//   - a forwarded mail, from its header line ("---------- Forwarded message ---------",
//     "Anfang der weitergeleiteten Nachricht:") to its end line or its closing and signature
//     (what the user writes after them is theirs again), and the lines a mail quotes ("> …");
//   - the user's own narration, first-person clauses that are no wish or search ("Ich habe
//     Bob gestern eine Mail geschrieben", "I promised to text Anna", "…, before I call"; but
//     "Ich möchte …", "I need …", "Jag vill …", "Ich suche …" ask, and so does a clause that
//     asks the assistant: "I was wondering if you could …", "Ich wollte dich bitten, …"), and
//     the topic of a question about a concept or a custom ("Can you explain what a calendar
//     year is?", "Is it rude to text someone at night?"; but not "Explain the forecast for
//     tomorrow" or "Is it supposed to rain?").
// A request of several sentences stays a request: in "Ich habe morgen um 9 einen Termin.
// Erinnere mich daran." the second sentence asks.
//
// How a step asks it: test the step's words on the short request, never on the raw text, and
// hand the whole message to the worker as before:
//     const QString asked = RequestReading::shortRequest(text);
//     if (RequestReading::hasAnyWord(asked, words)) …
// The request is the message with every material character except white space replaced by
// '_': offsets, lines and word shapes stay those of the message, so a pattern that wants a
// title ("Hake „Milch“ ab") still finds one, but no word of the material is seen; a line
// break inside a sentence is a space ("Setz⏎Milch⏎auf die Liste"). The short request is the
// same with every long run of material cut to its ends and every long run of invisible
// padding left out, so a step's patterns never walk a pasted megabyte or half a million
// zero-width joiners; `messagePosition` finds its offsets in the message. Names,
// places and titles are taken from the whole message once the request asked for the step.
namespace RequestReading {

// A run of the message: `length` UTF-16 code units from `start`.
struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Span&) const = default;
};

// Where the short request leaves out the middle of a run of material: `standIn` characters
// at `at` of the short request stand for `left` characters at `messageAt` of the message.
struct Cut {
    qsizetype at = 0;
    qsizetype standIn = 0;
    qsizetype messageAt = 0;
    qsizetype left = 0;
    bool operator==(const Cut&) const = default;
};

struct Reading {
    QString request;
    QString shortRequest;
    QList<Cut> cuts;
    // The text a framing hands over, or the whole of a bare long text; empty otherwise.
    QString handedOver;
    // Where the material stands in the message: in order, apart from each other.
    QList<Span> material;
    // The part of the material that is not the user's own words: what is handed over,
    // quoted, forwarded, written to someone or reported. Narration and topics are theirs, and
    // so is a long text that nothing asks about, but for what it quotes or forwards.
    QList<Span> passedOn;

    bool handsOverText() const { return !handedOver.isEmpty(); }
    bool isMaterial(qsizetype position) const;
    // Where a position of the short request stands in the message.
    qsizetype messagePosition(qsizetype shortPosition) const;
    bool operator==(const Reading&) const = default;
};

Reading read(const QString& message);
// read(message).shortRequest
QString shortRequest(const QString& message);
// read(message).handsOverText()
bool handsOverText(const QString& message);
// The message with every passed-on span replaced by `standIn`: what the user says themselves.
QString ownWords(const QString& message, const QString& standIn);
// The passed-on spans of the message, one per line.
QString passedOnText(const QString& message);

// Whole words, ignoring case: `word` (a word or a phrase) stands in `text` with no letter,
// digit or '_' right before or after it. "wind" is not in "Windpocken".
bool hasWord(const QString& text, const QString& word);
bool hasAnyWord(const QString& text, const QStringList& words);
// Where the first whole-word occurrence of any of `words` begins.
std::optional<qsizetype> firstWord(const QString& text, const QStringList& words);
}
