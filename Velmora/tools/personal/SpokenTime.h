#pragma once

#include "platform/text/Regex.h"

#include <QString>
#include <optional>

// A time of day as people say it in German, English or Swedish: "um 8", "at 8 pm", "kl 7 på
// kvällen", "halb 8", "quarter to 3", "kvart över 3", "at noon", "heute Abend um 8". A part of
// the day that says evening ("heute Abend", "tonight", "um 7 Uhr abends") puts a bare hour in
// the evening; one inside a title ("Elternabend", "evening class") does not. An hour from 1 to 6
// said roughly ("around 3", "gegen 4", "um ca. 2") is in the afternoon unless a morning is said.
namespace SpokenTime {

struct Clock {
    int hour = 0;
    int minute = 0;
    bool operator==(const Clock&) const = default;
};

// The time the lower-cased text names, or the time words it writes that name none ("um 25
// Uhr", "13 pm", "12:60"); neither when it names no time.
struct Reading {
    std::optional<Clock> clock;
    std::optional<QString> unreadable;
    // The clock is in the small hours after the day the text names: "tonight at 12", "heute
    // Nacht um 1", "morgen Nacht um 12" are after that day's midnight.
    bool afterMidnight = false;
};
Reading read(const QString& lowered);

// The usual hour of a part of the day said without a clock, for a reminder that needs one:
// "tonight", "heute Abend" 19:00, "this afternoon" 15:00, "heute Nacht" 22:00, "mittags" 12:00.
std::optional<Clock> partOfDay(const QString& text);

// The time words that say no title: "halb 8", "Viertel nach 3", "at noon", "heute Abend",
// "i morgon kväll", "in the evening"; case-insensitive, for text as typed.
const Regex& titleWords();
}
