#pragma once

#include <QSet>
#include <QString>
#include <optional>

#include "engine/Lang.h"

// The words that begin a request of their own, per language: a request verb, a question word,
// a word that adds one more thing, thanks. A new phrasing is a row, not a rule.
namespace RequestWords {
struct Table {
    QSet<QString> verbs;      // "ruf", "add", "påminn": lower case
    QSet<QString> questions;  // "wie", "what", "hur"
    QSet<QString> additions;  // "außerdem", "also", "dessutom"
    QSet<QString> thanks;     // "danke", "thanks", "tack"
    // Verbs that are nouns too: with a capital inside a sentence they name a thing ("Milch, Buch
    // und Eier"). German only, which writes its nouns with a capital.
    QSet<QString> nouns;
    // Words after a comma that open a remark on what was asked ("…, also vor der Arbeit", "…,
    // alltså före jobbet"): the request ends before one that runs to the sentence's end.
    QSet<QString> remarks;
};
// The words of a message's language: "text" and "ring" are a German noun, "also" adds nothing in
// German. Where the language cannot be told, the words of all three.
const Table& table(std::optional<Lang> language);
}
