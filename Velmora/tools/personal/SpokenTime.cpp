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
    u"(\\d{1,2}|noon|midday|midnight|eins|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|one|two|three|four|five|six|"
    "seven|eight|nine|ten|eleven|twelve|ett|två|tre|fyra|fem|sex|sju|åtta|nio|tio|elva|tolv)"_s;

int hourNumber(const QString& word) {
    static const QHash<QString, int> words{
        {u"eins"_s, 1},  {u"zwei"_s, 2},   {u"drei"_s, 3},    {u"vier"_s, 4},   {u"fünf"_s, 5},   {u"sechs"_s, 6},
        {u"sieben"_s, 7}, {u"acht"_s, 8},  {u"neun"_s, 9},    {u"zehn"_s, 10},  {u"elf"_s, 11},   {u"zwölf"_s, 12},
        {u"one"_s, 1},   {u"two"_s, 2},    {u"three"_s, 3},   {u"four"_s, 4},   {u"five"_s, 5},   {u"six"_s, 6},
        {u"seven"_s, 7}, {u"eight"_s, 8},  {u"nine"_s, 9},    {u"ten"_s, 10},   {u"eleven"_s, 11}, {u"twelve"_s, 12},
        {u"ett"_s, 1},   {u"två"_s, 2},    {u"tre"_s, 3},     {u"fyra"_s, 4},   {u"fem"_s, 5},    {u"sex"_s, 6},
        {u"sju"_s, 7},   {u"åtta"_s, 8},   {u"nio"_s, 9},     {u"tio"_s, 10},   {u"elva"_s, 11},  {u"tolv"_s, 12},
        {u"noon"_s, 12}, {u"midday"_s, 12}, {u"midnight"_s, 24}};
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok ? value : words.value(word, -1);
}

// Minutes said before "nach/past/över" or "vor/to/i" an hour: digits, or the words people
// use for them ("fünf", "twenty-five", "tjugo").
const QString minuteWord =
    u"(\\d{1,2}|eins|ein|zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|dreizehn|vierzehn|sechzehn|"
    "siebzehn|achtzehn|neunzehn|zwanzig|fünfundzwanzig|one|two|three|four|five|six|seven|eight|nine|ten|eleven|"
    "twelve|thirteen|fourteen|sixteen|seventeen|eighteen|nineteen|twenty(?:[- ]?(?:one|two|three|four|five|six|"
    "seven|eight|nine))?|ett|en|två|tre|fyra|fem|sex|sju|åtta|nio|tio|elva|tolv|tretton|fjorton|sexton|sjutton|arton|"
    "nitton|tjugo(?:en|ett|två|tre|fyra|fem|sex|sju|åtta|nio)?)"_s;

int minuteNumber(const QString& word) {
    static const QHash<QString, int> words{
        {u"ein"_s, 1}, {u"en"_s, 1}, {u"dreizehn"_s, 13}, {u"vierzehn"_s, 14}, {u"sechzehn"_s, 16},
        {u"siebzehn"_s, 17}, {u"achtzehn"_s, 18}, {u"neunzehn"_s, 19}, {u"zwanzig"_s, 20},
        {u"fünfundzwanzig"_s, 25}, {u"thirteen"_s, 13}, {u"fourteen"_s, 14}, {u"sixteen"_s, 16},
        {u"seventeen"_s, 17}, {u"eighteen"_s, 18}, {u"nineteen"_s, 19}, {u"twenty"_s, 20}, {u"tretton"_s, 13},
        {u"fjorton"_s, 14}, {u"sexton"_s, 16}, {u"sjutton"_s, 17}, {u"arton"_s, 18}, {u"nitton"_s, 19},
        {u"tjugo"_s, 20}};
    if (words.contains(word))
        return words.value(word);
    static const Regex compound(u"^(twenty|tjugo)[- ]?(\\p{L}+)$"_s);
    if (const std::optional<RegexMatch> match = compound.firstMatch(word))
        return 20 + hourNumber(match->group(2));
    return hourNumber(word);
}

// The mark after a clock's number. "am" after a number is German for "on the" where a day
// follows: "um 12 am Freitag".
QString markAfter(const QString& others = QString()) {
    return u"("_s + others +
           u"uhr|p\\.m\\.|a\\.m\\.|pm|am(?!\\s+(?:\\d|\\p{L}*tag\\b|wochenende|morgen|abend|nachmittag|"
           "vormittag|mittag|ersten|letzten|anfang|ende|heiligabend|silvester|neujahr)))(?!\\p{L})"_s;
}
const QString meridiem = markAfter();

const QString monthWords =
    u"januar|january|januari|jan|februar|february|februari|feb|märz|maerz|march|mars|mär|mar|april|apr|mai|may|"
    "maj|juni|june|jun|juli|july|jul|august|augusti|aug|september|sept|sep|oktober|october|okt|oct|november|nov|"
    "dezember|december|dez|dec"_s;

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

// A clock said roughly after its lead word: "um ca. 9", "at about 9", "kl. ungefär 9".
const QString roughly =
    u"(?:(?:ca\\.?|circa|zirka|etwa|ungefähr|about|approximately|approx\\.?|roughly|cirka|ungefär)\\s*)?"_s;

// "five to ten people", "gegen 20 Gäste" count no time.
const QString noCount =
    u"(?!\\s+(?:people|persons|guests|leute|personen|gäste|personer|gäster|minutes|minuten|minuter|hours|"
    "stunden|timmar|days|tage|dagar|euro|dollars?|kronor|kr|friends|freunde|freundinnen|vänner|kids|kinder|barn|"
    "children|items|dinge|saker)(?!\\p{L}))"_s;

// An hour in words after a word leading to a clock: "um acht", "at eight", "gegen neun". Not
// "one", "ett" or "eins", which are as often a count ("at one point").
const QString ledHourWord =
    u"(zwei|drei|vier|fünf|sechs|sieben|acht|neun|zehn|elf|zwölf|two|three|four|five|six|seven|eight|nine|ten|"
    "eleven|twelve|två|tre|fyra|fem|sex|sju|åtta|nio|tio|elva|tolv)"_s;

// After "at eight" in English comes the end, a day or the request, not what it counts ("at two
// apartments").
const QString englishHourEnd =
    u"(?=\\s*(?:$|[,.!?;:)]|(?:to|about|and|or|tonight|tomorrow|today|on|in|this|next|every|for|with|sharp|"
    "o['’]clock)(?![\\p{L}\\d])))"_s;

// "5 nach 8", "fünf vor halb acht", "ten to 8", "tio i åtta": minutes before or after an hour
// or its half. Groups: lead, minutes, direction, "halb", hour, mark.
QString minutePattern(const QString& lead, const QString& minutes, const QString& directions) {
    static const QString marked = u"(?:\\s*"_s + meridiem + u")?"_s;
    return lead + minutes + u"(?:\\s+(?:minuten|minutes?|minuter))?\\s+("_s + directions + u")\\s+((?:halb|halv)\\s+)?"_s +
           hourWord + marked + noCount;
}

const Regex& minutePhrase() {
    static const Regex pattern(whole(minutePattern(u"(?:(um|at|kl\\.?|klockan|gegen|around|by)\\s+)?"_s, minuteWord,
                                                   u"nach|past|after|över|vor|to|till|of|i"_s)));
    return pattern;
}

// The minute phrases `minutesAround` reads, for titles to lose.
QString minuteTitleWords() {
    const QString inWords = u"(?!\\d)"_s + minuteWord;
    const QString fives = u"(five|ten|twenty(?:[- ]?five)?|fünf|zehn|zwanzig|fünfundzwanzig|fem|tio|tjugo(?:fem)?)"_s;
    const QString digits = u"(\\d{1,2})"_s;
    return minutePattern(QString(), inWords, u"nach|past|after|över|vor"_s) + u"|"_s +
           minutePattern(QString(), fives, u"to|till|of|i"_s) + u"|"_s +
           minutePattern(QString(), digits, u"nach|past|after|över|vor"_s) + u"|"_s +
           minutePattern(u"(?:um|at|kl\\.?|klockan|gegen|around|by)\\s+"_s, digits, u"to|till|of|i"_s);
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

// Whether two phrases stand at most two words apart.
bool near(const QString& t, const RegexMatch& one, const RegexMatch& other) {
    const qsizetype from = std::min(one.start + one.length, other.start + other.length);
    const qsizetype to = std::max(one.start, other.start);
    static const Regex fewWords(u"^[\\s,]*(?:[^\\s,]+[\\s,]+){0,2}$"_s);
    return to <= from || fewWords.matchesWhole(t.mid(from, to - from));
}

// A clock said with a day of its own outside `part`: "morgen um 10", "tomorrow at 10".
bool hasOwnDay(const QString& t, const RegexMatch& clock, const RegexMatch& part) {
    static const Regex dayWord(whole(u"heute|morgen|übermorgen|today|tomorrow|i\\s?morgon|i\\s?dag|i\\s+övermorgon|"_s +
                                     weekdayNames));
    for (const RegexMatch& day : dayWord.allMatches(t))
        if ((day.start >= part.start + part.length || day.start + day.length <= part.start) && near(t, day, clock))
            return true;
    return false;
}

// Whether a day part is said of the clock: a part with its day ("heute Abend", "tonight",
// "Freitagabend") wherever it stands, unless the clock has a day of its own ("Trag morgen um 10
// das Treffen für heute Abend ein" is at 10); a bare one ("am Abend", "abends", "på kvällen")
// only next to the clock, at most two words away. "um 9 an das Konzert am Abend" is at 9.
bool saidOf(const QString& t, const RegexMatch& part, const RegexMatch& clock) {
    static const Regex withDay(u"^(?:heute|morgen|übermorgen|"_s + weekdayNames +
                               u"|this|today|tomorrow|tonight|i\\s?kväll|i\\s?natt|i\\s+eftermiddag|i\\s?morgon|i\\s?dag|"
                               "i\\s+övermorgon)"_s);
    if (withDay.matches(part.text()))
        return !hasOwnDay(t, clock, part);
    return near(t, part, clock);
}

const Regex& middayPattern() {
    static const Regex pattern(whole(middayWords));
    return pattern;
}

bool midday(const QString& t) {
    return middayPattern().matches(t);
}

Part dayPart(const QString& t, const RegexMatch& clock) {
    static const Regex afternoon(whole(afternoonWords));
    const Regex& midday = middayPattern();
    static const Regex night(u"nacht|night|natt"_s);
    for (const RegexMatch& match : afternoon.allMatches(t))
        if (saidOf(t, match, clock))
            return night.matches(match.text()) ? Part::night : Part::afternoon;
    for (const RegexMatch& match : midday.allMatches(t))
        if (saidOf(t, match, clock))
            return Part::midday;
    return Part::none;
}

// "morgen früh gegen 5", "around 5 in the morning": a rough hour kept before noon.
bool inMorning(const QString& t, const RegexMatch& clock) {
    static const Regex morning(whole(morningWords));
    for (const RegexMatch& match : morning.allMatches(t))
        if (saidOf(t, match, clock))
            return true;
    return false;
}

// A bare hour moves past noon where the day part says so: "heute Abend um 8" is 20:00, while
// "heute Nacht um 2" stays 2:00 and "mittags um 12" 12:00. Half past twelve said as "halb eins"
// is 0:30 before a midday or afternoon word moves it; twelve at night is midnight.
Clock inDayPart(Clock clock, Part part) {
    const bool later = (part == Part::afternoon && clock.hour <= 11 && (clock.hour >= 1 || clock.minute > 0)) ||
                       (part == Part::night && clock.hour >= 5 && clock.hour <= 11) ||
                       (part == Part::midday && clock.hour <= 5 && (clock.hour >= 1 || clock.minute > 0));
    if (later)
        clock.hour += 12;
    else if (part == Part::night && clock.hour == 12)
        clock.hour = 0;
    return clock;
}

// "tonight at 12", "heute Nacht um 1", "tomorrow night at half past twelve", "i natt halv ett":
// the small hours of a night said with its day come after that day's midnight.
bool inNightAfterDay(const QString& t, const RegexMatch& clock, Clock read) {
    static const Regex night(whole(
        u"(?:heute|morgen|übermorgen|"_s + weekdayNames + u")\\s*nachts?|tonight|(?:today|tomorrow|"_s + weekdayNames +
        u")\\s+night|i\\s?natt|(?:i\\s?morgon|i\\s+övermorgon|(?:"_s + weekdayNames + u")s?)\\s*natt(?:en)?"_s));
    if (read.hour >= 5)
        return false;
    for (const RegexMatch& match : night.allMatches(t))
        if (saidOf(t, match, clock))
            return true;
    return false;
}

struct Found {
    RegexMatch written;
    std::optional<Clock> clock;  // none: the words name no time
    bool meridian = false;       // "am" or "pm" says which half of the day
    bool rough = false;          // said roughly and without a mark: "around 3", "gegen 4", "um ca. 2"
};

// The time a minute phrase names. Between two numbers "to" and Swedish "i" are as often a
// range or a share ("2 to 3", "two to three apples", "en i sju"): they name a time after
// "at"/"kl", with "minutes", or with the five minutes a clock is read in ("ten to eight").
std::optional<Found> minutesAround(const RegexMatch& match, const Marks& marks) {
    const QString direction = match.group(3);
    // Swedish says the minutes to an hour with "i": "kl 9 till 10" spans from nine to ten.
    if (direction == u"till"_s && match.group(1).startsWith(u"kl"_s))
        return std::nullopt;
    const bool after = direction == u"nach"_s || direction == u"past"_s || direction == u"after"_s || direction == u"över"_s;
    const int minute = minuteNumber(match.group(2));
    const bool inWords = !match.group(2).at(0).isDigit() && minute % 5 == 0;
    const bool clear = after || !match.group(1).isEmpty() || match.text().contains(u"minut"_s) || inWords;
    if (!clear)
        return std::nullopt;
    const QString mark = marks.of(match, 6);
    const bool meridian = mark == u"am"_s || mark == u"pm"_s;
    int hour = hourNumber(match.group(5));
    const bool readable = minute >= 1 && minute <= 30 && (meridian ? hour >= 1 && hour <= 12 : hour >= 0 && hour <= 24);
    if (!readable)
        return Found{match, std::nullopt, meridian};
    if (meridian)
        hour = hour % 12 + (mark == u"pm"_s ? 12 : 0);
    constexpr int day = 24 * 60;
    const int base = hour * 60 - (match.group(4).isEmpty() ? 0 : 30);
    const int total = ((base + (after ? minute : -minute)) % day + day) % day;
    return Found{match, Clock{total / 60, total % 60}, meridian};
}

// "halb 8", "quarter to 3", "5 nach 8", "at noon", "um Mitternacht": the earliest such phrase.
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
    if (const std::optional<RegexMatch> match = minutePhrase().firstMatch(t))
        if (const std::optional<Found> minutes = minutesAround(*match, marks))
            consider(match, minutes->clock, minutes->meridian);
    static const Regex noon(whole(noonWords));
    static const Regex midnight(whole(midnightWords));
    consider(noon.firstMatch(t), Clock{12, 0}, true);
    consider(midnight.firstMatch(t), Clock{0, 0}, true);
    return found;
}

// A clock written with digits: "um 8", "8 Uhr", "at 7:30 pm", "kl. 9.30", "15:45".
std::optional<Found> digitTime(const QString& t, const Marks& marks) {
    // A range starts at its first time: "von 8 bis 10 Uhr", "from 8 to 10 pm", "8-10 Uhr"; "from
    // 21 to 23 December" is a range of days.
    static const QString rangeEnd =
        u"\\s*(\\d{1,2})(?:[:.]\\d{2})?(?!\\d)(?![.\\s]*(?:of\\s+)?(?:"_s + monthWords + u")(?!\\p{L}))\\s*"_s;
    static const std::array<Regex, 12> patterns{
        Regex(u"\\b(von|ab|from|between|från|mellan)\\s*(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem +
              u")?(?=\\s*(?:bis|to|till|until|and|och|-|–)"_s + rangeEnd + u"(p\\.?m\\.?)?)"_s),
        Regex(u"\\b()(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem + u")?(?=\\s*(?:bis|to|till|-|–)"_s +
              rangeEnd + u"(?:uhr|a\\.?m\\.?|(p\\.?m\\.?))(?!\\p{L}))"_s),
        // "um 14h30", "um ca. 9", "at about 9"
        Regex(u"\\b(um|at|kl\\.?|klockan)\\s*"_s + roughly + u"(\\d{1,2})(?:([:.h])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem +
              u")?"_s),
        // a clock said roughly: "gegen 9", "around 9:30", "runt 9", "vid 9-tiden", "vid niotiden"
        Regex(u"\\b(gegen|around|runt)\\s+(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?:\\s*"_s + meridiem + u")?"_s + noCount),
        Regex(u"\\b(vid|runt|kring)\\s+"_s + hourWord + u"()()-?tiden()(?!\\p{L})"_s),
        // "vid 9", "vid ungefär 9": Swedish "at", not "vid 3 tillfällen"
        Regex(u"\\b(vid)\\s+"_s + roughly + u"(\\d{1,2})(?:([:.])(\\d{2}))?(?!\\d)(?![:.]\\d)(?!\\s*-?tiden)()"_s + noCount +
              u"(?!\\s+(?:tillfällen|tillfälle|gånger|stycken|st)(?!\\p{L}))"_s),
        Regex(u"\\b()(\\d{1,2})(?:([:.])(\\d{2}))?\\s*"_s + meridiem),
        Regex(u"\\b()(\\d{1,2})([:h])(\\d{2})\\b()"_s),
        // An hour in words counts with its mark or after "klockan": "um acht Uhr", "at eight pm".
        Regex(u"(?<![\\p{L}\\d])(um|at|kl\\.?|klockan)?\\s*"_s + hourWord + u"()()\\s*"_s + markAfter(u"o['’]clock|"_s)),
        Regex(u"\\b(kl\\.?|klockan)\\s+"_s + hourWord + u"()()()(?![\\p{L}\\d])"_s),
        Regex(u"(?<![\\p{L}\\d])(um|gegen|runt)\\s+"_s + ledHourWord + u"()()()(?![\\p{L}\\d])"_s + noCount),
        Regex(u"(?<![\\p{L}\\d])(at|around)\\s+"_s + ledHourWord + u"()()()"_s + englishHourEnd),
    };
    constexpr std::size_t ranges = 2;
    constexpr std::size_t led = 2;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::optional<RegexMatch> match = patterns[i].firstMatch(t);
        if (!match)
            continue;
        // A time after "um", "at" or "kl" is the one asked for: "um 9 an die Party von 20 bis 23 Uhr".
        if (i < ranges)
            if (const std::optional<RegexMatch> asked = patterns[led].firstMatch(t);
                asked && (asked->start >= match->start + match->length || asked->start + asked->length <= match->start))
                match = asked;
        const QString lead = match->group(1);
        const QString separator = match->group(3);
        const QString mark = marks.of(*match, 5);
        const int hour = hourNumber(match->group(2));
        const int minute = match->group(4).isEmpty() ? 0 : match->group(4).toInt();
        // A clock only where it is written as one: "um 25 Euro" and "um 10.75" name no time.
        const bool clockForm = !mark.isEmpty() || separator == u":"_s || separator == u"h"_s || lead.startsWith(u"kl"_s);
        const bool meridian = mark == u"am"_s || mark == u"pm"_s;
        const bool readable =
            minute <= 59 && (meridian ? hour >= 1 && hour <= 12 : hour <= 23);
        if (!readable)
            return clockForm ? std::optional(Found{*match, std::nullopt, meridian}) : std::nullopt;
        Clock clock{hour, minute};
        if (meridian)
            clock.hour = hour % 12 + (mark == u"pm"_s ? 12 : 0);
        static const Regex roughWord(
            u"(?<!\\p{L})(?:gegen|around|runt|ca|circa|zirka|etwa|ungefähr|about|approximately|approx|roughly|cirka|"
            "ungefär)(?!\\p{L})|tiden(?!\\p{L})"_s);
        const bool rough = mark.isEmpty() && roughWord.matches(match->text());
        // "from 8 to 10 pm": the end's mark holds for the start before it.
        const int end = match->group(6).toInt();
        if (!meridian && !match->group(7).isEmpty() && hour >= 1 && hour <= 11 && (hour <= end || end == 12)) {
            clock.hour = hour + 12;
            return Found{*match, clock, true};
        }
        return Found{*match, clock, meridian, rough};
    }
    return std::nullopt;
}

// Lower case with every position kept, so that what follows a match is read in the text as
// typed: a name with "İ" lower-cases to two characters.
QString lowerInPlace(const QString& text) {
    QString t = TextFold::lower(text);
    if (t.size() == text.size())
        return t;
    t = text;
    for (QChar& c : t)
        c = c.toLower();
    return t;
}

}

Reading read(const QString& text) {
    const QString t = lowerInPlace(text);
    const Marks marks{text, true};
    const std::optional<Found> words = wordTime(t, marks);
    const std::optional<Found> digits = digitTime(t, marks);
    const std::optional<Found> found = words && (!digits || words->written.start <= digits->written.start) ? words : digits;
    if (!found) {
        if (midday(t))
            return {Clock{12, 0}, std::nullopt};
        return {};
    }
    if (!found->clock) {
        const RegexMatch& written = found->written;
        return {std::nullopt, TextFold::trimmed(text.mid(written.start, written.length), u" .,"_s)};
    }
    Clock clock = found->meridian ? *found->clock : inDayPart(*found->clock, dayPart(t, found->written));
    if (found->rough && clock == *found->clock && clock.hour >= 1 && clock.hour <= 6 && !inMorning(t, found->written))
        clock.hour += 12;
    return {clock, std::nullopt, inNightAfterDay(t, found->written, clock)};
}

std::optional<Clock> partOfDay(const QString& text) {
    static const Regex afternoon(whole(afternoonWords));
    const QString t = lowerInPlace(text);
    const std::optional<RegexMatch> match = afternoon.firstMatch(t);
    if (!match)
        return midday(t) ? std::optional(Clock{12, 0}) : std::nullopt;
    static const Regex evening(u"abend|evening|tonight|kväll"_s);
    static const Regex afternoonOnly(u"nachmittag|afternoon|eftermiddag"_s);
    if (evening.matches(match->text()))
        return Clock{19, 0};
    return afternoonOnly.matches(match->text()) ? Clock{15, 0} : Clock{22, 0};
}

const Regex& titleWords() {
    static const Regex pattern = [] {
        // "from 8 to 10 pm", "mellan 8 och 10", "8-10 Uhr", "8 p.m.", not "2 and 3 cables"
        const QString clock = u"\\d{1,2}(?:[:.]\\d{2})?(?:\\s*(?:uhr|[ap]\\.m\\.|[ap]m))?"_s;
        const QString range = u"(?:von|ab|from|between|från|mellan)\\s*"_s + clock +
                              u"\\s*(?:bis|to|till|until|and|och|-|–)\\s*"_s + clock + u"|"_s + clock +
                              u"\\s*(?:bis|to|till|-|–)\\s*\\d{1,2}(?:[:.]\\d{2})?\\s*(?:uhr|[ap]\\.m\\.|[ap]m)"_s;
        QStringList words{afternoonWords, middayWords, morningWords, noonWords, midnightWords, range,
                          u"(?:um|at|kl\\.?|klockan)\\s*"_s + roughly + u"\\d{1,2}(?:[:.h]\\d{2})?(?:\\s*(?:uhr|[ap]\\.?m\\.?))?"_s,
                          u"\\d{1,2}h\\d{2}"_s,
                          u"\\d{1,2}(?:[:.]\\d{2})?\\s*[ap]\\.m\\."_s,
                          hourWord + u"\\s*(?:uhr|o['’]clock|[ap]\\.?m\\.?)"_s, u"(?:kl\\.?|klockan)\\s+"_s + hourWord,
                          u"(?:um|gegen|runt)\\s+"_s + ledHourWord + noCount,
                          u"(?:at|around)\\s+"_s + ledHourWord + englishHourEnd,
                          u"(?:gegen|around|runt)\\s+\\d{1,2}(?:[:.]\\d{2})?"_s + noCount,
                          u"(?:vid|runt|kring)\\s+"_s + hourWord + u"-?tiden"_s,
                          u"vid\\s+"_s + roughly + u"\\d{1,2}(?:[:.]\\d{2})?(?!\\d)(?![:.]\\d)(?!\\s*-?tiden)"_s + noCount};
        for (const HourPhrase& phrase : hourPhrases())
            words.append(phrase.pattern.pattern());
        words.append(minuteTitleWords());
        return Regex(u"(?i)"_s + whole(u"(?:(?:um|at|kl\\.?|klockan|gegen|around)\\s+)?(?:"_s + words.join(u'|') + u")"_s));
    }();
    return pattern;
}

}
