/*
 * Holds the word tables that tell where a request begins, one per language plus one merged from
 * all three, and hands them out by reference. Each table is a function-local static, built on
 * first use and kept until the program ends, so callers may hold on to the reference. The sets
 * match whole entries exactly: a caller lower-cases its word first, and an inflected form or a
 * common misspelling is found only if it has its own entry.
 */
#include "engine/RequestWords.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace RequestWords {

namespace {

// Each entry of nouns also stands in verbs, so a lookup in verbs alone cannot tell "buch" the
// command from "Buch" the thing. "also" is in remarks here, not in additions as in English.
const Table& german() {
    static const Table words{
        .verbs = {
            u"ruf"_s, u"rufe"_s, u"schreib"_s, u"schreibe"_s, u"schick"_s, u"schicke"_s, u"sende"_s, u"setz"_s,
            u"setze"_s, u"trag"_s, u"trage"_s, u"erinnere"_s, u"erinner"_s, u"erinere"_s, u"sag"_s, u"sage"_s, u"zeig"_s,
            u"zeige"_s, u"mach"_s, u"mache"_s, u"such"_s, u"suche"_s, u"spiel"_s, u"spiele"_s, u"hak"_s,
            u"hake"_s, u"leg"_s, u"lege"_s, u"merk"_s, u"merke"_s, u"notier"_s, u"notiere"_s, u"erstell"_s,
            u"erstelle"_s, u"buch"_s, u"buche"_s, u"prüf"_s, u"prüfe"_s, u"öffne"_s, u"übersetz"_s,
            u"übersetze"_s, u"fass"_s, u"gib"_s, u"frag"_s, u"frage"_s, u"bestell"_s, u"bestelle"_s,
        },
        .questions = {
            u"wie"_s, u"was"_s, u"wann"_s, u"wo"_s, u"wohin"_s, u"wer"_s, u"warum"_s, u"wieso"_s, u"welche"_s,
            u"welcher"_s, u"welches"_s, u"welchen"_s, u"wieviel"_s,
        },
        .additions = {u"außerdem"_s, u"ausserdem"_s, u"zudem"_s, u"zusätzlich"_s},
        .thanks = {u"danke"_s, u"dankeschön"_s, u"vielen"_s},
        .nouns = {u"buch"_s, u"buche"_s, u"spiel"_s, u"spiele"_s, u"frage"_s, u"suche"_s, u"sage"_s, u"trage"_s,
                  u"fass"_s},
        .remarks = {u"also"_s},
    };
    return words;
}

const Table& english() {
    // nouns and remarks are not named, so they stay empty sets and a lookup in them finds nothing.
    static const Table words{
        .verbs = {
            u"call"_s, u"phone"_s, u"text"_s, u"message"_s, u"email"_s, u"e-mail"_s, u"send"_s, u"write"_s,
            u"tell"_s, u"add"_s, u"put"_s, u"remind"_s, u"schedule"_s, u"book"_s, u"show"_s, u"find"_s,
            u"search"_s, u"play"_s, u"check"_s, u"open"_s, u"translate"_s, u"summarize"_s, u"summarise"_s,
            u"create"_s, u"give"_s, u"ask"_s, u"order"_s,
        },
        .questions = {u"how"_s, u"what"_s, u"what's"_s, u"when"_s, u"where"_s, u"who"_s, u"why"_s, u"which"_s},
        .additions = {u"also"_s, u"additionally"_s, u"furthermore"_s},
        .thanks = {u"thanks"_s, u"thank"_s, u"thx"_s, u"cheers"_s},
    };
    return words;
}

const Table& swedish() {
    static const Table words{
        .verbs = {
            u"ring"_s, u"skriv"_s, u"skicka"_s, u"sms:a"_s, u"mejla"_s, u"lägg"_s, u"sätt"_s, u"påminn"_s,
            u"boka"_s, u"visa"_s, u"sök"_s, u"spela"_s, u"kolla"_s, u"öppna"_s, u"översätt"_s,
            u"sammanfatta"_s, u"skapa"_s, u"säg"_s, u"berätta"_s, u"ge"_s, u"fråga"_s, u"beställ"_s,
            // "Be mamma ringa mig": asking someone is asked of us.
            u"be"_s,
        },
        .questions = {u"hur"_s, u"vad"_s, u"när"_s, u"var"_s, u"vem"_s, u"varför"_s, u"vilken"_s, u"vilket"_s, u"vilka"_s},
        .additions = {u"dessutom"_s, u"även"_s},
        .thanks = {u"tack"_s, u"tackar"_s},
        .remarks = {u"alltså"_s},
    };
    return words;
}

// A word keeps every role it has in some language: "also" lands in additions from English and in
// remarks from German, so with the merged table a caller can find it in both.
Table everyLanguage() {
    Table all;
    for (const Table* one : {&german(), &english(), &swedish()}) {
        all.verbs.unite(one->verbs);
        all.questions.unite(one->questions);
        all.additions.unite(one->additions);
        all.thanks.unite(one->thanks);
        all.nouns.unite(one->nouns);
        all.remarks.unite(one->remarks);
    }
    return all;
}

}

const Table& table(std::optional<Lang> language) {
    // The position in this array is the language's index(): 0 German, 1 English, 2 Swedish. A new
    // language needs its row at the matching place; at() throws for an index past the end instead
    // of reading beyond it.
    static const std::array<const Table*, 3> perLanguage{&german(), &english(), &swedish()};
    static const Table all = everyLanguage();
    return language ? *perLanguage.at(size_t(language->index())) : all;
}

}
