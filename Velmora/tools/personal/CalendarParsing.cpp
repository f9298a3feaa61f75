#include "tools/personal/CalendarParsing.h"

#include "engine/ClauseReader.h"

#include "engine/Lang.h"
#include "engine/PoliteRequests.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/Graphemes.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"
#include "tools/personal/SpokenTime.h"

#include <QSet>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace CalendarParsing {

namespace {

struct Row {
    QStringList names;
    int number;
};

const std::array<Row, 7> weekdays{{
    {{u"sonntag"_s, u"sunday"_s, u"söndag"_s}, 1},
    {{u"montag"_s, u"monday"_s, u"måndag"_s}, 2},
    {{u"dienstag"_s, u"tuesday"_s, u"tisdag"_s}, 3},
    {{u"mittwoch"_s, u"wednesday"_s, u"onsdag"_s}, 4},
    {{u"donnerstag"_s, u"thursday"_s, u"torsdag"_s}, 5},
    {{u"freitag"_s, u"friday"_s, u"fredag"_s}, 6},
    {{u"samstag"_s, u"saturday"_s, u"lördag"_s}, 7},
}};

const std::array<Row, 12> monthNames{{
    {{u"januar"_s, u"jan"_s, u"january"_s, u"januari"_s}, 1},
    {{u"februar"_s, u"feb"_s, u"february"_s, u"februari"_s}, 2},
    {{u"märz"_s, u"mär"_s, u"maerz"_s, u"march"_s, u"mar"_s, u"mars"_s}, 3},
    {{u"april"_s, u"apr"_s}, 4},
    {{u"mai"_s, u"may"_s, u"maj"_s}, 5},
    {{u"juni"_s, u"jun"_s, u"june"_s}, 6},
    {{u"juli"_s, u"jul"_s, u"july"_s}, 7},
    {{u"august"_s, u"aug"_s, u"augusti"_s}, 8},
    {{u"september"_s, u"sep"_s, u"sept"_s}, 9},
    {{u"oktober"_s, u"okt"_s, u"october"_s, u"oct"_s}, 10},
    {{u"november"_s, u"nov"_s}, 11},
    {{u"dezember"_s, u"dez"_s, u"december"_s, u"dec"_s}, 12},
}};

const QString titleTrim = u" .,!?:-\"„“”'"_s;
const QString targetTrim = u" .,!?:\"„“”'"_s;
const QString typedTargetTrim = u" ,:\"„“”'"_s;

std::optional<RegexMatch> find(const Regex& pattern, const QString& text) {
    return pattern.firstMatch(text);
}

QString spaced(const QString& text, const Regex& pattern) {
    return pattern.replaceAll(text, u" "_s);
}

// The readable integers among the pieces of `text` between separators.
QList<int> integers(const QString& text, const Regex& separators) {
    QList<int> found;
    for (const QString& piece : separators.split(text)) {
        bool ok = false;
        const int value = piece.toInt(&ok);
        if (!piece.isEmpty() && ok)
            found.append(value);
    }
    return found;
}

const Regex& nonDigits() {
    static const Regex pattern(u"[^0-9]+"_s);
    return pattern;
}

QString collapsed(const QString& text) {
    static const Regex spaces(u"\\s+"_s);
    return spaces.replaceAll(text, u" "_s);
}

// Where the last clause of a text begins: after its last punctuation or conjunction, or after
// what is told to someone ("Call Bob and tell him the report is done", "Tell Bob the report is done").
qsizetype lastClauseStart(const QString& text) {
    static const Regex clauseBreak(
        u"(?i)[,;:.!?]\\s+|\\s(?:dass|that|att|weil|because|eftersom|denn)\\s+|"
        "(?:^|\\s(?:and|und|och)\\s++)(?:tell|sag|sage|säg)\\s++(?:till\\s++)?"
        "(?:him|her|them|ihm|ihr|ihnen|honom|henne|dem|(?-i:\\p{Lu}[\\p{L}\\-]*+))\\s+"_s);
    const std::vector<RegexMatch> breaks = clauseBreak.allMatches(text);
    return breaks.empty() ? 0 : breaks.back().start + breaks.back().length;
}

// A date as the message writes it: the year if one is written, month and day (0 when they
// cannot be read), and where the date stands in the message.
struct DateParts {
    std::optional<int> year;
    int month = 0;
    int day = 0;
    RegexMatch written;
    bool mayBeClock = false;  // "10.30." is as often a time
    // Read only where no day word names the day: "1/2 Liter" and "Christmas" in "Remind me
    // tomorrow, 1/2 litre for the Christmas cake" are no day.
    bool loose = false;
    bool anyMonth = false;  // "am 1.": the next such day of a month
};

// An ASCII number, 0 for anything else.
int number(const QString& digits) {
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

// A four-digit year first is year, month, day: "2027-03-04", "2028/03/04", "2028.03.04".
std::optional<DateParts> isoDate(const QString& t) {
    static const Regex iso(u"\\b(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})\\b"_s);
    const std::optional<RegexMatch> match = find(iso, t);
    if (!match)
        return std::nullopt;
    const QList<int> numbers = integers(match->text(), nonDigits());
    if (numbers.size() < 3)
        return DateParts{.written = *match};
    return DateParts{numbers[0], numbers[1], numbers[2], *match};
}

// "24.12.", "24.12.2026", "24.12.26", and with spaces as some write it: "am 3. 3. 2027".
std::optional<DateParts> numericDate(const QString& t) {
    static const Regex numeric(
        u"\\b(\\d{1,2})\\.(\\s?)(\\d{1,2})\\.(?:(\\d{2,4})|\\s(\\d{4}))?(?!\\d)"_s);
    const std::optional<RegexMatch> match = find(numeric, t);
    if (!match)
        return std::nullopt;
    DateParts parts{std::nullopt, number(match->group(3)), number(match->group(1)), *match};
    const QString year = match->group(4) + match->group(5);
    if (!year.isEmpty())
        parts.year = year.size() <= 2 ? number(year) + 2000 : number(year);
    // Minutes have two digits: "10.30." may be a time, "0.5." is no time.
    parts.mayBeClock = !parts.year && match->group(2).isEmpty() && match->group(3).size() == 2 && parts.day < 24 &&
                       parts.month < 60;
    return parts;
}

// Slashes as each language writes them: month/day in English ("1/5", "3/3/2027"), day/month
// in Swedish and German ("19/9", "3/3 2027"); a number above 12 is the day on either side.
// A two-digit year is found, but not read.
std::optional<DateParts> slashDate(const QString& t) {
    static const Regex slashed(u"\\b(\\d{1,2})/(\\d{1,2})(?:/(\\d{2,4})\\b|\\s+(\\d{4})\\b|(?![/\\d]))"_s);
    const std::optional<RegexMatch> match = find(slashed, t);
    if (!match)
        return std::nullopt;
    const QString year = match->group(3) + match->group(4);
    if (!year.isEmpty() && year.size() != 4)
        return DateParts{.written = *match};
    const bool monthFirst = Lang::detect(t, Lang::ui()) == Lang::en;
    DateParts parts{std::nullopt, number(match->group(monthFirst ? 1 : 2)), number(match->group(monthFirst ? 2 : 1)),
                    *match};
    if (parts.month > 12 && parts.day <= 12)
        std::swap(parts.month, parts.day);
    if (!year.isEmpty())
        parts.year = number(year);
    parts.loose = !parts.year;
    return parts;
}

// The month a lower-case name stands for, 0 for none.
int monthNumber(const QString& name) {
    for (const Row& row : monthNames)
        if (row.names.contains(name))
            return row.number;
    return 0;
}

// A month name with its day before ("3. März") or after ("March 3rd"): one pattern for all
// names, since compiling one per name cost more than the rest of a short answer.
const Regex& monthDatePattern() {
    static const Regex pattern = [] {
        QStringList names;
        for (const Row& row : monthNames)
            names += row.names;
        const QString anyName = names.join(u'|');
        return Regex(u"\\b(\\d{1,2})(?:\\.|st|nd|rd|th|te[nr]?|:[ae])?\\s+(?:of\\s+)?(?<dayFirst>"_s + anyName +
                     u")\\b\\.?(,?\\s+(\\d{4})\\b)?"_s + u"|\\b(?<monthFirst>"_s + anyName +
                     u")\\b\\.?\\s+(?:the\\s+)?(\\d{1,2})(st|nd|rd|th)?\\b(,?\\s+(\\d{4})\\b)?"_s);
    }();
    return pattern;
}

// A range of days whose month follows the last: "vom 3. bis 5. März", "3.-5. März", "between
// the 3rd and 5th of March". Groups: first day, last day, month, year.
const Regex& dayRange() {
    static const Regex range = [] {
        QStringList names;
        for (const Row& row : monthNames)
            names += row.names;
        const QString day = u"(\\d{1,2})(?:\\.|st|nd|rd|th|te[nr]?|:[ae])?"_s;
        return Regex(u"\\b"_s + day + u"\\s*(?:bis|und|to|and|till|och|-|–)\\s*(?:(?:dem|zum|the|den)\\s+)?"_s + day +
                     u"\\s+(?:of\\s+)?("_s + names.join(u'|') + u")\\b\\.?(?:,?\\s+(\\d{4})\\b)?"_s);
    }();
    return range;
}

// The first day of a range of days.
std::optional<DateParts> rangeStartDate(const QString& t) {
    const std::optional<RegexMatch> match = find(dayRange(), t);
    if (!match)
        return std::nullopt;
    const QString year = match->group(4);
    return DateParts{year.isEmpty() ? std::nullopt : std::optional(number(year)), monthNumber(match->group(3)),
                     number(match->group(1)), *match};
}

std::optional<DateParts> namedMonthDate(const QString& t) {
    const std::optional<RegexMatch> match = find(monthDatePattern(), t);
    if (!match)
        return std::nullopt;
    const QString name = match->group(u"dayFirst"_s) + match->group(u"monthFirst"_s);
    const QList<int> numbers = integers(match->text(), nonDigits());
    if (numbers.isEmpty())
        return DateParts{.written = *match};
    const std::optional<int> year = numbers.size() > 1 ? std::optional(numbers[1]) : std::nullopt;
    return DateParts{year, monthNumber(name), numbers[0], *match};
}

// A day of the month alone: "am 1.", "on the 1st", "den 1:a".
// A day of the month without its month: "am 15.", "on the 15th", "den 15:e". Groups: the day, in one of four.
const Regex& dayOfMonthAlone() {
    static const Regex alone(u"\\b(?:am|den|zum|dem)\\s+(\\d{1,2})\\.(?![\\d.])|\\b(?:the|on)\\s+(\\d{1,2})(?:st|nd|rd|th)\\b|"
                             "\\b(\\d{1,2}):[ae]\\b|"
                             // "Vad händer den 1?", "möte den 3 kl 10": not "den 2 Kindern".
                             "\\bden\\s+(\\d{1,2})(?=\\s*(?:[,!?]|$)|\\s+(?:kl|klockan|um|at)\\b)"_s);
    return alone;
}

std::optional<DateParts> dayOfMonthDate(const QString& t) {
    const std::optional<RegexMatch> match = find(dayOfMonthAlone(), t);
    if (!match)
        return std::nullopt;
    DateParts parts{.day = number(match->group(1) + match->group(2) + match->group(3) + match->group(4)),
                    .written = *match};
    parts.loose = parts.anyMonth = true;
    return parts;
}

// The holidays on a fixed day, with the year written after them if any. An English name
// counts after a preposition only: "Christmas presents" names no day.
const std::array<Regex, 2>& holidayNames() {
    static const QString year = u"(?:,?\\s+(?<year>\\d{4})\\b)?"_s;
    static const std::array<Regex, 2> names{
        Regex(u"(?i)(?<![\\p{L}-])(?:(?<eve>heiligabend|julafton)|(?<christmas>weihnachten|juldagen)|"
              "(?<newYearsEve>silvester|nyårsafton)|(?<newYear>neujahr|neujahrstag|nyårsdagen))(?![\\p{L}-])"_s + year),
        Regex(u"(?i)\\b(?:on|at|for|over|until|till|before|after|by)\\s+(?:the\\s+)?(?:(?<eve>christmas eve)|"
              "(?<newYearsEve>new year['’]?s eve)|(?<newYear>new year['’]?s day)|(?<christmas>christmas)(?:\\s+day)?)"
              "(?![\\p{L}-])"_s + year),
    };
    return names;
}

std::optional<DateParts> holidayDate(const QString& t) {
    struct Holiday {
        QString group;
        int month;
        int day;
    };
    static const std::array<Holiday, 4> holidays{{
        {u"eve"_s, 12, 24}, {u"christmas"_s, 12, 25}, {u"newYearsEve"_s, 12, 31}, {u"newYear"_s, 1, 1}}};
    for (const Regex& pattern : holidayNames()) {
        const std::optional<RegexMatch> match = find(pattern, t);
        if (!match)
            continue;
        for (const Holiday& holiday : holidays) {
            if (match->group(holiday.group).isEmpty())
                continue;
            const QString written = match->group(u"year"_s);
            DateParts parts{written.isEmpty() ? std::nullopt : std::optional(number(written)), holiday.month,
                            holiday.day, *match};
            parts.loose = true;
            return parts;
        }
    }
    return std::nullopt;
}

// Day words no form above reads. A phrase holding one is said back whole, never read in part:
// "dritten März" is no 3 March's neighbour and "KW 3" no list from today.
const Regex& unreadPhrase() {
    static const Regex pattern = [] {
        QStringList weekdayNames;
        for (const Row& row : weekdays)
            weekdayNames += row.names;
        const QString weekday = weekdayNames.join(u'|');
        const QString month =
            u"(?:januar|februar|märz|maerz|april|mai|juni|juli|august|september|oktober|november|dezember|january|"
            "february|march|june|july|october|december|januari|februari|mars|maj|augusti)"_s;
        const QString ordinal =
            u"(?:(?:erst|zweit|dritt|viert|fünft|sechst|siebt|siebent|acht|neunt|zehnt|elft|zwölft|dreizehnt|"
            "vierzehnt|fünfzehnt|sechzehnt|siebzehnt|achtzehnt|neunzehnt|"
            "(?:(?:ein|zwei|drei|vier|fünf|sechs|sieben|acht|neun)und)?zwanzigst|(?:einund)?dreißigst)e[nrs]?|"
            "(?:(?:twenty|thirty)[- ]?)?(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth)|tenth|"
            "eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|"
            "twentieth|thirtieth|(?:tjugo|trettio)?(?:första|andra|tredje|fjärde|femte|sjätte|sjunde|åttonde|"
            "nionde)|tionde|elfte|tolfte|trettonde|fjortonde|femtonde|sextonde|sjuttonde|artonde|nittonde|"
            "tjugonde|trettionde)"_s;
        const QString phrases =
            ordinal + u"\\s+(?:of\\s+)?"_s + month + u"|"_s +
            // "am dritten", "on the third": a day of the month in words
            u"(?:am|den)\\s+"_s + ordinal + u"(?=\\s*(?:[,.!?]|$|um\\b|kl\\b|an\\b))|on\\s+the\\s+"_s + ordinal +
            u"(?=\\s*(?:[,.!?]|$|at\\b))|"_s + ordinal + u"\\s+of\\s+may|"_s + month +
            u"\\s+(?:the\\s+)?"_s + ordinal + u"|"_s +
            u"(?:mitte|anfang|ende|mid|early|late|end\\s+of|beginning\\s+of|middle\\s+of|"
            "i\\s+(?:mitten|början|slutet)\\s+av)[\\s-]*(?:"_s + month + u"|may)|"_s +
            u"(?:ende|anfang|mitte)\\s+(?:des|dieses|nächsten)\\s+monats|monatsende|monatsanfang|monatsmitte|"
            "monatsersten|monatsletzten|(?:the\\s+)?(?:end|beginning|middle|start)\\s+of\\s+(?:the|this|next)\\s+"
            "month|i\\s+(?:slutet|början|mitten)\\s+av\\s+(?:månaden|nästa\\s+månad)|månadsskiftet|"
            "(?:ende|anfang|mitte)\\s+(?:der|dieser|nächster)\\s+woche|(?:the\\s+)?(?:end|beginning|middle|start)\\s+of\\s+"
            "(?:the|this|next)\\s+week|i\\s+(?:slutet|början|mitten)\\s+av\\s+(?:veckan|nästa\\s+vecka)|"
            // "der Bericht für KW 3" names a topic
            "(?<!\\bfür |\\bfor |\\bof |\\bfrån |\\bzur |\\bvon )(?:(?:kw|kalenderwoche|week|vecka|v\\.)\\s*\\d{1,2}|"
            "\\d{1,2}\\.\\s*(?:kw|kalenderwoche))|"
            // "übernächsten Freitag", "Wednesday after next"
            "übernächste[nrs]?\\s+(?:woche|"_s + weekday + u")|(?:"_s + weekday + u")\\s+after\\s+next"_s;
        return Regex(u"(?<![\\p{L}\\d-])(?:"_s + phrases + u")(?![\\p{L}\\d-])"_s);
    }();
    return pattern;
}

// Days no form reads, said back where no other day word names the day: holidays other than
// the fixed ones read above ("Ostern", "Easter Sunday", "midsommarafton"), the weekend, months
// ahead, and the eight digits of "20270303" (else a number: "Rechnung 20261215"). An English
// name counts after a preposition only, or before its weekday: "Easter eggs" names no day.
const Regex& looseUnreadPhrase() {
    static const Regex pattern(
        u"(?<![\\p{L}\\d-])(?:(?:19|20)\\d\\d(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\\d|3[01])(?!\\d)|"
        "wochenende|weekend|helgen|(?:in|om)\\s+(?:\\d+|eine?[mnr]?|one|a|an|en|ett|zwei|two|två|drei|three|tre)\\s+"
        "(?:monat(?:en?)?|months?|månad(?:er)?|jahr(?:en?)?|years?|år)|(?:nächsten|kommenden|diesen)\\s+monat|"
        "(?:next|this)\\s+month|(?:nästa|denna)\\s+månad|"
        "ostern|oster(?:sonntag|montag|samstag)|karfreitag|gründonnerstag|karsamstag|pfingsten|"
        "pfingst(?:sonntag|montag)|(?:christi\\s+)?himmelfahrt|fronleichnam|rosenmontag|aschermittwoch|muttertag|"
        "vatertag|valentinstag|reformationstag|allerheiligen|tag\\s+der\\s+(?:arbeit|deutschen\\s+einheit)|"
        "(?:erste[nr]?|zweite[nr]?|1\\.|2\\.)\\s*weihnachtsfeiertag|stephanstag|"
        "annandag\\s+jul|trettondag(?:en|\\s+jul)|trettondedag\\s+jul|valborg(?:smässoafton)?|nationaldagen|"
        "påsk(?:en|dagen|afton)?|annandag\\s+(?:påsk|pingst)|långfredag(?:en)?|skärtorsdag(?:en)?|"
        "pingst(?:en|dagen|afton)?|midsommar(?:en|afton|dagen)?|kristi\\s+himmelsfärds?(?:dag)?|mors\\s+dag|"
        "fars\\s+dag|easter\\s+(?:sunday|monday|saturday)|good\\s+friday|holy\\s+saturday|maundy\\s+thursday|"
        "palm\\s+sunday|ash\\s+wednesday|black\\s+friday|whit\\s+(?:sunday|monday)|"
        "(?<=on |at |for |over |until |till |before |after |by )(?:easter|halloween|boxing\\s+day|"
        "valentine['’]?s\\s+day|independence\\s+day|pentecost|whitsun(?:day)?|"
        "thanksgiving|midsummer(?:['’]?s)?(?:\\s+(?:eve|day))?|mother['’]?s\\s+day|father['’]?s\\s+day|"
        "ascension\\s+day))(?![\\p{L}\\d-])"_s);
    return pattern;
}

QString blanked(const QString& text, const Regex& pattern) {
    QString t = text;
    for (const RegexMatch& match : pattern.allMatches(text))
        t.replace(match.start, match.length, QString(match.length, u' '));
    return t;
}

// The first form of a date the lower-cased message writes, read or not: a full date before
// the loose forms.
std::optional<DateParts> writtenDate(const QString& t) {
    std::optional<DateParts> loose;
    for (const auto form : {isoDate, numericDate, slashDate, rangeStartDate, namedMonthDate, dayOfMonthDate, holidayDate}) {
        std::optional<DateParts> parts = form(t);
        if (parts && !parts->loose)
            return parts;
        if (parts && !loose)
            loose = parts;
    }
    return loose;
}

// The day the parts name, and whether it has passed. Without a year, the next such day from
// today on (29 February waits for a leap year); without a month, the next month that has that
// day from today on. Nothing for a day that does not exist (31 April, 29 February 2027).
std::optional<ExplicitDate> dateOf(const DateParts& parts, const QDateTime& today) {
    const QTimeZone zone = today.timeZone();
    if (parts.day < 1 || parts.day > 31)
        return std::nullopt;
    if (parts.anyMonth) {
        const QDate thisMonth(today.date().year(), today.date().month(), 1);
        for (int ahead = 0; ahead < 12; ++ahead) {
            const QDate month = thisMonth.addMonths(ahead);
            const std::optional<QDateTime> date = CalendarMath::dayOf(month.year(), month.month(), parts.day, zone);
            if (date && *date >= today)
                return ExplicitDate{*date, false};
        }
        return std::nullopt;
    }
    if (parts.month < 1 || parts.month > 12)
        return std::nullopt;
    if (parts.year) {
        const std::optional<QDateTime> date = CalendarMath::dayOf(*parts.year, parts.month, parts.day, zone);
        return date ? std::optional(ExplicitDate{*date, *date < today}) : std::nullopt;
    }
    // 29 February comes back within eight years, also across 2100.
    const int thisYear = CalendarMath::year(today);
    for (int year = thisYear; year <= thisYear + 8; ++year) {
        const std::optional<QDateTime> date = CalendarMath::dayOf(year, parts.month, parts.day, zone);
        if (date && *date >= today)
            return ExplicitDate{*date, false};
    }
    return std::nullopt;
}


// Tomorrow and today as people type them quickly: "morgn", "tmrw", "tomorow", "imorn".
const QString typedTomorrow =
    u"morgn|tmrw?|tmrow|tomorow|tommorow|tommorrow|tomorro|2morrow|2moro|i\\s?morn|i\\s?morrn|i\\s?morron|imorgn"_s;
const QString typedToday = u"heut|2day"_s;
const QString typedDayWords = typedTomorrow + u"|"_s + typedToday;

const QString dayWords =
    u"(?i)\\b(heute|morgen|übermorgen|today|tomorrow|(?:the\\s+)?day\\s+after\\s+tomorrow|i morgon|i dag|i övermorgon|"
    "övermorgon|idag|imorgon|morgon|"_s + typedDayWords + u"|montag|dienstag|mittwoch|donnerstag|"
    "freitag|samstag|sonntag|monday|tuesday|wednesday|thursday|friday|saturday|sunday|måndag|tisdag|onsdag|"
    "torsdag|fredag|lördag|söndag)\\b"_s;

const QString clockWords = u"\\b\\d{1,2}([:.]\\d{2})?\\s*(uhr|am|pm)?\\b"_s;

// A count in digits or words: "3", "drei", "three", "tre", "zwanzig", "tjugo".
const QString countWords =
    u"(\\d+|eine?[mnrs]?|one|a|an|en|ett|zwei|two|två|drei|three|tre|vier|four|fyra|fünf|five|fem|sechs|six|sex|"
    "sieben|seven|sju|acht|eight|åtta|neun|nine|nio|zehn|ten|tio|elf|eleven|elva|zwölf|twelve|tolv|fünfzehn|fifteen|"
    "femton|zwanzig|twenty|tjugo|fünfundzwanzig|twenty-five|tjugofem|dreißig|dreissig|thirty|trettio|vierzig|forty|"
    "fyrtio|fünfundvierzig|forty-five|fyrtiofem|fünfzig|fifty|femtio|sechzig|sixty|sextio|neunzig|ninety|nittio)"_s;

// What `countWords` found; 0 for digits that cannot be read.
int countOf(const QString& count) {
    static const QHash<QString, int> words{
        {u"ein"_s, 1},    {u"eine"_s, 1},  {u"einem"_s, 1}, {u"einen"_s, 1}, {u"einer"_s, 1}, {u"eines"_s, 1},
        {u"one"_s, 1},    {u"a"_s, 1},     {u"an"_s, 1},    {u"en"_s, 1},    {u"ett"_s, 1},   {u"zwei"_s, 2},
        {u"two"_s, 2},    {u"två"_s, 2},   {u"drei"_s, 3},  {u"three"_s, 3}, {u"tre"_s, 3},   {u"vier"_s, 4},
        {u"four"_s, 4},   {u"fyra"_s, 4},  {u"fünf"_s, 5},  {u"five"_s, 5},  {u"fem"_s, 5},   {u"sechs"_s, 6},
        {u"six"_s, 6},    {u"sex"_s, 6},   {u"sieben"_s, 7}, {u"seven"_s, 7}, {u"sju"_s, 7},  {u"acht"_s, 8},
        {u"eight"_s, 8},  {u"åtta"_s, 8},  {u"neun"_s, 9},  {u"nine"_s, 9},  {u"nio"_s, 9},   {u"zehn"_s, 10},
        {u"ten"_s, 10},   {u"tio"_s, 10},  {u"elf"_s, 11},  {u"eleven"_s, 11}, {u"elva"_s, 11}, {u"zwölf"_s, 12},
        {u"twelve"_s, 12}, {u"tolv"_s, 12}, {u"fünfzehn"_s, 15}, {u"fifteen"_s, 15}, {u"femton"_s, 15},
        {u"zwanzig"_s, 20}, {u"twenty"_s, 20}, {u"tjugo"_s, 20}, {u"fünfundzwanzig"_s, 25}, {u"twenty-five"_s, 25},
        {u"tjugofem"_s, 25}, {u"dreißig"_s, 30}, {u"dreissig"_s, 30}, {u"thirty"_s, 30}, {u"trettio"_s, 30},
        {u"vierzig"_s, 40}, {u"forty"_s, 40}, {u"fyrtio"_s, 40}, {u"fünfundvierzig"_s, 45}, {u"forty-five"_s, 45},
        {u"fyrtiofem"_s, 45}, {u"fünfzig"_s, 50}, {u"fifty"_s, 50}, {u"femtio"_s, 50}, {u"sechzig"_s, 60},
        {u"sixty"_s, 60}, {u"sextio"_s, 60}, {u"neunzig"_s, 90}, {u"ninety"_s, 90}, {u"nittio"_s, 90}};
    return words.value(count, number(count));
}

// "vor 2 Tagen", "two days ago", "för två dagar sedan". Groups: the count in each language.
const Regex& daysAgo() {
    static const Regex pattern(u"\\bvor "_s + countWords + u" tag(?:en?)?\\b|\\b"_s + countWords +
                               u" days? ago\\b|\\bför "_s + countWords + u" dagar? sedan\\b"_s);
    return pattern;
}

// "in zwei Wochen", "two weeks from now", "om två veckor". Groups: the count, before or after "in".
const Regex& inWeeks() {
    static const Regex pattern(u"\\b(?:in|om) "_s + countWords + u" (?:wochen?|weeks?|veckor|vecka)\\b|\\b"_s +
                               countWords + u" weeks? from\\b"_s);
    return pattern;
}

// Days from today the message names: "in drei Tagen", "vor 2 Tagen", "two days ago", "i går".
std::optional<int> daysFromToday(const QString& t) {
    static const Regex inDays(u"\\b(?:in|om) "_s + countWords + u" (?:tag(?:en?)?|days?|dagar|dag)\\b"_s);
    if (const std::optional<RegexMatch> match = find(inDays, t))
        return countOf(match->group(1));
    if (const std::optional<RegexMatch> match = find(daysAgo(), t))
        return -countOf(match->group(1) + match->group(2) + match->group(3));
    static const Regex beforeYesterday(u"\\bvorgestern\\b|\\bday before yesterday\\b|\\bi ?förrgår\\b"_s);
    if (find(beforeYesterday, t))
        return -2;
    static const Regex yesterday(u"\\bgestern\\b|\\byesterday\\b|\\bi ?går\\b"_s);
    if (find(yesterday, t))
        return -1;
    return std::nullopt;
}

// "in einer Woche", "in 3 days", "om två veckor", "next week": day words that are no title.
const QString daysAheadWords = u"(?i)\\b(?:(?:in|om)\\s+"_s + countWords +
                               u"\\s+(?:wochen?|weeks?|veckor|vecka|tag(?:en?)?|days?|dagar|dag)|(?:nächste[nr]?|"
                               "kommende[nr]?)\\s+woche|next\\s+week|nästa\\s+vecka)\\b"_s;

// "in 20 Minuten", "in two hours", "in einer halben Stunde", "om en kvart", "in 1,5 Stunden", "in
// zweieinhalb Stunden", "in 2h", "in einer Stunde und 30 Minuten": a moment counted from now.
// Groups: a fixed span; a count, its half, minutes, hours, the minutes after the hours.
const QString minutesAheadWords =
    u"(?i)(?<![\\p{L}\\d-])(?:in|om)\\s+(?:(einer\\s+(?:halben\\s+stunde|viertelstunde|dreiviertelstunde)|"
    "(?:an\\s+|one\\s+)?hour\\s+and\\s+a\\s+half|(?:anderthalb|eineinhalb)\\s+stunden|half\\s+an\\s+hour|"
    "a\\s+half\\s+hour|a\\s+quarter\\s+of\\s+an\\s+hour|a\\s+quarter\\s+hour|three\\s+quarters\\s+of\\s+an\\s+hour|"
    "en\\s+och\\s+en\\s+halv\\s+timme|en\\s+halvtimme|en\\s+halv\\s+timme|en\\s+kvart|tre\\s+kvart)|"
    "(\\d+[.,]\\d+|"_s + countWords.mid(1) + u"(einhalb|\\s+and\\s+a\\s+half|\\s+och\\s+en\\s+halv)?\\s*"
    "(?:(minuten|minute|minutes|mins?|minuter|minut)|(stunden|stunde|std\\.?|hours?|hrs?|h|timmar|timme|tim)"
    "(?:\\s*,?\\s*(?:und|and|och)?\\s*"_s + countWords + u"\\s*(?:minuten|minutes|mins?|minuter|min))?))"
    "(?![\\p{L}\\d-])"_s;

// "in ein paar Minuten", "in a few hours", "om några minuter": a span from now without its length.
const QString vagueAheadWords =
    u"(?i)(?<![\\p{L}\\d-])(?:in|om)\\s+(?:ein\\s+paar|einigen|wenigen|a\\s+few|a\\s+couple\\s+of|a\\s+bit|some|several|"
    "några|ett\\s+par)\\s+(?:minuten|minutes|minuter|stunden|hours|timmar)(?![\\p{L}\\d-])"_s;

const Regex& nextWeek() {
    static const Regex pattern(u"\\b(?:nächste[nr]?|kommende[nr]?)\\s+woche\\b|\\bnext\\s+week\\b|\\bnästa\\s+vecka\\b"_s);
    return pattern;
}

// A weekday shortened with a full stop as its language writes it ("am Mo. um 9", "Sa. um 10",
// "on Tue. at 9", "på mån. kl 9"), where a word leading to a day stands before it or a clock
// follows it: "Fr. Müller" is a woman and "So. Was nun?" a word. Lower case counts where the
// whole message is typed so.
struct ShortWeekday {
    Lang language;
    QString written;
    QString name;
};

const std::array<ShortWeekday, 24>& shortWeekdayNames() {
    static const std::array<ShortWeekday, 24> names{{
        {Lang::de, u"Mo"_s, u"Montag"_s},       {Lang::de, u"Di"_s, u"Dienstag"_s},   {Lang::de, u"Mi"_s, u"Mittwoch"_s},
        {Lang::de, u"Do"_s, u"Donnerstag"_s},   {Lang::de, u"Fr"_s, u"Freitag"_s},    {Lang::de, u"Sa"_s, u"Samstag"_s},
        {Lang::de, u"So"_s, u"Sonntag"_s},      {Lang::en, u"Mon"_s, u"Monday"_s},    {Lang::en, u"Tue"_s, u"Tuesday"_s},
        {Lang::en, u"Tues"_s, u"Tuesday"_s},    {Lang::en, u"Wed"_s, u"Wednesday"_s}, {Lang::en, u"Thu"_s, u"Thursday"_s},
        {Lang::en, u"Thur"_s, u"Thursday"_s},   {Lang::en, u"Thurs"_s, u"Thursday"_s}, {Lang::en, u"Fri"_s, u"Friday"_s},
        {Lang::en, u"Sat"_s, u"Saturday"_s},    {Lang::en, u"Sun"_s, u"Sunday"_s},    {Lang::sv, u"mån"_s, u"måndag"_s},
        {Lang::sv, u"tis"_s, u"tisdag"_s},      {Lang::sv, u"ons"_s, u"onsdag"_s},    {Lang::sv, u"tors"_s, u"torsdag"_s},
        {Lang::sv, u"fre"_s, u"fredag"_s},      {Lang::sv, u"lör"_s, u"lördag"_s},    {Lang::sv, u"sön"_s, u"söndag"_s},
    }};
    return names;
}

// The short weekday `word` is, as written or, with `anyCase`, in any case; of `language` where given.
const ShortWeekday* shortWeekdayWritten(const QString& word, std::optional<Lang> language, bool anyCase) {
    for (const ShortWeekday& each : shortWeekdayNames())
        if ((!language || each.language == *language) &&
            (word == each.written || (anyCase && TextFold::lower(word) == TextFold::lower(each.written))))
            return &each;
    return nullptr;
}

QString withShortWeekdaysWritten(const QString& text) {
    static const Regex shortened(
        u"(?<![\\p{L}\\d.])(?<lead>(?i:am|ab|bis|jeden|nächsten|kommenden|diesen|on|by|until|till|next|this|every|"
        "på|nästa|varje|senast|från)\\s+)?(?<word>\\p{L}{2,5})\\."_s);
    static const Regex clockAfter(u"^,?\\s*(?:(?i:um|gegen|ab|at|around|kl\\.?|klockan)\\s|\\d)"_s);
    const std::vector<RegexMatch> matches = shortened.allMatches(text);
    // The message's language is told only where a short weekday may stand.
    const bool anyWeekday = std::any_of(matches.begin(), matches.end(), [](const RegexMatch& match) {
        return shortWeekdayWritten(match.group(u"word"_s), std::nullopt, true) != nullptr;
    });
    if (!anyWeekday)
        return text;
    const std::optional<Lang> language = Lang::recognized(text);
    const bool typedLower = text == TextFold::lower(text);
    QString read = text;
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        const qsizetype end = match->start + match->length;
        if (match->group(u"lead"_s).isEmpty() && !find(clockAfter, text.mid(end)))
            continue;
        const QString word = match->group(u"word"_s);
        if (const ShortWeekday* weekday = shortWeekdayWritten(word, language, typedLower))
            read.replace(end - word.size() - 1, word.size() + 1, weekday->name);
    }
    return read;
}

// Where the word ending at `end` begins, with the spaces after it left out; `end` itself for none.
qsizetype wordStartBefore(const QString& text, qsizetype& end) {
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && text.at(start - 1).isLetter())
        --start;
    return start;
}

// "… to call the plumber and uh yeah that's it", "…, das war's": words that close the message
// after a separator or a hesitation say it is over and are no part of what is asked. Read from
// the end word by word, as a run of blanks before them would make a pattern slow.
QString withoutClosingWords(const QString& text) {
    static const Regex closing(
        u"(?i)(?<![\\p{L}])(?:that['’]s\\s++(?:it|all)|das\\s++(?:war['’]?s|wär['’]?s|ist\\s++alles)|"
        "det\\s++(?:var|är)\\s++allt)\\s*+[.!]?\\s*+$"_s);
    static const QSet<QString> hesitations{u"uh"_s, u"uhm"_s, u"um"_s, u"umm"_s, u"erm"_s, u"äh"_s, u"ähm"_s,
                                           u"öh"_s, u"eh"_s,  u"hm"_s, u"yeah"_s, u"ja"_s, u"jo"_s,  u"ok"_s, u"okay"_s};
    static const QSet<QString> joining{u"and"_s, u"und"_s, u"och"_s};
    const std::optional<RegexMatch> match = find(closing, text);
    if (!match)
        return text;
    qsizetype end = match->start;
    bool hesitated = false;
    for (qsizetype start = wordStartBefore(text, end);
         start > 0 && start < end && text.at(start - 1).isSpace() && hesitations.contains(TextFold::lower(text.mid(start, end - start)));
         start = wordStartBefore(text, end)) {
        hesitated = true;
        end = start;
    }
    const qsizetype start = wordStartBefore(text, end);
    if (end > 0 && start == end && u",;–"_s.contains(text.at(end - 1)))
        return text.left(end - 1);
    if (start > 0 && start < end && text.at(start - 1).isSpace() && joining.contains(TextFold::lower(text.mid(start, end - start))))
        return text.left(start);
    return hesitated ? text.left(end) : text;
}

// The message as its days and titles are read: weekdays written short and closing words read.
QString readAsAsked(const QString& written) {
    return withoutClosingWords(withShortWeekdaysWritten(written));
}

// A weekday the message names as a word of its own: "Freitag", "Freitagabend", "fredags", not
// "Mittwochsrunde", "måndagsmöte" or "Karfreitag".
struct NamedWeekday {
    int number = 0;
    QString before;  // the text before the name
    QString written;
};

// Days from today to the weekday named: the coming one ("nächsten Mittwoch" on a Wednesday a
// week on), the one of next week ("Freitag nächste Woche"), or the last one ("letzten Freitag",
// "last Friday", "i fredags"). Weeks ahead ("Freitag in einer Woche") the caller adds.
int daysToWeekday(const QString& t, int today, const NamedWeekday& weekday) {
    static const Regex next(u"\\b(?:nächste[nrs]?|kommende[nrs]?|next|nästa)\\s+$"_s);
    static const Regex last(u"\\b(?:letzte[nrs]?|vergangene[nrs]?|last|past|förra)\\s+$"_s);
    static const Regex swedishLast(u"\\bi\\s+$"_s);
    const int named = weekday.number;
    const bool swedishPast = find(swedishLast, weekday.before) && weekday.written.endsWith(u's');
    if (find(last, weekday.before) || swedishPast)
        return -((today - named + 6) % 7 + 1);
    // Sunday is 1 in both, the week starts on Monday.
    const auto mondayFirst = [](int weekday) { return (weekday + 5) % 7; };
    if (find(nextWeek(), t))
        return 7 - mondayFirst(today) + mondayFirst(named);
    // "nächsten Mittwoch" said on a Wednesday is a week on.
    const int ahead = (named - today + 7) % 7;
    return ahead == 0 && find(next, weekday.before) ? 7 : ahead;
}

// Words that only lead to a day and are no title: "nächsten" before "Mittwoch", "vom 3. bis"
// before "5. März", "from" before "March 3".
const QString dayLeadWords =
    u"(?i)\\b(?:nächste[nrs]?|übernächste[nrs]?|kommende[nrs]?|letzte[nrs]?|vergangene[nrs]?|next|last|past|"
    "nästa|förra|jede[nrs]?|every|each|varje)\\s+(?=(?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag|monday|tuesday|wednesday|"
    "thursday|friday|saturday|sunday|måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag))|"
    "(?<![\\d/.-])\\b(?:(?:vom|von|from|between|zwischen(?:\\s+dem)?|mellan|från)\\s+)?\\d{1,2}(?:\\.|st|nd|rd|th|te[nr]?|:[ae])?"
    "\\s*(?:bis|und|to|and|till|och|-|–)\\s*(?:(?:dem|zum|the|den)\\s+)?(?=\\d{1,2}(?:\\.|st|nd|rd|th|te[nr]?|:[ae])?"
    "\\s+(?:of\\s+)?\\p{L})|\\b(?:from|vom|från)\\s+(?=(?:the\\s+)?\\d{1,2}(?:st|nd|rd|th|\\.)?\\s+\\p{L}|"
    "(?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)\\p{L}*\\s+\\d)"_s;

int weekdayNumber(const QString& name) {
    for (const Row& row : weekdays)
        if (row.names.contains(name))
            return row.number;
    return 0;
}

// How plainly a weekday is the request's day: with a clock after it ("am Freitag um 9", "on
// Friday at 9", "fredag kl 10") before one after a word leading to a day ("am", "on", "på",
// "next"), before a bare one ("the Sunday roast").
int weekdayWeight(const QString& t, const RegexMatch& match) {
    static const Regex clockAfter(u"^\\s*,?\\s*(?:um|at|kl\\.?|klockan|gegen|around|by|\\d)"_s);
    static const Regex leadBefore(
        u"(?:^|[\\s,])(?:am|on|på|nächste[nrs]?|kommende[nrs]?|diese[nrs]?|this|next|nästa|kommande|bis|until|by|"
        "till|ab|für|for|jeden|every|varje|letzte[nrs]?|last|förra|i|den|zum)\\s+$"_s);
    if (find(clockAfter, t.mid(match.start + match.length)))
        return 2;
    return find(leadBefore, t.left(match.start)) ? 1 : 0;
}

// The weekday the message names: where several are, the one `weekdayWeight` holds plainest,
// then the first written.
std::optional<NamedWeekday> weekdayNamed(const QString& t) {
    static const Regex names(
        u"(?<![\\p{L}\\d-])(sonntag|sunday|söndag|montag|monday|måndag|dienstag|tuesday|tisdag|mittwoch|wednesday|"
        "onsdag|donnerstag|thursday|torsdag|freitag|friday|fredag|samstag|saturday|lördag)(?:s|ar)?"
        "(?:abend|morgen|nachmittag|vormittag|mittag|nacht|früh|kväll|eftermiddag|förmiddag|morgon|natt)?(?:s|en)?"
        "(?![\\p{L}\\d-])"_s);
    std::optional<NamedWeekday> best;
    int bestWeight = -1;
    for (const RegexMatch& match : names.allMatches(t)) {
        const int weight = weekdayWeight(t, match);
        const int number = weekdayNumber(match.group(1));
        // Alike weights keep the table's order.
        if (weight > bestWeight || (weight == bestWeight && number < best->number)) {
            bestWeight = weight;
            best = NamedWeekday{number, t.left(match.start), match.text()};
        }
    }
    return best;
}

// The guard before a phrase saying when: a day that tells which thing is meant is none.
const QString notAboutDay =
    u"(?<![\\p{L}\\d-])(?<!(?:vom|von|from|of|since|seit|från|sedan|letzten|letzte|last|past|förra|the|dem)\\s)"_s;

// The words of a deadline, which a due day says: "bis Freitag", "by Friday", "senast på fredag".
const QString deadlineWords = u"bis|spätestens|vor|by|before|until|till|senast|innan|före"_s;

// A weekday with the words that lead to it and the part of the day said with it: "am Freitag",
// "on Friday evening", "nästa fredag", "på fredag kväll", "Freitagabend".
QString weekdayPhrase() {
    QStringList weekdayNames;
    for (const Row& row : weekdays)
        weekdayNames += row.names;
    return u"(?:(?:"_s + deadlineWords +
           u"|am|on|på|jeden|every|varje|nächste[nrs]?|kommende[nrs]?|diese[nrs]?|next|this|coming|nästa|"
           "kommande)\\s+){0,2}(?:"_s +
           weekdayNames.join(u'|') +
           u")(?:s|ar)?(?:\\s*(?:abend|morgen|nachmittag|vormittag|mittag|nacht|früh))?(?:\\s+(?:morning|afternoon|evening|night)|"
           "\\s*(?:kväll|morgon|eftermiddag|förmiddag|natt)(?:en)?)?"_s;
}

const Regex& weekdayInTitle() {
    static const Regex pattern(u"(?i)"_s + notAboutDay + u"(?:"_s + weekdayPhrase() + u")(?![\\p{L}\\d-])"_s);
    return pattern;
}

// A date or a day word as a title holds it when it says when, with the words that lead to it
// ("am 5. Januar", "the day after tomorrow").
QString dayPhrase() {
    const QString date = u"(?:(?:"_s + deadlineWords + u"|am|on|på|den|zum)\\s+){0,2}(?:the\\s+)?(?:"_s +
                         u"\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}|"_s + monthDatePattern().pattern() +
                         u"|\\d{1,2}\\.\\s?\\d{1,2}\\.(?:\\s?\\d{4}|\\d{2,4})?|\\d{1,2}/\\d{1,2}(?:/\\d{2,4})?)"_s;
    const QString dayWord =
        u"(?:the\\s+)?day\\s+after\\s+tomorrow|übermorgen|i\\s+övermorgon|övermorgon|heute|"
        "(?<!guten |am |jeden |heute |diesen |den |einen |pro |vom |zum |jedem )morgen|today|"
        "tomorrow|i\\s+dag|idag|i\\s+morgon|imorgon|"_s + typedDayWords;
    return date + u"|"_s + dayWord;
}

// A clock: after its lead word, with its minutes or with its mark; not "2 Äpfel".
const QString clockPhrase =
    u"(?:(?:um|at|kl\\.?|klockan|gegen|around)\\s*(?:(?:ca\\.?|circa|zirka|etwa|ungefähr|about|approximately|approx\\.?|"
    "roughly|cirka|ungefär)\\s*)?\\d{1,2}(?:[:.h]\\d{2})?|\\d{1,2}[:.h]\\d{2}|\\d{1,2}(?=\\s*"
    "(?:uhr|[ap]\\.?m\\.?|o['’]clock)(?!\\p{L})))(?:\\s*(?:uhr|[ap]\\.m\\.|[ap]m|o['’]clock)(?!\\p{L}))?"_s;

// Phrases saying when as a title holds them, case-insensitive, for text as typed. A day that
// tells which thing is meant stays: "die Rechnung vom letzten Freitag", "the email from yesterday".
Regex whenPhrases(const QString& phrases) {
    return Regex(u"(?i)"_s + notAboutDay + u"(?:"_s + phrases + u")(?![\\p{L}\\d-])"_s);
}

// Weekdays, dates, day words and clocks ("um 14:30", "8 Uhr").
const Regex& whenInTitle() {
    static const Regex pattern = whenPhrases(weekdayPhrase() + u"|"_s + dayPhrase() + u"|"_s + clockPhrase);
    return pattern;
}

const Regex& dayInTitle() {
    static const Regex pattern = whenPhrases(weekdayPhrase() + u"|"_s + dayPhrase());
    return pattern;
}

const Regex& clockInTitle() {
    static const Regex pattern = whenPhrases(clockPhrase);
    return pattern;
}

// Which of a title's when-words stay: a reminder whose request names its own day keeps the days
// its title is about ("Remind me tomorrow to book the flight for March 3"), one that names its
// own hour the clocks ("Remind me at 7 about the train at 7:45").
struct KeptWhen {
    bool days = false;
    bool clocks = false;
};

// The text with every phrase saying when as spaces, each character kept in its place: clocks
// with minutes first ("5:30 pm" is no "30 pm") and weekdays with their part of the day, then the
// spoken times ("morgen früh", "5 nach 8") before their single words.
QString withoutWhen(const QString& text, KeptWhen kept = {}) {
    static const Regex minutes(
        u"(?i)(?<![\\p{L}\\d-])(?:(?:um|at|kl\\.?|klockan|gegen|around)\\s*\\d{1,2}[:.]\\d{2}|\\d{1,2}:\\d{2})"
        "(?:\\s*(?:uhr|[ap]\\.m\\.|[ap]m))?(?![\\p{L}\\d-])"_s);
    static const Regex daysAhead(daysAheadWords);
    static const Regex fromNow(minutesAheadWords + u"|"_s + vagueAheadWords);
    static const Regex deadline(u"(?i)"_s + notAboutDay + u"(?:"_s + deadlineWords + u")\\s+(?="_s + clockPhrase + u")"_s);
    if (!kept.days && !kept.clocks) {
        const QString clocksLeft = blanked(blanked(blanked(blanked(text, deadline), fromNow), minutes), weekdayInTitle());
        return blanked(blanked(blanked(clocksLeft, SpokenTime::titleWords()), whenInTitle()), daysAhead);
    }
    QString t = text;
    if (!kept.clocks)
        t = blanked(blanked(blanked(blanked(t, deadline), fromNow), minutes), clockInTitle());
    if (!kept.days)
        t = blanked(blanked(blanked(t, weekdayInTitle()), dayInTitle()), daysAhead);
    if (!kept.clocks)
        return blanked(t, SpokenTime::titleWords());
    // "tonight", "heute Abend" say a day with their part of it; "kl 7.45" only the hour
    static const Regex digit(u"\\d"_s);
    for (const RegexMatch& match : SpokenTime::titleWords().allMatches(text))
        if (!kept.days && !digit.matches(match.text()))
            t.replace(match.start, match.length, QString(match.length, u' '));
    return t;
}

// A stretch of a text, in UTF-16 code units.
struct Stretch {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The stretch of a match's last `tail` characters: a number found with the words before it.
Stretch tailOf(const RegexMatch& match, qsizetype tail) {
    return {match.start + match.length - tail, tail};
}

// Numbers that are no day and no time however they look: an amount ("pay Bob 12.50", "12,50
// €"), a verse after its book ("read John 3:16"), "24/7", a fraction before its measure ("1/2
// pound"), a number of a year ("Rechnung 2026/12").
QList<Stretch> numbersNamingNoWhen(const QString& text) {
    static const Regex amount(
        u"(?i)(?:[€$£]\\s?\\d+(?:[.,]\\d{1,2})?|\\d+(?:[.,]\\d{1,2})?\\s?(?:€|\\$|£|kr|sek|eur|euro|euros|usd|dollars?|"
        "kronor|chf|franken)(?![\\p{L}\\d]))"_s);
    static const Regex paid(
        u"(?i)(?<![\\p{L}])(?:pay|paid|owe|refund|zahl\\p{L}*|bezahl\\p{L}*|überweis\\p{L}*|schulde\\p{L}*|betala|"
        "swisha)(?:\\s+(?!(?:at|um|kl|klockan|gegen|around|by|bis|till|until|on|am|på)(?![\\p{L}]))[\\p{L}'’]+){0,3}"
        "\\s+(\\d{1,4}[.,]\\d{2})(?![\\d.,:]|\\s*(?:uhr|[ap]\\.?m)(?![\\p{L}]))"_s);
    static const Regex verse(u"(?<=[\\p{Ll}\\d,]\\s)\\p{Lu}\\p{Ll}+\\s+(\\d{1,3}:\\d{1,3}(?:[-–]\\d{1,3})?)(?![\\d:.])"_s);
    static const Regex readVerse(
        u"(?i)\\b(?:read|lies|lesen|les|läs|läsa)\\s+\\p{L}+\\s+(\\d{1,3}[:,]\\d{1,3}(?:[-–]\\d{1,3})?)(?![\\d:.])"_s);
    static const Regex verseRead(
        u"(?i)(?<=\\p{L}\\s)\\d{1,3}[:,]\\d{1,3}(?:[-–]\\d{1,3})?(?=\\s+(?:zu\\s+)?(?:lesen|läsa|read)(?![\\p{L}]))"_s);
    static const Regex counted(
        u"(?i)(?<![\\d/.])(?:24/7|24x7|\\d{1,2}/\\d{1,2}(?=\\s+(?:pounds?|lbs?|cups?|kg|kilos?|grams?|g|liters?|litres?|l|ml|"
        "dl|cl|oz|ounces?|teaspoons?|tablespoons?|tsp|tbsp|inch(?:es)?|miles?|dozen|pfund|tassen?|teelöffel|esslöffel|"
        "el|tl|liter|gramm|glas|kopp(?:ar)?|msk|tsk|stunden?|hours?|timmar|timme)(?![\\p{L}]))|(?:19|20)\\d\\d/\\d{1,4})"
        "(?![\\d/.-])"_s);
    // "den 90. Geburtstag", "zum 3. Mal": a German ordinal before its noun, where no day can be
    // meant ("am 5. Zahnarzt" is one, "45. September" one written wrong)
    static const Regex ordinal = [] {
        QStringList names;
        for (const Row& row : monthNames)
            names += row.names;
        return Regex(u"(?<![\\p{L}\\d.])(?:(?:3[2-9]|[4-9]\\d|\\d{3})\\.(?=\\s+\\p{Lu}\\p{Ll})(?!\\s+(?i:"_s +
                     names.join(u'|') +
                     u")(?![\\p{L}]))|\\d{1,2}\\.(?=\\s+(?:Mal|Geburtstag|Jahrestag|Hochzeitstag|Platz|Klasse|Stock|Etage|"
                     "Kapitel|Runde)(?![\\p{L}])))"_s);
    }();
    QList<Stretch> found;
    for (const Regex* pattern : {&amount, &counted, &verseRead, &ordinal})
        for (const RegexMatch& match : pattern->allMatches(text))
            found.append({match.start, match.length});
    for (const RegexMatch& match : paid.allMatches(text))
        found.append(tailOf(match, match.group(1).size()));
    for (const RegexMatch& match : readVerse.allMatches(text))
        found.append(tailOf(match, match.group(1).size()));
    // Where nouns are written large, "Zahnarzt 14:30" is a time; in Swedish "ringa Anna 14:30" is
    // one too, and a verse comes with its reading ("läs Johannes 3:16").
    if (Lang::recognized(text) == Lang::en)
        for (const RegexMatch& match : verse.allMatches(text))
            found.append(tailOf(match, match.group(1).size()));
    return found;
}

// A day or clock between "the" and its noun, which it tells apart: "the 4th of July party",
// "the 2pm meeting".
Regex attributive(const QString& when) {
    return Regex(u"(?i)(?<!(?:on|at|by|for|until|till|from|before|after|since|of)\\s)(?<![\\p{L}])(?:the|this|that)"
                 "\\s+(?<about>"_s + when +
                 u")(?=\\s+(?!(?:at|on|in|and|or|to|from|until|till|by|for|with|is|was|are|um|am|kl)(?![\\p{L}]))"
                 "\\p{L}{2,})"_s);
}

// Days and clocks a title is about rather than due at: "the 4th of July party", "den 7:45-Zug",
// a title written large ("In 80 Tagen um die Welt"), and with `clocks` "the 2pm meeting", which
// in an event's own title is its hour.
QList<Stretch> whenOfTheTitle(const QString& text, bool clocks = true) {
    static const Regex aboutDay = attributive(monthDatePattern().pattern());
    static const Regex aboutClock =
        attributive(u"\\d{1,2}(?:[:.]\\d{2})?\\s*(?:[ap]\\.?m\\.?|o['’]clock)|\\d{1,2}:\\d{2}"_s);
    static const Regex compound(
        u"(?i)(?<![\\p{L}\\d])\\d{1,2}(?:[:.]\\d{2})?(?:\\s*(?:uhr|[ap]m))?-(?!(?:tiden|uhr)(?![\\p{L}-]))\\p{L}[\\p{L}-]*"_s);
    // "Add Fourth of July party tomorrow", "the 4th of July picnic": a day before its noun
    static const Regex namedDayOfTitle(
        u"(?i)(?<![\\p{L}\\d])(?:(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|"
        "thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|eighteenth|nineteenth|twentieth|thirtieth|"
        "(?:twenty|thirty)[- ]?(?:first|second|third|fourth|fifth|sixth|seventh|eighth|ninth))|\\d{1,2}(?:st|nd|rd|th))"
        "\\s+of\\s+(?:january|february|march|april|may|june|july|august|september|october|november|december)"
        "(?=\\s+(?!(?:at|on|in|and|or|to|from|until|till|by|for|with|is|was|are|tomorrow|today|tonight)(?![\\p{L}]))"
        "\\p{L}{2,})"_s);
    static const Regex writtenLarge(
        u"(?<=[\\p{Ll}\\d,]\\s)(?:In|Om)\\s+\\d+\\s+\\p{L}+(?:\\s+(?:\\p{Ll}+\\s+){0,3}\\p{Lu}[\\p{L}-]*)*"_s);
    QList<Stretch> found;
    for (const Regex* pattern : {&aboutDay, &aboutClock})
        if (clocks || pattern == &aboutDay)
            for (const RegexMatch& match : pattern->allMatches(text))
                found.append(tailOf(match, match.group(u"about"_s).size()));
    for (const Regex* pattern : {&compound, &writtenLarge, &namedDayOfTitle})
        for (const RegexMatch& match : pattern->allMatches(text))
            found.append({match.start, match.length});
    return found;
}

QString blankedStretches(const QString& text, const QList<Stretch>& stretches) {
    QString t = text;
    for (const Stretch& stretch : stretches)
        for (qsizetype i = stretch.start; i < stretch.start + stretch.length && i < t.size(); ++i)
            t[i] = u' ';
    return t;
}

// The text as a day or a time is read from: numbers that are none left out.
QString readable(const QString& text) {
    return blankedStretches(text, numbersNamingNoWhen(text));
}

// The readable text without the days and clocks its titles are about, where it names another.
QString readableRequest(const QString& text) {
    return blankedStretches(readable(text), whenOfTheTitle(text));
}

// The names of holidays, which stay in a title even where they set its day: "Silvester Party",
// "Pay the rent on Christmas Eve", "julafton".
QList<Stretch> holidaysNamed(const QString& text) {
    QList<Stretch> found;
    for (const Regex& pattern : holidayNames())
        for (const RegexMatch& match : pattern.allMatches(text))
            found.append({match.start, match.length});
    return found;
}

// A title with the numbers, days and holidays that belong to it set aside while its other words
// are removed: each stands as one made-up word no pattern takes.
class TitleShield {
public:
    // An event's own title holds its hour as no clock it is about: "Add the 2pm meeting" is the "Meeting".
    explicit TitleShield(const QString& text, bool aboutClocks = true) : shielded(text) {
        QList<Stretch> kept = numbersNamingNoWhen(text) + whenOfTheTitle(text, aboutClocks) + holidaysNamed(text);
        std::sort(kept.begin(), kept.end(), [](const Stretch& a, const Stretch& b) { return a.start > b.start; });
        qsizetype limit = text.size();
        for (const Stretch& stretch : kept) {
            // overlapping stretches: the later one is kept
            if (stretch.start + stretch.length > limit)
                continue;
            originals.prepend(text.mid(stretch.start, stretch.length));
            shielded.replace(stretch.start, stretch.length, token(0));
            limit = stretch.start;
        }
        // numbered in reading order
        qsizetype from = 0;
        for (qsizetype i = 0; i < originals.size(); ++i) {
            from = shielded.indexOf(token(0), from);
            shielded.replace(from, token(0).size(), token(i));
            from += token(i).size();
        }
    }

    QString text() const { return shielded; }

    QString restored(QString title) const {
        for (qsizetype i = originals.size() - 1; i >= 0; --i)
            title.replace(token(i), originals[i]);
        return title;
    }

private:
    static QString token(qsizetype index) { return u"ʬ"_s + QString(index + 1, u'ʭ') + u"ʬ"_s; }

    QString shielded;
    QStringList originals;
};

}

QString capitalised(const QString& text) {
    if (text.isEmpty())
        return text;
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return TextFold::upper(text.left(firstLength)) + text.mid(firstLength);
}

std::optional<ExplicitDate> explicitDate(const QString& lowered, const QDateTime& today) {
    const std::optional<DateParts> parts = writtenDate(readable(lowered));
    if (!parts || parts->loose)
        return std::nullopt;
    return dateOf(*parts, today);
}

std::optional<ExplicitDate> looseDate(const QString& lowered, const QDateTime& today) {
    const std::optional<DateParts> parts = writtenDate(readable(lowered));
    if (!parts || !parts->loose)
        return std::nullopt;
    return dateOf(*parts, today);
}

std::optional<int> weeksAhead(const QString& lowered) {
    const std::optional<RegexMatch> match = find(inWeeks(), lowered);
    return match ? std::optional(countOf(match->group(1) + match->group(2))) : std::nullopt;
}

std::optional<int> minutesAhead(const QString& text) {
    static const Regex ahead(minutesAheadWords);
    const std::optional<RegexMatch> match = find(ahead, TextFold::lower(text));
    if (!match)
        return std::nullopt;
    const QString span = match->group(1);
    if (span.isEmpty()) {
        const QString count = match->group(2);
        double counted = count.contains(u'.') || count.contains(u',') ? QString(count).replace(u',', u'.').toDouble()
                                                                        : countOf(count);
        if (!match->group(3).isEmpty())
            counted += 0.5;
        const double minutes = match->group(4).isEmpty() ? counted * 60 : counted;
        return qRound(minutes) + countOf(match->group(6));
    }
    static const Regex andAHalf(u"anderthalb|eineinhalb|and a half|och en halv"_s);
    static const Regex threeQuarters(u"dreiviertel|three quarters|tre kvart"_s);
    static const Regex half(u"halb|half|halv"_s);
    if (find(andAHalf, span))
        return 90;
    if (find(threeQuarters, span))
        return 45;
    return find(half, span) ? 30 : 15;
}

std::optional<QString> unreadableSpan(const QString& text) {
    static const Regex vague(vagueAheadWords);
    const std::optional<RegexMatch> match = find(vague, text);
    return match ? std::optional(match->text()) : std::nullopt;
}

std::optional<UnreadableDate> unreadableDate(const QString& text, const QDateTime& today) {
    const QString t = TextFold::lower(readable(text));
    const auto asWritten = [&](const RegexMatch& written) {
        return TextFold::trimmed(t.size() == text.size() ? text.mid(written.start, written.length) : written.text(),
                                 u" ,."_s);
    };
    // "Add Fourth of July party tomorrow": a day a title is about, where the message names another.
    const QString asked = day(text, today) ? TextFold::lower(readableRequest(text)) : t;
    if (const std::optional<RegexMatch> phrase = find(unreadPhrase(), asked.size() == t.size() ? asked : t))
        return UnreadableDate{asWritten(*phrase)};
    const std::optional<DateParts> parts = writtenDate(t);
    if (parts && !parts->mayBeClock && !dateOf(*parts, today)) {
        UnreadableDate unreadable{asWritten(parts->written)};
        const bool formable = parts->month >= 1 && parts->month <= 12 && parts->day >= 1 && parts->day <= 31 &&
                              !parts->anyMonth &&
                              (!parts->year || *parts->year >= 1);
        const int days = formable ? QDate(parts->year.value_or(2000), parts->month, 1).daysInMonth() : 0;
        if (formable && parts->day > days)
            unreadable.shortMonth = ShortMonth{parts->month, parts->year, days};
        return unreadable;
    }
    if (const std::optional<RegexMatch> loose = find(looseUnreadPhrase(), t); loose && !parts && !day(text, today))
        return UnreadableDate{asWritten(*loose)};
    return std::nullopt;
}

bool asksForWeek(const QString& lowered) {
    static const QStringList weekWords{u"woche"_s, u"week"_s, u"vecka"_s, u"veckan"_s};
    const bool weekWord =
        std::any_of(weekWords.begin(), weekWords.end(), [&](const QString& w) { return lowered.contains(w); });
    return weekWord && !weeksAhead(lowered) && !(find(nextWeek(), lowered) && weekdayNamed(lowered));
}

namespace {

// The day the lower-cased message names, by the rules of `day`.
std::optional<QDateTime> namedDay(const QString& t, const QDateTime& today) {
    if (const std::optional<ExplicitDate> date = explicitDate(t, today))
        return date->date;
    if (t.contains(u"übermorgen"_s) || t.contains(u"day after tomorrow"_s) || t.contains(u"i övermorgon"_s))
        return CalendarMath::startOfDayAfter(today, 2);
    // "am Morgen", "jeden Morgen", "heute Morgen" are a morning, not tomorrow.
    static const Regex tomorrow(u"(?<!guten |am |jeden |heute |heut |diesen |den |einen |pro |vom |zum |jedem )\\b(?:morgen|"
                                "morgn)\\b|\\btomorrow\\b|\\bi morgon\\b|\\bimorgon\\b|(?<!heute |heut )\\b(?:"_s + typedTomorrow +
                                u")\\b"_s);
    if (find(tomorrow, t))
        return CalendarMath::startOfDayAfter(today, 1);
    static const Regex todayWords(u"\\b(heute|today|"_s + typedToday + u"|idag|i dag|tonight|heute abend|ikväll|i kväll|this (?:morning|"
                                  "afternoon|evening)|i eftermiddag|i natt|inatt)\\b"_s);
    if (find(todayWords, t))
        return today;
    if (const std::optional<int> days = daysFromToday(t))
        return *days == 0 ? std::optional(today) : CalendarMath::startOfDayAfter(today, *days);
    const int weeks = weeksAhead(t).value_or(0);
    if (const std::optional<NamedWeekday> weekday = weekdayNamed(t)) {
        const int ahead = daysToWeekday(t, CalendarMath::weekday(today), *weekday) + weeks * 7;
        return ahead == 0 ? std::optional(today) : CalendarMath::startOfDayAfter(today, ahead);
    }
    if (weeks > 0)
        return CalendarMath::startOfDayAfter(today, weeks * 7);
    if (const std::optional<ExplicitDate> date = looseDate(t, today))
        return date->date;
    return std::nullopt;
}

}

std::optional<QDateTime> day(const QString& written, const QDateTime& now) {
    const QString text = readAsAsked(written);
    // "Easter Sunday" is no Sunday.
    const QString t = blanked(TextFold::lower(readable(text)), looseUnreadPhrase());
    // "Add the 4th of July party on Friday": the day the title is about is the day only where
    // the message names no other.
    const QString request = blanked(TextFold::lower(readableRequest(text)), looseUnreadPhrase());
    const QDateTime today = CalendarMath::startOfDay(now);
    // "die Rechnung vom letzten Freitag", "the email from yesterday": a day that tells which
    // thing is meant, not when; it is the day only where the message names no other.
    static const Regex aboutDay(
        u"(?<![\\p{L}\\d-])(?:vom|von|from|of|since|seit|från|sedan)\\s+(?:(?:dem|the|den)\\s+)?(?:(?:letzte[nrs]?|"
        "vergangene[nrs]?|last|past|förra)\\s+\\p{L}+|vorgestern|gestern|yesterday|i\\s?går|i\\s?förrgår)(?![\\p{L}\\d-])"_s);
    for (const QString& words : {request, t})
        if (const std::optional<QDateTime> named = namedDay(blanked(words, aboutDay), today))
            return named;
    return namedDay(t, today);
}

bool namesRepetition(const QString& text) {
    static const Regex repeating(
        u"(?i)(?<![\\p{L}\\d-])(?:(?:jede[nrs]?|every|each|varje)\\s+(?:montag|dienstag|mittwoch|donnerstag|freitag|"
        "samstag|sonntag|monday|tuesday|wednesday|thursday|friday|saturday|sunday|måndag|tisdag|onsdag|torsdag|fredag|"
        "lördag|söndag|tag|day|dag|woche|week|vecka|monat|month|månad|morgen|abend|morning|evening|kväll|morgon)|"
        "immer\\s+(?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)s|daily|täglich|dagligen|weekly|"
        "wöchentlich|varje\\s+vecka|"
        // "montags", "on Mondays", "på måndagar", "jedes Jahr", "alle zwei Wochen", "every other Friday"
        "(?:montag|dienstag|mittwoch|donnerstag|freitag|samstag|sonntag)s|(?:on\\s+)?(?:monday|tuesday|wednesday|"
        "thursday|friday|saturday|sunday)s|(?:på\\s+)?(?:måndag|tisdag|onsdag|torsdag|fredag|lördag|söndag)ar|"
        "(?:jede[nrs]?|every|each|varje)\\s+(?:jahr|year|år|quartal|quarter|kvartal)|"
        "(?:every|each)\\s+(?:other|second|two|2|three|3)\\s+\\p{L}+|alle\\s+(?:zwei|drei|vier|\\d+)\\s+\\p{L}+|"
        "jeden\\s+(?:zweiten|dritten)\\s+\\p{L}+|varannan\\s+\\p{L}+|vartannat\\s+\\p{L}+|var\\s+(?:tredje|fjärde)\\s+\\p{L}+|"
        "monatlich|jährlich|monthly|yearly|annually|fortnightly|biweekly|varje\\s+månad|årligen|månatligen|"
        "werktags|weekdays|vardagar)(?![\\p{L}\\d-])"_s);
    return find(repeating, text).has_value();
}

std::optional<QDateTime> lastDayOfRange(const QString& text, const QDateTime& first) {
    const QString t = TextFold::lower(text);
    if (const std::optional<RegexMatch> match = find(dayRange(), t)) {
        const int days = number(match->group(2)) - number(match->group(1));
        return days > 0 ? CalendarMath::startOfDayAfter(first, days) : std::nullopt;
    }
    // "vom 21.12. bis 23.12.", "21.12.–3.1.": the last date after the first's, in its year or the next
    static const Regex numeric(u"\\b\\d{1,2}\\.\\s?\\d{1,2}\\.(?:\\d{2,4})?\\s*(?:bis|-|–|to|till)\\s*(?:zum\\s+)?"
                               "(\\d{1,2})\\.\\s?(\\d{1,2})\\.?"_s);
    const std::optional<RegexMatch> match = find(numeric, t);
    if (!match)
        return std::nullopt;
    const int year = CalendarMath::year(first);
    for (const int candidate : {year, year + 1}) {
        const std::optional<QDateTime> last =
            CalendarMath::dayOf(candidate, number(match->group(2)), number(match->group(1)), first.timeZone());
        if (last && *last > first)
            return last;
    }
    return std::nullopt;
}

namespace {

// The time the request names, else the one its title is about ("Remind me about the 2pm meeting").
SpokenTime::Reading timeReading(const QString& text) {
    const SpokenTime::Reading asked = SpokenTime::read(readableRequest(text));
    return asked.clock || asked.unreadable ? asked : SpokenTime::read(readable(text));
}

}

std::optional<ClockTime> time(const QString& text) {
    return timeReading(text).clock;
}

std::optional<QString> unreadableTime(const QString& text) {
    return timeReading(text).unreadable;
}

std::optional<QString> location(const QString& text) {
    static const Regex place(
        u"\\b(?:in|im|bei|at|in the|i|på)\\s+([A-ZÄÖÜÅ][\\p{L}\\-]+(?:\\s+[A-ZÄÖÜÅ][\\p{L}\\-]+)?)\\s*(?:[.!]\\s*)?$"_s);
    const std::optional<RegexMatch> match = find(place, text);
    if (!match)
        return std::nullopt;
    const QString found = match->group(1);
    static const QStringList rejected{u"Uhr"_s,     u"Kalender"_s, u"Calendar"_s, u"Kalendern"_s,
                                      u"Januar"_s,  u"Februar"_s,  u"März"_s,     u"April"_s,
                                      u"Mai"_s,     u"Juni"_s,     u"Juli"_s,     u"August"_s,
                                      u"September"_s, u"Oktober"_s, u"November"_s, u"Dezember"_s};
    for (const QString& prefix : rejected)
        if (found.startsWith(prefix))
            return std::nullopt;
    return found;
}

namespace {

// A filler row of one language, or of every language (days, dates, clock words).
struct FillerRow {
    std::optional<Lang> language;
    Regex words;
    // Words that call a thing an event ("Meeting", "Termin", "möte").
    bool eventNouns = false;
};

// The rows of the text's own language and the rows of none: "Die Hard" keeps its "Die" in an
// English request, "20 min" its "min". Where the language cannot be told, every row.
template <size_t Count>
QString withoutFillers(QString text, const std::array<FillerRow, Count>& rows, std::optional<Lang> language,
                       bool keepEventNouns = false) {
    for (const FillerRow& row : rows)
        if ((!row.language || !language || row.language == language) && !(keepEventNouns && row.eventNouns))
            text = spaced(text, row.words);
    return text;
}

std::optional<QString> eventTitle(const QString& written, bool keepEventNouns) {
    const QString text = readAsAsked(written);
    QString t = u" "_s + text + u" "_s;
    if (const std::optional<QString> place = location(text))
        t = spaced(t, Regex(u"\\b(in|im|bei|at|i|på)\\s+"_s + Regex::escape(*place)));
    const TitleShield shield(t, false);
    t = withoutWhen(shield.text());
    static const std::array<FillerRow, 15> fillers{
        // "am 24.": a day of the month alone; other numbers are the title's ("Zimmer 12", "Version 2.0 testen")
        FillerRow{std::nullopt, Regex(u"(?i)\\b(?:am|den|zum|dem|vom|bis)\\s+\\d{1,2}\\.(?![\\d.])"_s)},
        // the last day of "March 3 to 5", "Dec 21-23"
        FillerRow{std::nullopt,
                  Regex(u"(?i)(?<=\\b(?:jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec|january|february|march|"
                        "april|june|july|august|september|october|november|december|januari|februari|mars|maj|juni|juli|"
                        "augusti|oktober)\\.?\\s{1,3}\\d{1,2}(?:st|nd|rd|th)?)\\s*(?:to|till|until|through|-|–|and|och)"
                        "\\s*(?:the\\s+)?\\d{1,2}(?:st|nd|rd|th)?\\b"_s)},
        FillerRow{std::nullopt, Regex(daysAheadWords)},
        FillerRow{std::nullopt, Regex(dayLeadWords)},
        FillerRow{std::nullopt, Regex(u"\\b\\d{1,2}\\.\\s?\\d{1,2}\\.(?:\\s?\\d{4}|\\d{2,4})?|\\b\\d{4}([-/.])\\d{1,2}\\1\\d{1,2}\\b|"
              "\\b\\d{1,2}/\\d{1,2}(/\\d{2,4})?\\b|\\b\\d{1,2}(st|nd|rd|th|te[nr]?|:a|:e)(\\s+of)?\\b|\\b20\\d\\d\\b"_s)},
        FillerRow{std::nullopt, Regex(u"(?i)\\b(\\d{1,2}\\.?\\s+)?(januar|februar|märz|april|mai|juni|juli|august|september|oktober|november|"
              "dezember|january|february|march|may|june|july|october|december|januari|februari|mars|maj|augusti)\\b"
              "(\\s+\\d{4}\\b|\\s+\\d{1,2}(,?\\s+\\d{4}\\b)?)?"_s)},
        FillerRow{std::nullopt, Regex(u"(?i)\\b(jan|feb|mär|mar|apr|jun|jul|aug|sep|sept|okt|oct|nov|dez|dec)\\.?\\s+\\d{1,2}(st|nd|rd|th)?\\b"
              "(,?\\s+\\d{4}\\b)?|\\b\\d{1,2}\\.?\\s+(jan|feb|mär|mar|apr|jun|jul|aug|sep|sept|okt|oct|nov|dez|dec)\\b\\.?"
              "(\\s+\\d{4}\\b)?"_s)},
        // "new" asks for a new entry, but a capitalised one before a capitalised word other
        // than the entry's begins a name: "Add the New Year's Eve party", "New York trip".
        FillerRow{std::nullopt, Regex(u"\\b(?:(?i:neuer|neuen|neue|new|ny|nytt)(?!\\s+\\p{Lu})|"
                                      "(?:neuer|neuen|neue|new|ny|nytt)|(?i:neuer|neuen|neue|new|ny|nytt)(?=\\s+(?i:"
                                      "termine?|eintrag|kalendereintrag|meeting|möte|händelse|event|appointment|entry)\\b))\\b"_s)},
        FillerRow{std::nullopt, Regex(u"(?i)\\b(eintrag|kalendereintrag|meeting|möte|händelse)\\b"_s), true},
        FillerRow{Lang::de, Regex(u"(?i)\\b(termin|termine)\\b"_s), true},
        FillerRow{Lang::de, Regex(u"(?i)\\b(trag(e|t)?(?:['’]s)?|eintragen|ein|bitte|mir|mal|den|die|das|einen|eine|neuen|neue|"
              "kalender|in den|in meinen|im|anlegen|erstellen|machen|speichern|für|am|um|uhr|von|bis)\\b"_s)},
        FillerRow{Lang::en, Regex(u"(?i)\\b(event|appointment)\\b"_s), true},
        FillerRow{Lang::en, Regex(u"(?i)\\b(please|add|to|my|calendar|an|a|the|schedule|create|on|at|for|in)\\b"_s)},
        FillerRow{Lang::sv, Regex(u"(?i)\\b(lägg|in|till|boka|skapa|ett|en|i|kalendern|på|kl|klockan|för)\\b"_s)},
        FillerRow{std::nullopt, Regex(dayWords)},
    };
    t = withoutFillers(t, fillers, Lang::recognized(text), keepEventNouns);
    const QString title = shield.restored(TextFold::trimmed(collapsed(t), titleTrim));
    if (title.isEmpty())
        return std::nullopt;
    return capitalised(title);
}

}

std::optional<QString> eventTitle(const QString& text) {
    return eventTitle(text, false);
}

std::optional<QString> toldEventTitle(const QString& text) {
    return eventTitle(text, true);
}

namespace {

// Where the title of a reminder begins and how long it is: after "an", "to", "about", "att" or
// "om", looked for with the day and time phrases as spaces, since their words are no title's
// start ("at quarter to two to call Anna", "om tre dagar om hyran").
struct TitleSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// "Erinnere mich an Heiligabend an die Geschenke": a holiday said with "an" before the "an" of
// what to remember is the day the reminder is due, not what it is about.
const Regex& holidayBeforeTopic() {
    static const Regex pattern(u"(?i)\\ban\\s+(?:"_s + holidayNames().front().pattern() +
                               u")(?=\\s+(?:an|ans|daran)\\b)"_s);
    return pattern;
}

QList<TitleSpan> reminderTitleSpans(const QString& text) {
    static const std::array<Regex, 6> patterns{
        // "Erinnere mich morgen um 9: Zahnarzt", "Remind me: dentist": what follows the colon.
        Regex(u"(?i)(?:erin{1,2}ere? mich|remind me|påminn m(?:ig|ej))\\b[^:\\n]*+(?<!\\d):[ \\t]*+(\\S.*)"_s),
        // "ans" is "an das": "Erinnere mich ans Joggen".
        Regex(u"(?i)erin{1,2}ere? mich\\b.*?\\bans?\\s+(.+)"_s),
        Regex(u"(?i)erin{1,2}ere? mich\\b.*?\\bdaran,?\\s+(.+)"_s),
        // "Erinnere mich morgen, Mama anzurufen": what to do follows the comma.
        Regex(u"(?i)erin{1,2}ere? mich\\b[^,]*,\\s*(.+)"_s),
        // "Remind me tomorrow not to eat sugar": the negation is part of what to remember.
        Regex(u"(?i)remind me\\b.*?\\b(?:(?=(?:not|never)\\s+to\\b)|(?:to|about)\\s+)(.+)"_s),
        Regex(u"(?i)påminn m(?:ig|ej)\\b.*?\\b(?:att|om)\\s+(.+)"_s),
    };
    // the numbers and days of the title stay, as letters while the others are left out:
    // "Remind me about the 4th of July party"
    const QList<Stretch> kept = numbersNamingNoWhen(text) + whenOfTheTitle(text);
    QString masked = text;
    for (const Stretch& stretch : kept)
        masked.replace(stretch.start, stretch.length, QString(stretch.length, u'ʬ'));
    masked = withoutWhen(masked);
    for (const Stretch& stretch : kept)
        masked.replace(stretch.start, stretch.length, text.mid(stretch.start, stretch.length));
    masked = blanked(masked, holidayBeforeTopic());
    // "Remind me tomorrow⏎at 9 about the dentist": a line break between two words joins them; one
    // after a colon or before an item ("…um 9:⏎- Milch") ends the line.
    static const Regex breakInside(u"(?<=[\\p{L}\\d])[ \\t]*+[\\r\\n\\x{85}\\x{2028}]++[ \\t]*+(?=[\\p{L}\\d])"_s);
    for (const RegexMatch& inside : breakInside.allMatches(masked))
        masked.replace(inside.start, inside.length, QString(inside.length, u' '));
    QList<TitleSpan> spans;
    for (const Regex& pattern : patterns) {
        const std::optional<RegexMatch> match = find(pattern, masked);
        if (!match)
            continue;
        const qsizetype length = match->group(1).size();
        spans.append(TitleSpan{match->start + match->length - length, length});
    }
    return spans;
}

}

QString withoutReminderTitle(const QString& written) {
    const QString text = readAsAsked(written);
    const QList<TitleSpan> spans = reminderTitleSpans(text);
    QString request = text;
    if (!spans.isEmpty())
        for (qsizetype i = spans.first().start; i < spans.first().start + spans.first().length; ++i)
            if (!request.at(i).isSpace())
                request[i] = u' ';
    return request;
}

std::optional<QString> reminderTitle(const QString& written) {
    const QString text = readAsAsked(written);
    for (const TitleSpan& span : reminderTitleSpans(text)) {
        // whether the request names a day or an hour of its own; its blanks as one
        const QString request = collapsed(text.left(span.start) + u' ' + text.mid(span.start + span.length));
        const KeptWhen kept{day(request, QDateTime::currentDateTime()).has_value(),
                            time(request) || unreadableTime(request)};
        const TitleShield shield(text.mid(span.start, span.length));
        QString title = shield.restored(
            TextFold::trimmed(collapsed(withoutWhen(shield.text(), kept)), u" .!?,:;"_s));
        if (TextFold::lower(title).startsWith(u"zu "_s))
            title = title.mid(3);
        title = PoliteRequests::withPlainInfinitive(title);
        if (!title.isEmpty())
            return capitalised(title);
    }
    return std::nullopt;
}

std::optional<QString> taskTitle(const QString& written, const std::optional<QString>& listName) {
    const QString text = readAsAsked(written);
    QString t = u" "_s + text + u" "_s;
    if (listName && !listName->isEmpty())
        t = spaced(t, Regex(Regex::escape(*listName), Regex::CaseInsensitive));
    const TitleShield shield(t);
    t = withoutWhen(shield.text());
    static const std::array<FillerRow, 14> fillers{
        // "Setz auf die Einkaufsliste:⏎- Milch⏎- Eier": the bullets of a list's items.
        FillerRow{std::nullopt, Regex(u"(?m)^[ \\t]*[-*•–·](?=[ \\t])"_s)},
        // "Add to my shopping list: …" where no list is called Shopping: the list's name is no item.
        FillerRow{Lang::en, Regex(u"(?i)(?<=\\b(?:my|the|our|your)\\s)[\\p{L}-]+(?=\\s+list\\b)"_s)},
        FillerRow{std::nullopt, Regex(daysAheadWords)},
        FillerRow{std::nullopt, Regex(dayLeadWords)},
        // "Oh und Batterien auch noch auf die Einkaufsliste", "bread too on my list": the words
        // around the things are none of them.
        FillerRow{std::nullopt, Regex(u"(?i)^\\s*+(?:(?:oh|ah|ach|und|ja|also|and|plus|åh|och)\\b[\\s,]*+)++"_s)},
        FillerRow{std::nullopt, Regex(u"(?i)\\b(?:auch|noch|too|also|också|även)\\b(?=(?:\\s++(?:auch|noch|too|also|också|även))*+"
                                      "\\s++(?:auf|on|onto|på|till)\\b)"_s)},
        FillerRow{Lang::de, Regex(u"(?i)\\b(erstell\\w*|leg\\w*|an|mir|bitte|eine?n?|neue?[nr]?|aufgabe|aufgaben|to-?do|todo|anlegen|"
              "hinzu\\w*|füg\\w*|setz\\w*|schreib\\w*|pack\\w*|notier\\w*|auf|die|der|das|zur|in|meine?r?|liste|mit|"
              "dem|titel|namens|für|am|um|uhr|bis)\\b"_s)},
        FillerRow{Lang::en, Regex(u"(?i)\\b(please|create|add|put|a|an|new|task|to|my|list|make|called|named|for|on|at|the|due|by)\\b"_s)},
        // "Sätt upp mjölk på listan", "Skriv upp …": the verb and its particle open the request.
        FillerRow{Lang::sv, Regex(u"(?i)^\\s*+(?:sätt|skriv)(?:\\s++upp)?\\b"_s)},
        FillerRow{Lang::sv, Regex(u"(?i)\\b(skapa|lägg|sätt|till|en|ett|ny|uppgift|att|göra|på|listan|min|kl|klockan|för|som|heter)\\b"_s)},
        FillerRow{std::nullopt, Regex(dayWords)},
        // A number goes as a clock time does, and its minutes with it: "Add a 20 min run …".
        FillerRow{std::nullopt, Regex(u"(?i)\\b\\d{1,3}\\s*(?:min|minuten|minutes|minuter)\\b"_s)},
        FillerRow{std::nullopt, Regex(clockWords)},
        FillerRow{std::nullopt, Regex(u"(?i)\\b\\w*(liste|listan|list)\\b"_s)},
    };
    t = withoutFillers(t, fillers, Lang::recognized(text));
    const QString title = shield.restored(TextFold::trimmed(collapsed(t), titleTrim));
    if (Graphemes::count(title) < 2)
        return std::nullopt;
    return capitalised(title);
}

std::optional<QString> writtenTaskTitle(const QString& written) {
    const QString text = readAsAsked(written);
    static const std::array<FillerRow, 4> when{
        FillerRow{std::nullopt, Regex(daysAheadWords)},
        FillerRow{std::nullopt, Regex(dayLeadWords)},
        FillerRow{std::nullopt, Regex(dayWords)},
        FillerRow{std::nullopt, Regex(clockWords)},
    };
    const TitleShield shield(u" "_s + text + u" "_s);
    const QString title = shield.restored(
        TextFold::trimmed(collapsed(withoutFillers(withoutWhen(shield.text()), when, std::nullopt)), titleTrim));
    if (Graphemes::count(title) < 2)
        return std::nullopt;
    return capitalised(title);
}

std::optional<CalendarCollection> reminderList(const QString& text, const QList<CalendarCollection>& lists) {
    static const QStringList generic{u"aufgaben"_s, u"erinnerungen"_s, u"to-do"_s,       u"todo"_s,
                                     u"to-dos"_s,   u"tasks"_s,        u"reminders"_s,   u"uppgifter"_s,
                                     u"påminnelser"_s, u"att göra"_s};
    const QString t = TextFold::lower(text);
    std::optional<CalendarCollection> best;
    for (const CalendarCollection& list : lists) {
        const QString name = TextFold::lower(list.title);
        if (name.isEmpty() || !t.contains(name))
            continue;
        if (generic.contains(name) &&
            !find(Regex(u"(liste|list|listan)\\s+[„\"“']?"_s + Regex::escape(name)), t))
            continue;
        if (!best || Graphemes::count(list.title) > Graphemes::count(best->title))
            best = list;
    }
    return best;
}

std::optional<QString> completeTarget(const QString& text) {
    const std::optional<CheckOff> found = checkOff(text);
    return found ? std::optional(found->target) : std::nullopt;
}

std::optional<CheckOff> checkOff(const QString& text) {
    if (TextFold::trimmedWhitespace(text).endsWith(u'?'))
        return std::nullopt;
    // "ist endlich erledigt", "is finally done", "är äntligen klar": the words between say when.
    static const QString doneAdverbs =
        u"(?:(?:endlich|jetzt|nun|schon|bereits|now|finally|already|all|nu|äntligen|redan)\\s+)*"_s;
    static const std::array<Regex, 16> patterns{
        Regex(u"(?i)\\bhak\\w*\\s++(.+?)(?<=\\S)\\s+ab\\b"_s),
        Regex(u"(?i)\\bmarkier\\w*\\s++(.+?)(?<=\\S)\\s+als\\s+erledigt"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+(ist|sind)\\s+"_s + doneAdverbs + u"(?:erledigt|fertig)"_s),
        Regex(u"(?i)\\berledigt:\\s*(.+)"_s),
        Regex(u"(?i)\\bcheck\\s+off\\s+(.+)"_s),
        Regex(u"(?i)\\bmark\\s++(.+?)(?<=\\S)\\s+(as\\s+)?(done|complete|completed)\\b"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+(?:is|are)\\s+"_s + doneAdverbs + u"done\\b"_s),
        Regex(u"(?i)\\bbocka\\s+av\\s+(.+)"_s),
        Regex(u"(?i)\\bmarkera\\s++(.+?)(?<=\\S)\\s+som\\s+(klar|gjord)"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+är\\s+"_s + doneAdverbs + u"(klar|gjord)\\b"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+(abhaken|erledigen|erledigt)\\s*[.!]?$"_s),
        Regex(u"(?i)^\\s*(?:abhaken|erledigt|erledige)(?:\\s*:)?\\s+(.+)"_s),
        // "Done: call Bob", "Klart: tvätten": a label before the task done.
        Regex(u"(?i)^\\s*(?:done|klart?|gjort)\\s*:\\s*(.+)"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+(done|completed|check off)\\s*[.!]?$"_s),
        Regex(u"(?i)^(.+?)(?<=\\S)\\s+(bocka av|klar|klart|avklarad)\\s*[.!]?$"_s),
        // "I called the dentist, check it off", "tick the laundry off"; "tick me off" is anger.
        Regex(u"(?i)\\b(?:check|tick)\\s++(?!(?:me|you|him|us)\\s)(.+?)(?<=\\S)\\s+off\\b"_s),
    };
    static const Regex noise(u"(?i)\\b(bitte|mal|die aufgabe|aufgabe|the task|task|uppgiften|(von|auf|in) der \\w*liste|"
                             "from my \\w* ?list|on my \\w* ?list|på \\w*listan|från \\w*listan)\\b"_s);
    // "Die Steuererklärung ist erledigt", "The laundry is done": the task a report names is
    // its noun, not the article before it.
    static const Regex article(u"(?i)^\\s*+(?:der|die|das|den|the|my|mein\\w*|min|mitt|mina)\\s++(?=\\S)"_s);
    // "Die Wäsche abhaken", "Tvätten bocka av": the task first, then the command.
    static const Regex command(u"(?i)(?:abhaken|erledigen|check\\s+off|bocka\\s+av)\\s*[.!]?$"_s);
    const bool notYet = ClauseReader::saysNotYetDone(text);
    for (const Regex& pattern : patterns) {
        const std::optional<RegexMatch> match = find(pattern, text);
        if (!match)
            continue;
        const QString named = match->group(1);
        const bool taskFirst = match->text().startsWith(named);
        const bool reported = taskFirst && !command.matches(match->text());
        if (reported && notYet)
            continue;
        const QString spoken = taskFirst ? article.replaceFirst(named, QString()) : named;
        const QString cleaned = collapsed(spaced(spoken, noise));
        const QString target = TextFold::trimmed(cleaned, targetTrim);
        if (Graphemes::count(target) <= 1)
            continue;
        return CheckOff{target, match->start + (taskFirst ? lastClauseStart(named) : 0),
                        TextFold::trimmed(cleaned, typedTargetTrim), reported};
    }
    return std::nullopt;
}


namespace {

// Monday 0 … Sunday 6.
int fromMonday(const QDateTime& day) {
    return (CalendarMath::weekday(day) + 5) % 7;
}

std::optional<Period> daysFrom(const QDateTime& first, int count) {
    const std::optional<QDateTime> last = CalendarMath::startOfDayAfter(first, count - 1);
    return last ? std::optional(Period{first, *last, {}}) : std::nullopt;
}

// "Was stand … an?", "What did I have …", "Vad hade jag …": a question about days gone by.
bool pastTense(const QString& t) {
    static const Regex past(
        u"\\b(?:stand|standen|hatte|hattest|hatten|war|waren|gab)\\b|\\b(?:what|who|which)\\s+(?:was|were)\\b|"
        "\\bdid\\s+(?:i|we)\\b|\\b(?:i|we)\\s+had\\b|\\bhad\\s+(?:i|we)\\b|\\bwas\\s+(?:on|there)\\b|"
        "\\b(?:stod|hade|fanns)\\b|\\bvad\\s+var\\b"_s);
    return find(past, t).has_value();
}

// Monday to Sunday of the week before this one.
std::optional<Period> lastWeek(const QString& t, const QDateTime& today) {
    static const Regex words(u"\\b(?:letzte|vergangene|vorige)n?\\s+woche\\b|\\b(?:last|previous)\\s+week\\b|"
                             "\\bförra\\s+veckan?\\b"_s);
    if (!find(words, t))
        return std::nullopt;
    const std::optional<QDateTime> monday = CalendarMath::startOfDayAfter(today, -fromMonday(today) - 7);
    return monday ? daysFrom(*monday, 7) : std::nullopt;
}

// Saturday and Sunday: of this weekend (the coming one, or the one under way), the next or the
// last; a question in the past tense asks about the last one.
std::optional<Period> weekend(const QString& t, const QDateTime& today) {
    static const Regex words(
        u"(?<![\\p{L}])(?:(nächste[sn]?|kommende[sn]?|next|coming|nästa|kommande)\\s+|(letzte[sn]?|vergangene[sn]?|"
        "vorige[sn]?|last|past|previous|förra)\\s+)?(?:wochenende|weekend|helgen|helg)(?![\\p{L}])"_s);
    const std::optional<RegexMatch> match = find(words, t);
    if (!match)
        return std::nullopt;
    const int weekday = fromMonday(today);
    int toSaturday = 5 - weekday;
    const bool inWeekend = weekday >= 5;
    if (!match->group(1).isEmpty() && inWeekend)
        toSaturday += 7;
    else if (!match->group(2).isEmpty() || (pastTense(t) && !inWeekend))
        toSaturday -= 7;
    const std::optional<QDateTime> saturday = CalendarMath::startOfDayAfter(today, toSaturday);
    return saturday ? daysFrom(*saturday, 2) : std::nullopt;
}

// "What did I have on Monday?", "Was stand am Freitag an?": a bare weekday asked about in the
// past tense is the last one.
std::optional<Period> pastWeekday(const QString& t, const QDateTime& now) {
    static const Regex ahead(u"\\b(?:nächste[nrs]?|kommende[nrs]?|diese[nrs]?|next|this|coming|nästa|kommande|"
                             "denna|jeden|every|varje)\\s+\\p{L}+"_s);
    const std::optional<NamedWeekday> weekday = weekdayNamed(t);
    if (!weekday || !pastTense(t) || find(ahead, t) || explicitDate(t, CalendarMath::startOfDay(now)))
        return std::nullopt;
    const std::optional<QDateTime> named = day(t, now);
    const QDateTime today = CalendarMath::startOfDay(now);
    if (!named || *named < today || CalendarMath::weekday(*named) != weekday->number)
        return std::nullopt;
    const std::optional<QDateTime> past = CalendarMath::startOfDayAfter(*named, -7);
    return past ? std::optional(Period{*past, *past, {}}) : std::nullopt;
}

// One end of a range of days: a weekday, a date with its month, or a day alone whose month the
// other end names ("vom 21. bis zum 23.12.", "December 21-23") or, where it has a day's mark
// ("vom 22. bis 24.", "from the 22nd to the 24th"), the month the range falls in.
struct RangeEnd {
    int weekday = 0;
    int day = 0;
    int month = 0;
    std::optional<int> year;
    bool marked = false;
};

QString monthAlternatives() {
    QStringList names;
    for (const Row& row : monthNames)
        names += row.names;
    return names.join(u'|');
}

QString weekdayAlternatives() {
    QStringList names;
    for (const Row& row : weekdays)
        names += row.names;
    return names.join(u'|');
}

// Weekdays as they are shortened in a range: "Mo–Mi", "Mon-Wed", "mån–ons".
const QString shortWeekdays =
    u"mo|di|mi|do|fr|sa|so|mon|tues?|wed|thu(?:rs?)?|fri|sat|sun|mån|tis|ons|tors?|fre|lör|sön"_s;

// Sunday = 1 … Saturday = 7, for a weekday's name or its short form; 0 for none.
int weekdayOfWord(const QString& word) {
    if (const int number = weekdayNumber(word))
        return number;
    static const QHash<QString, int> shortened{
        {u"so"_s, 1},  {u"sun"_s, 1},  {u"sön"_s, 1},   {u"mo"_s, 2},   {u"mon"_s, 2},  {u"mån"_s, 2},
        {u"di"_s, 3},  {u"tue"_s, 3},  {u"tues"_s, 3},  {u"tis"_s, 3},  {u"mi"_s, 4},   {u"wed"_s, 4},
        {u"ons"_s, 4}, {u"do"_s, 5},   {u"thu"_s, 5},   {u"thur"_s, 5}, {u"thurs"_s, 5}, {u"tor"_s, 5},
        {u"tors"_s, 5}, {u"fr"_s, 6},  {u"fri"_s, 6},   {u"fre"_s, 6},  {u"sa"_s, 7},   {u"sat"_s, 7},
        {u"lör"_s, 7}};
    return shortened.value(word, 0);
}

RangeEnd rangeEnd(const QString& written) {
    static const Regex weekdayName(u"^(?:"_s + weekdayAlternatives() + u")$"_s);
    static const Regex numeric(u"^(\\d{1,2})\\.\\s?(\\d{1,2})\\.(\\d{2,4})?"_s);
    static const Regex monthName(u"(?<![\\p{L}])("_s + monthAlternatives() + u")(?![\\p{L}])"_s);
    static const Regex dayMark(u"^\\d{1,2}(?:\\.|st|nd|rd|th|te[nr]?|:[ae])"_s);
    RangeEnd end;
    if (find(weekdayName, written)) {
        end.weekday = weekdayNumber(written);
        return end;
    }
    const QList<int> numbers = integers(written, nonDigits());
    if (numbers.isEmpty())
        return end;
    end.day = numbers[0];
    if (find(numeric, written) && numbers.size() >= 2) {
        end.month = numbers[1];
        if (numbers.size() >= 3)
            end.year = numbers[2] < 100 ? numbers[2] + 2000 : numbers[2];
        return end;
    }
    if (const std::optional<RegexMatch> month = find(monthName, written))
        end.month = monthNumber(month->group(1));
    if (numbers.size() >= 2 && numbers[1] >= 1901)
        end.year = numbers[1];
    end.marked = find(dayMark, written).has_value();
    return end;
}

const Regex& rangeOfDays() {
    static const Regex pattern = [] {
        const QString months = monthAlternatives();
        const QString dayMark = u"(?:\\.|st|nd|rd|th|te[nr]?|:[ae])?"_s;
        const QString end = u"(?:(?:"_s + weekdayAlternatives() + u")|\\d{1,2}\\.\\s?\\d{1,2}\\.(?:\\d{4}|\\d{2})?|"_s +
                            u"\\d{1,2}"_s + dayMark + u"\\s*(?:of\\s+)?(?:"_s + months + u")(?![\\p{L}])\\.?|(?:"_s + months +
                            u")(?![\\p{L}])\\.?\\s*(?:the\\s+)?\\d{1,2}(?:st|nd|rd|th)?(?!\\d)|\\d{1,2}"_s + dayMark +
                            u")(?:,?\\s+\\d{4}(?!\\d))?"_s;
        return Regex(u"(?<![\\p{L}\\d.])(?:(vom|von|from|between|zwischen|mellan|från)\\s+(?:(?:dem|the|den)\\s+)?)?("_s +
                     end + u")\\s*(bis(?:\\s+einschließlich)?|to|till|until|through|thru|-|–|und|and|och)\\s*"
                           u"(?:(?:dem|zum|the|den)\\s+)?("_s + end + u")(?![\\p{L}\\d])"_s);
    }();
    return pattern;
}

// "Mo–Mi", "von Mo bis Mi", "Mon-Wed", "mån–ons": short weekdays make a range only with a dash
// or with the words that open one. Groups: first, last.
const Regex& shortWeekdayRange() {
    static const Regex pattern = [] {
        const QString day = u"("_s + weekdayAlternatives() + u"|"_s + shortWeekdays + u")\\.?"_s;
        return Regex(u"(?<![\\p{L}\\d])(?:"_s + day + u"\\s*[-–—]\\s*"_s + day +
                     u"|(?:von|vom|from|från|zwischen|between|mellan)\\s+"_s + day +
                     u"\\s+(?:bis|to|till|until|through|und|and|och)\\s+"_s + day + u")(?![\\p{L}\\d])"_s);
    }();
    return pattern;
}

// "zwischen Weihnachten und Neujahr", "from Christmas Eve to New Year's Eve", "mellan jul och nyår".
// Groups: first, last.
const Regex& holidayRange() {
    static const Regex pattern = [] {
        const QString holiday =
            u"(heiligabend|weihnachten|silvester|neujahr|christmas\\s+eve|christmas(?:\\s+day)?|new\\s+year['’]?s\\s+eve|"
            "new\\s+year['’]?s(?:\\s+day)?|new\\s+year|julafton|juldagen|jul|nyårsafton|nyårsdagen|nyår)"_s;
        return Regex(u"(?<![\\p{L}])(?:zwischen|between|mellan|von|vom|from|från)\\s+(?:(?:dem|the)\\s+)?"_s + holiday +
                     u"\\s+(?:und|and|och|bis(?:\\s+zu[mr]?)?|to|till|until|through)\\s+(?:(?:dem|the)\\s+)?"_s + holiday +
                     u"(?![\\p{L}])"_s);
    }();
    return pattern;
}

RangeEnd holidayEnd(const QString& name) {
    static const Regex eve(u"heiligabend|christmas\\s+eve|julafton"_s);
    static const Regex newYearsEve(u"silvester|new\\s+year['’]?s\\s+eve|nyårsafton"_s);
    static const Regex newYear(u"neujahr|new\\s+year|nyår"_s);
    if (find(eve, name))
        return RangeEnd{.day = 24, .month = 12};
    if (find(newYearsEve, name))
        return RangeEnd{.day = 31, .month = 12};
    if (find(newYear, name))
        return RangeEnd{.day = 1, .month = 1};
    return RangeEnd{.day = 25, .month = 12};
}

// The day a range's end names, from `from` on: a date without a year is its next one.
std::optional<QDateTime> endDay(const RangeEnd& end, const QDateTime& from) {
    const QTimeZone zone = from.timeZone();
    if (end.year)
        return CalendarMath::dayOf(*end.year, end.month, end.day, zone);
    const int year = CalendarMath::year(from);
    for (const int candidate : {year, year + 1})
        if (const std::optional<QDateTime> day = CalendarMath::dayOf(candidate, end.month, end.day, zone);
            day && *day >= from)
            return day;
    return std::nullopt;
}

std::optional<Period> between(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to) {
    if (!from || !to || *to < *from || from->daysTo(*to) > 366)
        return std::nullopt;
    return Period{*from, *to, {}};
}

// From one weekday to another: the coming ones, or in a question about days gone by the last ones.
std::optional<Period> weekdaysBetween(int first, int last, bool past, const QDateTime& today) {
    const int span = (last - first + 7) % 7;
    const int sinceFirst = (CalendarMath::weekday(today) - first + 7) % 7;
    const int ahead = past ? -sinceFirst - (sinceFirst == 0 ? 7 : 0) : (7 - sinceFirst) % 7;
    const std::optional<QDateTime> from = CalendarMath::startOfDayAfter(today, ahead);
    return from ? between(from, CalendarMath::startOfDayAfter(*from, span)) : std::nullopt;
}

// Days of the month without their month ("vom 22. bis 24."): this month's where they are still
// to come or under way, else next month's; in a question about days gone by, this month's where
// they have begun, else last month's.
std::optional<Period> daysOfAMonth(int first, int last, bool past, const QDateTime& today) {
    const QDate thisMonth(today.date().year(), today.date().month(), 1);
    for (const int months : past ? std::array<int, 2>{0, -1} : std::array<int, 2>{0, 1}) {
        const QDate month = thisMonth.addMonths(months);
        const QDate lastMonth = last >= first ? month : month.addMonths(1);
        const std::optional<QDateTime> from = CalendarMath::dayOf(month.year(), month.month(), first, today.timeZone());
        const std::optional<QDateTime> to =
            CalendarMath::dayOf(lastMonth.year(), lastMonth.month(), last, today.timeZone());
        if (!from || !to)
            continue;
        if (past ? *from <= today : *to >= today)
            return between(from, to);
    }
    return std::nullopt;
}

// From one date to another. Without a year: the range under way or still to come, or in a
// question about days gone by the last one begun.
std::optional<Period> datesBetween(RangeEnd first, RangeEnd last, bool past, const QDateTime& today) {
    if (!first.month && !last.month)
        return first.marked && last.marked ? daysOfAMonth(first.day, last.day, past, today) : std::nullopt;
    if (!first.month)
        first.month = last.month;
    if (!last.month)
        last.month = first.month;
    if (!first.year && last.year)
        first.year = first.month <= last.month ? *last.year : *last.year - 1;
    if (first.year) {
        const std::optional<QDateTime> from = CalendarMath::dayOf(*first.year, first.month, first.day, today.timeZone());
        return from ? between(from, endDay(last, *from)) : std::nullopt;
    }
    if (past) {
        const std::optional<QDateTime> from = endDay(first, CalendarMath::addDays(today, -366).value_or(today));
        return from ? between(from, endDay(last, *from)) : std::nullopt;
    }
    const int year = CalendarMath::year(today);
    for (const int candidate : {year - 1, year, year + 1}) {
        const std::optional<QDateTime> from = CalendarMath::dayOf(candidate, first.month, first.day, today.timeZone());
        if (!from)
            continue;
        const std::optional<QDateTime> to = endDay(last, *from);
        if (to && *to >= today)
            return between(from, to);
    }
    return std::nullopt;
}

std::optional<Period> rangeAsked(const QString& t, const QDateTime& now) {
    const QDateTime today = CalendarMath::startOfDay(now);
    if (const std::optional<RegexMatch> match = find(holidayRange(), t))
        return datesBetween(holidayEnd(match->group(1)), holidayEnd(match->group(2)), pastTense(t), today);
    if (const std::optional<RegexMatch> match = find(shortWeekdayRange(), t)) {
        const int first = weekdayOfWord(match->group(1) + match->group(3));
        const int last = weekdayOfWord(match->group(2) + match->group(4));
        if (first && last)
            return weekdaysBetween(first, last, pastTense(t), today);
    }
    const std::optional<RegexMatch> match = find(rangeOfDays(), t);
    if (!match)
        return std::nullopt;
    RangeEnd first = rangeEnd(match->group(2));
    RangeEnd last = rangeEnd(match->group(4));
    // "den 22 till den 24", "den 22–24": in Swedish "den" marks a day of the month.
    static const Regex swedishDays(
        u"(?<![\\p{L}])den\\s+\\d{1,2}(?::[ae])?\\s*(?:till|-|–|och)\\s*(?:den\\s+)?\\d{1,2}(?::[ae])?(?![\\p{L}\\d.])"_s);
    if (find(swedishDays, t))
        first.marked = last.marked = true;
    static const Regex listing(u"^(?:und|and|och)$"_s);
    const bool listed = find(listing, match->group(3)) && match->group(1).isEmpty();
    static const Regex betweenWords(u"^(?:between|zwischen|mellan)$"_s);
    if (find(listing, match->group(3)) && !listed && !find(betweenWords, match->group(1)))
        return std::nullopt;
    std::optional<Period> period;
    if (first.weekday && last.weekday)
        period = weekdaysBetween(first.weekday, last.weekday, pastTense(t), today);
    else if (!first.weekday && !last.weekday)
        period = datesBetween(first, last, pastTense(t), today);
    if (period && listed)
        period->only = {period->first.date(), period->last.date()};
    return period;
}

// "vorletzte Woche", "the week after next", "early next week": Monday to Sunday of a week before
// or after this one, or the first three days of next week, its middle three ("Mitte nächster
// Woche") or its last four ("late next week", "i slutet av nästa vecka").
struct WeekAroundForm {
    Regex words;
    int weeks;
    int fromMonday;
    int days;
};

const std::array<WeekAroundForm, 5>& weekAroundForms() {
    static const std::array<WeekAroundForm, 5> forms{{
        {Regex(u"\\bvorletzte[nr]?\\s+woche\\b|\\bweek\\s+before\\s+last\\b|\\bförrförra\\s+veckan?\\b"_s), -2, 0, 7},
        {Regex(u"\\bübernächste[nr]?\\s+woche\\b|\\bweek\\s+after\\s+next\\b|\\bveckan\\s+efter\\s+nästa\\b|"
               "\\bnästnästa\\s+vecka\\b"_s),
         2, 0, 7},
        {Regex(u"\\b(?:anfang|beginn)\\s+(?:der\\s+)?nächste[nr]?\\s+woche\\b|\\b(?:early|(?:the\\s+)?(?:beginning|start)\\s+"
               "of)\\s+next\\s+week\\b|\\bbörjan\\s+av\\s+nästa\\s+vecka\\b|\\btidigt\\s+nästa\\s+vecka\\b"_s),
         1, 0, 3},
        {Regex(u"\\bmitte\\s+(?:der\\s+)?nächste[nr]?\\s+woche\\b|\\b(?:mid|(?:the\\s+)?middle\\s+of)[\\s-]+next\\s+week\\b|"
               "\\bmitten\\s+av\\s+nästa\\s+vecka\\b"_s),
         1, 1, 3},
        {Regex(u"\\bende\\s+(?:der\\s+)?nächste[nr]?\\s+woche\\b|\\b(?:late|(?:the\\s+)?end\\s+of)\\s+next\\s+week\\b|"
               "\\bslutet\\s+av\\s+nästa\\s+vecka\\b|\\bsent\\s+nästa\\s+vecka\\b"_s),
         1, 3, 4},
    }};
    return forms;
}

std::optional<Period> weekAround(const QString& t, const QDateTime& today) {
    for (const WeekAroundForm& form : weekAroundForms()) {
        if (!find(form.words, t))
            continue;
        const std::optional<QDateTime> first =
            CalendarMath::startOfDayAfter(today, 7 * form.weeks - fromMonday(today) + form.fromMonday);
        return first ? daysFrom(*first, form.days) : std::nullopt;
    }
    return std::nullopt;
}

// "in den nächsten drei Tagen", "over the next 3 days", "de närmaste tre dagarna", "the next two
// weeks". Groups: the count, days, weeks.
const Regex& nextDaysWords() {
    static const Regex pattern(u"\\b(?:nächsten|kommenden|next|coming|närmaste|kommande|nästa)\\s+"_s + countWords +
                               u"\\s+(?:(tage|tagen|days|dagarna|dagar)|(wochen|weeks|veckorna|veckor))\\b"_s);
    return pattern;
}

// As many days as the question counts, from today on.
std::optional<Period> nextDays(const QString& t, const QDateTime& today) {
    const std::optional<RegexMatch> match = find(nextDaysWords(), t);
    if (!match)
        return std::nullopt;
    const int days = countOf(match->group(1)) * (match->group(3).isEmpty() ? 1 : 7);
    if (days < 1 || days > 366)
        return std::nullopt;
    return daysFrom(today, days);
}

// "im Januar", "in February 2027", "i januari": a month named after its preposition, with no
// day after it. Groups: the month, the year.
const Regex& namedMonth() {
    static const Regex pattern(
        u"(?<![\\p{L}\\d.])(?:im|in|i|during|für|for|throughout|under|hela)\\s+(?:(?:the\\s+)?month\\s+of\\s+)?"
        "(januar|january|januari|februar|february|februari|märz|maerz|march|mars|april|mai|may|maj|juni|june|juli|"
        "july|august|augusti|september|oktober|october|november|dezember|december)(?:\\s+(\\d{4}))?(?![\\p{L}\\d])"
        "(?!\\.?\\s*\\d)"_s);
    return pattern;
}

// "diesen Monat", "next month", "förra månaden". Groups: this, next, last.
const Regex& relativeMonth() {
    static const Regex pattern(
        u"(?<![\\p{L}])(?:(diese[nrs]?|this|denna|den\\s+här)|(nächste[nrs]?|kommende[nrs]?|next|coming|nästa|kommande)|"
        "(letzte[nrs]?|vergangene[nrs]?|vorige[nrs]?|last|past|previous|förra))\\s+(?:monat|month|månad(?:en)?)"
        "(?![\\p{L}])"_s);
    return pattern;
}

// The whole month asked about: one named without a year is this year's where it is under way
// or to come, else next year's; in a question about days gone by the last one begun.
std::optional<Period> monthAsked(const QString& t, const QDateTime& today) {
    const QDate date = today.date();
    QDate first;
    if (const std::optional<RegexMatch> match = find(namedMonth(), t)) {
        const int month = monthNumber(match->group(1));
        int year = date.year();
        if (!match->group(2).isEmpty())
            year = number(match->group(2));
        else if (pastTense(t) ? month > date.month() : month < date.month())
            year += pastTense(t) ? -1 : 1;
        first = QDate(year, month, 1);
    } else if (const std::optional<RegexMatch> relative = find(relativeMonth(), t)) {
        const int months = !relative->group(1).isEmpty() ? 0 : !relative->group(2).isEmpty() ? 1 : -1;
        first = QDate(date.year(), date.month(), 1).addMonths(months);
    }
    if (!first.isValid())
        return std::nullopt;
    const std::optional<QDateTime> from = CalendarMath::dayOf(first.year(), first.month(), 1, today.timeZone());
    return from ? daysFrom(*from, first.daysInMonth()) : std::nullopt;
}

// Period words no reader reads: counted or qualified days, weeks, months, years and quarters
// ("in den nächsten Tagen", "dieses Jahr"), seasons and holidays from school ("im Sommer", "over
// the holidays"), "i år".
const Regex& periodWords() {
    static const Regex pattern(
        u"(?<![\\p{L}\\d-])(?:(?:in|im|über|during|over|for|within|innerhalb|i|under|på|the|den|der|dem|die|das|de)\\s+){0,2}"
        "(?:nächste[nrs]?|kommende[nrs]?|letzte[nrs]?|vergangene[nrs]?|vorige[nrs]?|diese[nrs]?|ganze[nrs]?|paar|"
        "wenige[nr]?|next|coming|last|past|previous|this|whole|few|couple\\s+of|several|närmaste|kommande|senaste|förra|"
        "denna|detta|nästa|hela|några)\\s+(?:(?:\\d+|\\p{L}+)\\s+)?"
        "(?:tage|tagen|days|dagarna|dagar|wochen|weeks|veckorna|veckor|monate|monaten|monat|months?|månad|månaden|"
        "månader|månaderna|jahr|jahre|jahren|years?|år|året|quartal|quarter|kvartal|kvartalet)(?![\\p{L}\\d-])|"
        "(?<![\\p{L}\\d-])(?:im|in|i|during|this|next|last|diesen|nächsten|letzten|till|på|über|over|the|den)\\s+"
        "(?:the\\s+)?(?:frühling|frühjahr|sommer|herbst|winter|spring|summer|autumn|våren|vår|sommaren|sommar|hösten|"
        "höst|vintern|vinter|(?:sommer|oster|herbst|weihnachts|winter|pfingst)?ferien|holidays|semestern|"
        "(?:jul|sommar|sport|höst|påsk)?lovet)(?![\\p{L}\\d-])|(?<![\\p{L}\\d-])i\\s+år(?![\\p{L}\\d-])"_s);
    return pattern;
}

// The readers whose words hold period words they read: "in 3 Tagen", "vor 2 Tagen", "the next
// 3 days", "nächsten Monat".
const std::array<const Regex*, 5>& periodReaders() {
    static const Regex daysAhead(daysAheadWords);
    static const std::array<const Regex*, 5> readers{&daysAhead, &daysAgo(), &inWeeks(), &nextDaysWords(),
                                                     &relativeMonth()};
    return readers;
}

bool overlaps(const RegexMatch& one, const RegexMatch& other) {
    return one.start < other.start + other.length && other.start < one.start + one.length;
}

}

std::optional<QString> unreadPeriod(const QString& text) {
    const QString t = TextFold::lower(text);
    for (const RegexMatch& words : periodWords().allMatches(t)) {
        const bool read = std::any_of(periodReaders().begin(), periodReaders().end(), [&](const Regex* reader) {
            const std::vector<RegexMatch> found = reader->allMatches(t);
            return std::any_of(found.begin(), found.end(), [&](const RegexMatch& r) { return overlaps(r, words); });
        });
        if (!read)
            return TextFold::trimmed(t.size() == text.size() ? text.mid(words.start, words.length) : words.text(),
                                     u" ,."_s);
    }
    return std::nullopt;
}

std::optional<QString> bareNumberRange(const QString& text) {
    static const Regex range(
        u"(?i)(?<![\\p{L}\\d.:/,-])(?<!den\\s)\\d{1,2}\\s*(?:-|–|bis|to|till)\\s*\\d{1,2}(?![\\p{L}\\d.:/,-])"
        "(?!\\s*(?:uhr|[ap]\\.?m\\b|o['’]clock|h\\b))"_s);
    const std::optional<RegexMatch> match = find(range, text);
    return match ? std::optional(match->text()) : std::nullopt;
}

bool namesOnlyWhen(const QString& words) {
    static const std::array<Regex, 5> when{
        Regex(u"(?i)\\b(?:vorgestern|gestern|yesterday|i\\s?går|i\\s?förrgår)\\b|\\b(?:the\\s+)?day\\s+before\\s+"
              "yesterday\\b"_s),
        Regex(daysAheadWords),
        Regex(dayLeadWords),
        Regex(dayWords),
        Regex(u"(?i)(?<![\\p{L}\\d-])(?:(?:diese|nächste|kommende|letzte|vergangene|vorige)n?|this|next|last|nästa|"
              "förra|denna)\\s+(?:woche|week|veckan?)(?![\\p{L}\\d-])|\\b(?:wochenende|weekend|helgen)\\b"_s),
    };
    static const Regex filler(
        u"(?i)(?<![\\p{L}\\d-])(?:denn|so|alles|eigentlich|noch|da|dann|genau|bitte|nochmal|vor|an|los|geplant|"
        "eingetragen|im|in|am|um|von|vom|bis|zum|zur|zwischen|und|den|der|dem|die|das|kalender|meinem|für|über|ab|"
        "ganze[nrs]?|termine?|the|my|calendar|schedule)(?![\\p{L}\\d-])"_s);
    const QString t = TextFold::lower(words);
    QString rest = t;
    for (const Regex* reader : {&rangeOfDays(), &shortWeekdayRange(), &holidayRange(), &namedMonth(), &relativeMonth(),
                                &nextDaysWords(), &daysAgo(), &inWeeks(), &periodWords(), &unreadPhrase(),
                                &looseUnreadPhrase()})
        rest = blanked(rest, *reader);
    for (const Regex& pattern : when)
        rest = blanked(rest, pattern);
    for (const WeekAroundForm& form : weekAroundForms())
        rest = blanked(rest, form.words);
    rest = blanked(rest, dayOfMonthAlone());
    rest = withoutWhen(rest);
    static const Regex letter(u"\\p{L}"_s);
    return rest != t && !letter.matches(blanked(rest, filler));
}

std::optional<Period> askedPeriod(const QString& text, const QDateTime& now) {
    const QString t = TextFold::lower(text);
    const QDateTime today = CalendarMath::startOfDay(now);
    for (const auto reader : {weekAround, lastWeek, monthAsked, nextDays})
        if (std::optional<Period> period = reader(t, today))
            return period;
    if (std::optional<Period> period = rangeAsked(t, now))
        return period;
    if (std::optional<Period> period = weekend(t, today))
        return period;
    return pastWeekday(t, now);
}

}
