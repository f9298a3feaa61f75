#pragma once

#include <QString>
#include <functional>
#include <optional>

// What a new event or to-do is made of: the clause of the message that asks for it, and the
// sentence that clause points back to. Narration, the sentences before the command and pasted
// or quoted text give no title, day or time: "Der Kühlschrank ist leer. Setz Milch auf die
// Einkaufsliste." saves "Milch"; "Ich habe morgen um 9 einen Termin. Trag das ein." saves the
// sentence "das" points to.
namespace AskedEntry {

struct Parts {
    // From the start of the clause that asks to the end of its request ("…, außerdem …",
    // "… and call Anna", ", nicht Sahne" end it), with what the request leaves out and any
    // wish or polite frame ("I'd like to", "Kannst du") as spaces.
    QString asking;
    // The same from the start of the command's sentence: where its day and time are read.
    // "Ich muss morgen Anna anrufen, erinnere mich um 9" asks at 9 tomorrow.
    QString when;
    // The text before the asking clause that it may point back to, without its narrating
    // subject ("Ich habe", "I have"); empty when there is none.
    QString pointedTo;
    // The words inside the first quotation marks of the asking clause: a title as typed.
    std::optional<QString> quoted;
    // The asking clause follows a clause of its own sentence that tells what the user has or
    // must do ("Ich habe morgen einen Termin, …"), or a sentence that tells what to do ("I need
    // to …", "My doctor said …"), which it is about when it names nothing itself. A remark
    // before it ("Der Film gestern war super, erinnere mich um 9") names nothing to remember.
    bool followsContext = false;
    // The text pointed to is a clause that refuses ("Don't put the dentist on Thursday, put it
    // on Friday"): `pointedTo` holds it without the refusal, and its day is not asked for.
    bool pointedToRefused = false;
};

Parts of(const QString& message);

// A title and the text to read its day and time from.
struct Entry {
    std::optional<QString> title;
    QString when;
    // The clause names nothing but what it points back to, and nothing comes before it: "Setz
    // sie auf die Einkaufsliste" alone asks for no entry.
    bool pointsToNothing = false;
    // Where the title is what the clause points back to: the clause alone, and the text it
    // points to. "Zahnarzt morgen um 10, erinnere mich um 9 daran" asks at 9 of what is at 10.
    std::optional<QString> pointingClause;
    std::optional<QString> pointedTo;
    // The title is quoted as the user typed it.
    bool quoted = false;
};
using TitleReader = std::function<std::optional<QString>(const QString& text)>;

// The quoted title, else what `fromClause` reads in the asking clause. A clause that names
// nothing but points back ("Trag das ein", "Remind me about it") takes its title, day and
// time from the text it points to, read by `fromPointedTo`. Long runs of invisible padding are
// read as the nothing they show.
Entry entry(const QString& message, const TitleReader& fromClause, const TitleReader& fromPointedTo);

// A title as saved: format characters (zero-width, bidi marks) and lone surrogates dropped,
// white space collapsed, at most `longestTitle` characters and `longestTitleBytes` bytes of
// UTF-8; none when nothing readable is left.
inline constexpr qsizetype longestTitle = 200;
inline constexpr qsizetype longestTitleBytes = 1000;
std::optional<QString> savedTitle(const QString& title);

// A title of pointing words only ("It", "Das", "sie") names nothing itself.
bool isPointer(const QString& title);
}
