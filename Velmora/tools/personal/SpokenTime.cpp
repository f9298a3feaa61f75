#include "tools/personal/SpokenTime.h"

#include "platform/text/TextFold.h"

#include <QHash>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace SpokenTime {

namespace {

const QString weekdayNames =
    u"montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|monday|tuesday|wednesday|thursday|friday|"
    "saturday|sunday|måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag"_s;

// Between letters, hyphens and digits nothing begins or ends: "Elternabend", "Viertelfinale".
QString whole(const QString& words) {
    return u"(?<![\\p{L}\\d-])(?:"_s + words + u")(?![\\p{L}\\d-])"_s;
}

// The parts of the day after noon, said of a day or of the hour.
const QString afternoonWords =
    u"(?:heute|morgen|übermorgen|"_s + weekdayNames + u")\\s*(?:abend|nachmittag|nacht)s?|"
    "(?:am|gegen|zum)\\s+(?:abend|nachmittag)|abends|nachmittags|nachts|in\\s+der\\s+nacht|"
    "tonight|(?:this|today|tomorrow|"_s + weekdayNames + u")\\s+(?:evening|afternoon|night)|"
    "in\\s+the\\s+(?:evening|afternoon)|at\\s+night|"
    "i\\s?kväll|i\\s?natt|i\\s+eftermiddag|"
    "(?:i\\s?morgon|i\\s?dag|i\\s+övermorgon|(?:"_s + weekdayNames + u")s?)\\s*(?:kväll|eftermiddag|natt)(?:en)?|"
    "(?:på|om)\\s+(?:kvällen|eftermiddagen|natten)"_s;

const QString middayWords =
    u"mittags|(?:heute|morgen|übermorgen|"_s + weekdayNames + u")\\s*mittag|(?:gegen|zu|am)\\s+mittag|"
    "mitt\\s+på\\s+dagen"_s;

const QString morningWords =
    u"(?:heute|morgen|übermorgen|"_s + weekdayNames + u")\\s*(?:früh|vormittag|morgen)s?|morgens|vormittags|"
    "(?:this|today|tomorrow|"_s + weekdayNames + u")\\s+morning|in\\s+the\\s+morning|"
    "(?:i\\s?morgon|i\\s?dag|(?:"_s + weekdayNames + u")s?)\\s*(?:bitti|förmiddag(?:en)?|morgon(?:en)?)|"
    "(?:på|om)\\s+(?:morgonen|förmiddagen)|i\\s+morse"_s;

const QString noonWords =
    u"(?:at|by|around|before|until|till|from)\\s+(?:12\\s+)?(?:noon|midday)|"
    "(?:today|tomorrow|"_s + weekdayNames + u")\\s+noon|(?:um|bis|ab)\\s+mittag"_s;

const QString midnightWords =
    u"(?:at|by|around|before|until|till|from)\\s+midnight|(?:today|tomorrow|"_s + weekdayNames +
    u")\\s+midnight|(?:um|gegen|bis|ab)\\s+mitternacht|(?:vid|efter|före)\\s+midnatt"_s;

const QString hourWord =
    u"(\\d{1,2}|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|one|two|three|four|five|six|"
    "seven|eight|nine|ten|eleven|twelve|ett|två|tre|fyra|fem|sex|sju|åtta|nio|tio|elva|tolv)"_s;

int hourNumber(const QString& word) {
    static const QHash<QString, int> words{
        {u"eins"_s, 1},  {u"zwei"_s, 2},   {u"drei"_s, 3},    {u"vier"_s, 4},   {u"fünf"_s, 5},   {u"sechs"_s, 6},
        {u"sieben"_s, 7}, {u"acht"_s, 8},  {u"neun"_s, 9},    {u"zehn"_s, 10},  {u"elf"_s, 11},   {u"zwölf"_s, 12},
        {u"one"_s, 1},   {u"two"_s, 2},    {u"three"_s, 3},   {u"four"_s, 4},   {u"five"_s, 5},   {u"six"_s, 6},
        {u"seven"_s, 7}, {u"eight"_s, 8},  {u"nine"_s, 9},    {u"ten"_s, 10},   {u"eleven"_s, 11}, {u"twelve"_s, 12},
        {u"ett"_s, 1},   {u"två"_s, 2},    {u"tre"_s, 3},     {u"fyra"_s, 4},   {u"fem"_s, 5},    {u"sex"_s, 6},
        {u"sju"_s, 7},   {u"åtta"_s, 8},   {u"nio"_s, 9},     {u"tio"_s, 10},   {u"elva"_s, 11},  {u"tolv"_s, 12}};
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok ? value : words.value(word, -1);
}

// The mark after a clock's number. "am" after a number is German for "on the" where a day
// follows: "um 12 am Freitag".
QString markAfter(const QString& others = QString()) {
    return u"("_s + others +
           u"uhr|p\\.m\\.|a\\.m\\.|pm|am(?!\\s+(?:\\d|\\p{L}*tag\\b|wochenende|morgen|abend|nachmittag|"
           "vormittag|mittag|ersten|letzten|anfang|ende|heiligabend|silvester|neujahr)))(?!\\p{L})"_s;
}
const QString meridiem = markAfter();

// "halb 8" is half an hour before eight; "quarter past 3" a quarter after three.
struct HourPhrase {
    Regex pattern;
    int hoursBefore;
    int minute;
};

const std::array<HourPhrase, 4>& hourPhrases() {
    static const QString marked = u"(?:\\s*"_s + meridiem + u")?"_s;
    static const std::array<HourPhrase, 4> phrases{{
        {Regex(whole(u"(?:halb|halv)\\s+"_s + hourWord + marked)), 1, 30},
        {Regex(whole(u"half\\s+past\\s+"_s + hourWord + marked)), 0, 30},
        {Regex(whole(u"(?:viertel\\s+nach|quarter\\s+(?:past|after)|kvart\\s+över)\\s+"_s + hourWord + marked)), 0, 15},
        {Regex(whole(u"(?:viertel\\s+vor|quarter\\s+(?:to|of|till)|kvart\\s+i|dreiviertel)\\s+"_s + hourWord +
                     marked)),
         1, 45},
    }};
    return phrases;
}

// The marks of a clock: "uhr", "am" or "pm". In German "am" before a noun or a number is "on
// the" ("um 12 am Bahnhof", "um 8 am 3. März"), which the typed capital or digit shows.
struct Marks {
    const QString& text;  // as typed
    bool sameLength;      // positions in the lower-cased text are positions in `text`

    QString of(const RegexMatch& match, int group) const {
        const QString mark = QString(match.group(group)).remove(u'.');
        if (match.group(group).contains(u'.'))
            return mark;
        if (mark != u"am"_s || !sameLength)
            return mark;
        qsizetype next = match.start + match.length;
        while (next < text.size() && text.at(next).isSpace())
            ++next;
        static const Regex englishDay(
            u"(?i)^(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday|tomorrow|today|tonight)\\b"_s);
        const bool german = next < text.size() && (text.at(next).isDigit() || text.at(next).isUpper()) &&
                            !englishDay.firstMatch(text.mid(next, 12));
        return german ? QString() : mark;
    }
};

enum class Part { none, afternoon, night, midday };

Part dayPart(const QString& t) {
    static const Regex afternoon(whole(afternoonWords));
    static const Regex midday(whole(middayWords));
    static const Regex night(u"nacht|night|natt"_s);
    if (const std::optional<RegexMatch> match = afternoon.firstMatch(t))
        return night.matches(match->text()) ? Part::night : Part::afternoon;
    return midday.matches(t) ? Part::midday : Part::none;
}

// A bare hour moves past noon where the day part says so: "heute Abend um 8" is 20:00, while
// "heute Nacht um 2" stays 2:00 and "mittags um 12" 12:00.
Clock inDayPart(Clock clock, Part part) {
    const bool later = (part == Part::afternoon && clock.hour >= 1 && clock.hour <= 11) ||
                       (part == Part::night && clock.hour >= 5 && clock.hour <= 11) ||
                       (part == Part::midday && clock.hour >= 1 && clock.hour <= 5);
    if (later)
        clock.hour += 12;
    return clock;
}

struct Found {
    RegexMatch written;
    std::optional<Clock> clock;  // none: the words name no time
    bool meridian = false;       // "am" or "pm" says which half of the day
};

// "halb 8", "quarter to 3", "at noon", "um Mitternacht": the earliest such phrase.
std::optional<Found> wordTime(const QString& t, const Marks& marks) {
    std::optional<Found> found;
    const auto consider = [&](const std::optional<RegexMatch>& match, std::optional<Clock> clock, bool meridian) {
        if (match && (!found || match->start < found->written.start))
            found = Found{*match, clock, meridian};
    };
    for (const HourPhrase& phrase : hourPhrases()) {
        const std::optional<RegexMatch> match = phrase.pattern.firstMatch(t);
        if (!match)
            continue;
        const QString mark = marks.of(*match, 2);
        const bool meridian = mark == u"am"_s || mark == u"pm"_s;
        int hour = hourNumber(match->group(1));
        const bool readable = hour >= 1 && hour <= (meridian ? 12 : 24);
        if (meridian)
            hour = hour % 12 + (mark == u"pm"_s ? 12 : 0);
        consider(match,
                 readable ? std::optional(Clock{(hour - phrase.hoursBefore + 24) % 24, phrase.minute}) : std::nullopt,
                 meridian);
    }
    static const Regex noon(whole(noonWords));
    static const Regex midnight(whole(midnightWords));
    consider(noon.firstMatch(t), Clock{12, 0}, true);
    consider(midnight.firstMatch(t), Clock{0, 0}, true);
    return found;
}

// A clock written with digits: "um 8", "8 Uhr", "at 7:30 pm", "kl. 9.30", "15:45".
std::optional<Found> digitTime(const QString& t, const Marks& marks) {
    // A range starts at its first time: "von 8 bis 10 Uhr", "from 8 to 10 pm", "8-10 Uhr".
    static const QString rangeEnd = u"\\s*(\\d{1,2})(?:[:.]\\d{2})?\\s*"_s;
    static const std::array<Regex, 7> patterns{
        Regex(u"\\b(von|ab|from|between|från|mellan)\\s*(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem +
              u")?(?=\\s*(?:bis|to|till|until|and|och|-|–)"_s + rangeEnd + u"(p\\.?m\\.?)?)"_s),
        Regex(u"\\b()(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem + u")?(?=\\s*(?:bis|to|till|-|–)"_s +
              rangeEnd + u"(?:uhr|a\\.?m\\.?|(p\\.?m\\.?))(?!\\p{L}))"_s),
        Regex(u"\\b(um|at|kl\\.?|klockan)\\s*(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem + u")?"_s),
        Regex(u"\\b()(\\d{1,2})(?:([:.])(\\d{2}))?\\s*"_s + meridiem),
        Regex(u"\\b()(\\d{1,2})(:)(\\d{2})\\b()"_s),
        // An hour in words counts with its mark or after "klockan": "um acht Uhr", "at eight pm".
        Regex(u"(?<![\\p{L}\\d])(um|at|kl\\.?|klockan)?\\s*"_s + hourWord + u"()()\\s*"_s + markAfter(u"o['’]clock|"_s)),
        Regex(u"\\b(kl\\.?|klockan)\\s+"_s + hourWord + u"()()()(?![\\p{L}\\d])"_s),
    };
    for (const Regex& pattern : patterns) {
        const std::optional<RegexMatch> match = pattern.firstMatch(t);
        if (!match)
            continue;
        const QString lead = match->group(1);
        const QString separator = match->group(3);
        const QString mark = marks.of(*match, 5);
        const int hour = hourNumber(match->group(2));
        const int minute = match->group(4).isEmpty() ? 0 : match->group(4).toInt();
        // A clock only where it is written as one: "um 25 Euro" and "um 10.75" name no time.
        const bool clockForm = !mark.isEmpty() || separator == u":"_s || lead.startsWith(u"kl"_s);
        const bool meridian = mark == u"am"_s || mark == u"pm"_s;
        const bool readable =
            minute <= 59 && (meridian ? hour >= 1 && hour <= 12 : hour <= 23);
        if (!readable)
            return clockForm ? std::optional(Found{*match, std::nullopt, meridian}) : std::nullopt;
        Clock clock{hour, minute};
        if (meridian)
            clock.hour = hour % 12 + (mark == u"pm"_s ? 12 : 0);
        // "from 8 to 10 pm": the end's mark holds for the start before it.
        const int end = match->group(6).toInt();
        if (!meridian && !match->group(7).isEmpty() && hour >= 1 && hour <= 11 && (hour <= end || end == 12)) {
            clock.hour = hour + 12;
            return Found{*match, clock, true};
        }
        return Found{*match, clock, meridian};
    }
    return std::nullopt;
}

}

Reading read(const QString& text) {
    const QString t = TextFold::lower(text);
    const Marks marks{text, t.size() == text.size()};
    const std::optional<Found> words = wordTime(t, marks);
    const std::optional<Found> digits = digitTime(t, marks);
    const std::optional<Found> found = words && (!digits || words->written.start <= digits->written.start) ? words : digits;
    if (!found) {
        if (dayPart(t) == Part::midday)
            return {Clock{12, 0}, std::nullopt};
        return {};
    }
    if (!found->clock) {
        const RegexMatch& written = found->written;
        return {std::nullopt, TextFold::trimmed(t.size() == text.size() ? text.mid(written.start, written.length)
                                                                         : written.text(), u" .,"_s)};
    }
    return {found->meridian ? found->clock : inDayPart(*found->clock, dayPart(t)), std::nullopt};
}

const Regex& titleWords() {
    static const Regex pattern = [] {
        // "from 8 to 10 pm", "mellan 8 och 10", "8-10 Uhr", "8 p.m.", not "2 and 3 cables"
        const QString clock = u"\\d{1,2}(?:[:.]\\d{2})?(?:\\s*(?:uhr|[ap]\\.m\\.|[ap]m))?"_s;
        const QString range = u"(?:von|ab|from|between|från|mellan)\\s*"_s + clock +
                              u"\\s*(?:bis|to|till|until|and|och|-|–)\\s*"_s + clock + u"|"_s + clock +
                              u"\\s*(?:bis|to|till|-|–)\\s*\\d{1,2}(?:[:.]\\d{2})?\\s*(?:uhr|[ap]\\.m\\.|[ap]m)"_s;
        QStringList words{afternoonWords, middayWords, morningWords, noonWords, midnightWords, range,
                          u"\\d{1,2}(?:[:.]\\d{2})?\\s*[ap]\\.m\\."_s,
                          hourWord + u"\\s*(?:uhr|o['’]clock|[ap]\\.?m\\.?)"_s, u"(?:kl\\.?|klockan)\\s+"_s + hourWord};
        for (const HourPhrase& phrase : hourPhrases())
            words.append(phrase.pattern.pattern());
        return Regex(u"(?i)"_s + whole(u"(?:(?:um|at|kl\\.?|klockan|gegen|around)\\s+)?(?:"_s + words.join(u'|') + u")"_s));
    }();
    return pattern;
}

}
