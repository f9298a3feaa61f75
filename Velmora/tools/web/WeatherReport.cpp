/*
 * Turns a forecast and a question into a Markdown answer by matching words and patterns in the
 * lower-cased message. answer first tries hourRange and lists single hours; if the message names
 * no hours, or the forecast has none in that span, dayAnswer takes over with the days from range
 * and may add a closing line. The time can come from another message, while wind details and the
 * closing line depend on the prompt. The tests in explicitRange and hourRange run in a fixed
 * order, because some wordings contain others.
 */
#include "tools/web/WeatherReport.h"

#include "platform/text/DateFormatter.h"
#include "platform/text/NumberFormatter.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QTimeZone>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The words are lower case because namedWeekday looks for them in folded text.
struct Weekday {
    const char* word;
    int number;  // 1 = Sunday … 7 = Saturday
};

// Searched in this order: all German names, then English, then Swedish.
constexpr Weekday weekdays[] = {
    {"sonntag", 1}, {"montag", 2},    {"dienstag", 3},  {"mittwoch", 4}, {"donnerstag", 5}, {"freitag", 6},
    {"samstag", 7}, {"sunday", 1},    {"monday", 2},    {"tuesday", 3},  {"wednesday", 4},  {"thursday", 5},
    {"friday", 6},  {"saturday", 7},  {"söndag", 1},    {"måndag", 2},   {"tisdag", 3},     {"onsdag", 4},
    {"torsdag", 5}, {"fredag", 6},    {"lördag", 7},
};

// German, English and Swedish, clockwise from north.
constexpr std::array<std::array<const char*, 3>, 8> compassWords{{
    {"Nord", "north", "nord"},
    {"Nordost", "northeast", "nordost"},
    {"Ost", "east", "ost"},
    {"Südost", "southeast", "sydost"},
    {"Süd", "south", "syd"},
    {"Südwest", "southwest", "sydväst"},
    {"West", "west", "väst"},
    {"Nordwest", "northwest", "nordväst"},
}};

// The lookbehind keeps the greeting "guten morgen" from being read as tomorrow. The pattern
// expects lower-cased text and is shared by explicitRange and hourRange.
const QString tomorrowPattern = u"(?<!guten )\\bmorgen\\b|\\btomorrow\\b|\\bi morgon\\b"_s;

// Matches parts of words and respects case, so callers pass folded text and "regen" is also found
// in "regenschirm".
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

// 1 = Sunday … 7 = Saturday.
int weekdayNumber(const QDate& day) {
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    return day.dayOfWeek() % 7 + 1;
}

// The offset is added to the date before midnight is looked up, so the span starts at a true start
// of day even when a clock change lies in between.
WeatherReport::DaySpan days(const QDateTime& now, int offset, int count, std::optional<QString> label = std::nullopt) {
    return {now.date().addDays(offset).startOfDay(now.timeZone()), count, std::move(label)};
}

// The order of the table decides, not the order in the message: "Montag oder Sonntag" gives
// Sunday, as "sonntag" is tried first.
std::optional<int> namedWeekday(const QString& text) {
    for (const Weekday& weekday : weekdays) {
        if (text.contains(QString::fromUtf8(weekday.word)))
            return weekday.number;
    }
    return std::nullopt;
}

// from and to are hours counted from base and may leave the day: -1 lies before midnight, and 31
// is normally 7 in the morning of the next day.
WeatherReport::HourSpan hours(const QDateTime& base, int from, int to, int step, QString label) {
    return {base.addSecs(from * 3600), base.addSecs(to * 3600), step, std::move(label)};
}

// Shows the hour before the named one, the hour itself and the one after: "um 15 Uhr" gives 14 to
// 17 with the end excluded, so 14, 15 and 16. A number above 23 is not taken as a time.
std::optional<WeatherReport::HourSpan> clockTime(const QString& text, const QDateTime& base) {
    static const Regex atHour(u"\\b(um|at|kl\\.?|klockan)\\s*(\\d{1,2})"_s);
    const auto match = atHour.firstMatch(text);
    if (!match)
        return std::nullopt;
    const int hour = match->group(2).toInt();
    if (hour > 23)
        return std::nullopt;
    const QString h = QString::number(hour);
    return hours(base, hour - 1, hour + 2, 1,
                 Lang::t(u"Um "_s + h + u" Uhr"_s, u"Around "_s + h + u":00"_s, u"Kring kl "_s + h));
}

// Place label up to its first comma.
QString shownPlace(const QString& label) {
    return label.section(u',', 0, 0);
}

// A label replaces the general word: "**This weekend in Berlin:**" instead of "**Weather in
// Berlin:**".
QString heading(const std::optional<QString>& label, const QString& place) {
    if (!label)
        return Lang::t(u"**Wetter in "_s, u"**Weather in "_s, u"**Väder i "_s) + place + u":**"_s;
    return u"**"_s + *label + Lang::t(u" in "_s, u" in "_s, u" i "_s) + place + u":**"_s;
}

QString directionPart(std::optional<double> degrees) {
    const std::optional<QString> word = WeatherReport::direction(degrees);
    return word ? Lang::t(u" aus "_s, u" from the "_s, u" från "_s) + *word : QString();
}

// Night is a fixed span from 18:00 to 6:59, whatever the season. Codes from 2 up are left out
// because their words do not speak of the sun, so they fit by night as well.
bool isNight(const WeatherTool::Hour& hour) {
    const int clock = hour.date.time().hour();
    return (clock < 7 || clock > 17) && hour.code < 2;
}

QString hourLine(const WeatherTool::Hour& hour, Lang lang, bool windAsked, const QLocale& clockLocale) {
    QString icon = WeatherTool::icon(hour.code);
    QString words = WeatherTool::describe(hour.code, lang);
    if (isNight(hour)) {
        icon = u"🌙"_s;
        if (hour.code == 0)
            words = Lang::t(u"klar"_s, u"clear"_s, u"klart"_s);
        else if (hour.code == 1)
            words = Lang::t(u"überwiegend klar"_s, u"mostly clear"_s, u"mestadels klart"_s);
    }
    QString line = icon + u" **"_s + clockLocale.toString(hour.date.time(), QLocale::ShortFormat) + u"** – "_s +
                   QString::number(hour.temp) + u" °C, "_s + words;
    // A chance of rain below 20 percent is left out to keep the line short.
    if (hour.rainChance >= 20)
        line += Lang::t(u", Regen "_s, u", rain "_s, u", regn "_s) + QString::number(hour.rainChance) + u" %"_s;
    if (windAsked)
        line += u", "_s + WeatherReport::speed(hour.wind, lang) + directionPart(hour.windDeg);
    return line;
}

// The step counts entries, not clock hours: with hourly entries the night span from 21 to 31 and
// step 2 shows 21, 23, 1, 3 and 5 o'clock. The step must be above zero, or the loop would not end.
QString hourAnswer(const QList<WeatherTool::Hour>& selected, const WeatherReport::HourSpan& span,
                   const QString& place, Lang lang, bool windAsked, const QLocale& clockLocale) {
    QString text = heading(span.label, place) + u"\n"_s;
    for (qsizetype i = 0; i < selected.size(); i += span.step)
        text += u"\n"_s + hourLine(selected.at(i), lang, windAsked, clockLocale);
    return text;
}

// Today and tomorrow are recognised only when date is exactly midnight in the time zone of now;
// another moment of the same day gets the weekday name. The first letter is raised because Swedish
// weekday names are written in lower case.
QString dayName(const QDateTime& date, const QDateTime& now, Lang lang) {
    const QDate today = now.date();
    if (date == today.startOfDay(now.timeZone()))
        return Lang::t(u"Heute"_s, u"Today"_s, u"I dag"_s);
    if (date == today.addDays(1).startOfDay(now.timeZone()))
        return Lang::t(u"Morgen"_s, u"Tomorrow"_s, u"I morgon"_s);
    const QString weekday = DateFormatter::withPattern(date, u"EEEE"_s, lang.locale(), date.timeZone());
    return weekday.left(1).toUpper() + weekday.mid(1);
}

QString dayLine(const WeatherTool::Day& day, const QDateTime& now, Lang lang, bool windAsked) {
    QString line = WeatherTool::icon(day.code) + u" **"_s + dayName(day.date, now, lang) + u"**, "_s +
                   DateFormatter::withSkeleton(day.date, u"dMMM"_s, lang.locale(), day.date.timeZone()) + u": "_s +
                   WeatherTool::describe(day.code, lang) + u", "_s + QString::number(day.tmin) +
                   Lang::t(u" bis "_s, u" to "_s, u" till "_s) + QString::number(day.tmax) + u" °C"_s;
    if (day.rain >= 0.1)
        line += u", "_s + NumberFormatter::decimal(day.rain, lang.locale(), 0, 1) + u" mm"_s;
    // Asked-for wind gets its own line under the day. Otherwise only gusts from 60 km/h are
    // mentioned, so strong wind shows up without being asked for.
    if (windAsked)
        line += u"\n💨 "_s + WeatherReport::windText(day.wind, day.gust, day.windDeg, lang);
    else if (day.gust >= 60)
        line += Lang::t(u", Sturmböen bis "_s, u", gale gusts up to "_s, u", stormbyar upp till "_s) +
                WeatherReport::speed(day.gust, lang);
    return line;
}

// Covers the same codes that WeatherTool::describe calls snow or snow showers; the two must change
// together.
bool isSnow(qint64 code) {
    return (code >= 71 && code <= 77) || code == 85 || code == 86;
}

// The first of the days with the largest value.
const WeatherTool::Day& firstLargest(const QList<WeatherTool::Day>& days, qint64 WeatherTool::Day::*field) {
    // The list must not be empty, and the returned reference is valid only as long as the list.
    // The strict comparison keeps the earlier day on a tie.
    const WeatherTool::Day* best = &days.first();
    for (const WeatherTool::Day& day : days) {
        if (day.*field > best->*field)
            best = &day;
    }
    return *best;
}

// Only one closing line is given, chosen in the order wind, snow, rain, warmest day, so a question
// about snow and rain gets the snow count. The windiest and warmest day need at least two days to
// compare; the snow and rain counts are also given for a single day.
std::optional<QString> closingLine(const QList<WeatherTool::Day>& selected, const QString& prompt,
                                   const QDateTime& now, Lang lang, bool windAsked) {
    const QString text = TextFold::lower(prompt);
    if (windAsked) {
        if (selected.size() < 2)
            return std::nullopt;
        const WeatherTool::Day& windiest = firstLargest(selected, &WeatherTool::Day::gust);
        const QString day = dayName(windiest.date, now, lang);
        const QString gust = WeatherReport::speed(windiest.gust, lang);
        return Lang::t(u"Am windigsten: "_s + day + u" mit Böen bis "_s + gust + u"."_s,
                       u"Windiest: "_s + day + u" with gusts up to "_s + gust + u"."_s,
                       u"Blåsigast: "_s + day + u" med byar upp till "_s + gust + u"."_s);
    }
    if (containsAny(text, {"schnee", "schnei", "snow", "snö"})) {
        const QString n = QString::number(std::count_if(selected.cbegin(), selected.cend(),
                                                         [](const auto& day) { return isSnow(day.code); }));
        if (n == u"0"_s)
            return Lang::t(u"Schnee ist in diesem Zeitraum nicht vorhergesagt."_s,
                           u"No snow is forecast for this period."_s, u"Ingen snö väntas under perioden."_s);
        return Lang::t(u"Schnee an "_s + n + u" Tag(en)."_s, u"Snow on "_s + n + u" day(s)."_s,
                       u"Snö "_s + n + u" dag(ar)."_s);
    }
    if (containsAny(text, {"regen", "regne", "regenschirm", "rain", "umbrella", "regn", "paraply"})) {
        // A day counts as rainy from 1 mm, while dayLine shows amounts from 0.1 mm. A day with 0.4
        // mm thus lists its rain but does not add to this count.
        const QString r = QString::number(std::count_if(selected.cbegin(), selected.cend(),
                                                         [](const auto& day) { return day.rain >= 1.0; }));
        const QString all = QString::number(selected.size());
        if (r == u"0"_s)
            return Lang::t(u"Nennenswerter Regen ist nicht vorhergesagt."_s, u"No significant rain is forecast."_s,
                           u"Inget nämnvärt regn väntas."_s);
        return Lang::t(u"Regen an "_s + r + u" von "_s + all + u" Tag(en)."_s,
                       u"Rain on "_s + r + u" of "_s + all + u" day(s)."_s,
                       u"Regn "_s + r + u" av "_s + all + u" dag(ar)."_s);
    }
    if (selected.size() < 2)
        return std::nullopt;
    const WeatherTool::Day& warmest = firstLargest(selected, &WeatherTool::Day::tmax);
    const QString day = dayName(warmest.date, now, lang);
    const QString tmax = QString::number(warmest.tmax);
    return Lang::t(u"Am wärmsten: "_s + day + u" mit "_s + tmax + u" °C."_s,
                   u"Warmest: "_s + day + u" at "_s + tmax + u" °C."_s,
                   u"Varmast: "_s + day + u" med "_s + tmax + u" °C."_s);
}

// The days come from when, but wind details and the closing line come from prompt. This lets a
// follow-up such as "and the wind?" keep the earlier time span and still change what is shown.
QString dayAnswer(const WeatherTool::Forecast& forecast, const QString& prompt, const QString& when, Lang lang,
                  const QDateTime& now) {
    const WeatherReport::DaySpan span = WeatherReport::range(when, now);
    const bool windAsked = WeatherReport::asksWind(prompt);
    // The end is the midnight after the last day and is excluded below. It is found through the
    // date, not by adding 24 hours per day, so a clock change inside the span does not shift it.
    const QDateTime end = span.from.date().addDays(span.days).startOfDay(span.from.timeZone());
    QList<WeatherTool::Day> selected;
    for (const WeatherTool::Day& day : forecast.days) {
        if (day.date >= span.from && day.date < end)
            selected.append(day);
    }
    if (selected.isEmpty())
        return Lang::t(u"Für diesen Zeitraum gibt es noch keine Vorhersage (höchstens 14 Tage im Voraus)."_s,
                       u"There's no forecast for that period yet (at most 14 days ahead)."_s,
                       u"Det finns ingen prognos för den perioden än (högst 14 dagar framåt)."_s);
    QString text = heading(span.label, shownPlace(forecast.place)) + u"\n"_s;
    for (const WeatherTool::Day& day : selected)
        text += u"\n"_s + dayLine(day, now, lang, windAsked);
    if (const auto closing = closingLine(selected, prompt, now, lang, windAsked))
        text += u"\n\n"_s + *closing;
    return text;
}

}

namespace WeatherReport {

std::optional<DaySpan> explicitRange(const QString& message, const QDateTime& now) {
    static const Regex weekend(u"wochenende|weekend|helgen"_s);
    static const Regex nextWeek(u"nächste woche|naechste woche|kommende woche|next week|nästa vecka"_s);
    static const Regex thisWeek(u"diese woche|this week|denna vecka|i veckan"_s);
    static const Regex comingDays(u"nächsten tage|kommenden tage|next (few )?days|coming days|kommande dagar|närmaste dagarna|"
                                  u"ganze woche|14 tage|zwei wochen"_s);
    static const Regex tomorrow(tomorrowPattern + u"|\\bimorgon\\b"_s);
    static const Regex today(u"\\b(heute|today|idag|i dag|jetzt|gerade|now|nu)\\b"_s);
    const QString text = TextFold::lower(message);
    const int weekday = weekdayNumber(now.date());
    // Must come before the week tests: "next weekend" contains "next week" and "this weekend"
    // contains "this week". On a Wednesday (4) the span starts 7 - 4 = 3 days ahead, on Saturday;
    // on a Sunday only that day is left.
    if (weekend.matches(text)) {
        const QString label = Lang::t(u"Am Wochenende"_s, u"This weekend"_s, u"I helgen"_s);
        if (weekday == 1)
            return days(now, 0, 1, label);
        return weekday == 7 ? days(now, 0, 2, label) : days(now, 7 - weekday, 2, label);
    }
    if (nextWeek.matches(text)) {
        // Days until the next Monday: Wednesday (4) gives 5 and Sunday (1) gives 8 % 7 = 1. On a
        // Monday the result is 0, which is turned into 7 so that the current week is not meant.
        const int ahead = (9 - weekday) % 7;
        return days(now, ahead == 0 ? 7 : ahead, 7, Lang::t(u"Nächste Woche"_s, u"Next week"_s, u"Nästa vecka"_s));
    }
    if (thisWeek.matches(text))
        return days(now, 0, weekday == 1 ? 1 : 9 - weekday,
                    Lang::t(u"Diese Woche"_s, u"This week"_s, u"Denna vecka"_s));
    if (comingDays.matches(text))
        return days(now, 0, text.contains(u"14"_s) || text.contains(u"zwei wochen"_s) ? 14 : 7);
    // Must be tested before tomorrow, because "day after tomorrow" also contains that word.
    if (containsAny(text, {"übermorgen", "day after tomorrow", "i övermorgon"}))
        return days(now, 2, 1);
    if (tomorrow.matches(text))
        return days(now, 1, 1);
    if (const std::optional<int> named = namedWeekday(text))
        return days(now, (*named - weekday + 7) % 7, 1);
    if (today.matches(text))
        return days(now, 0, 1);
    return std::nullopt;
}

DaySpan range(const QString& message, const QDateTime& now) {
    if (std::optional<DaySpan> span = explicitRange(message, now))
        return *span;
    const bool weatherWords = containsAny(TextFold::lower(message), {"schnee", "schnei", "regen", "regne", "snow",
                                                                     "rain", "snö", "regn", "sturm", "storm", "frost"});
    return days(now, 0, weatherWords ? 7 : 3);
}

// The base is midnight of today, or of tomorrow when the message says so, so "morgen abend" means
// tomorrow from 17:00 to midnight. A named part of the day wins over a clock time, which is tried
// last.
std::optional<HourSpan> hourRange(const QString& message, const QDateTime& now) {
    static const Regex tomorrow(tomorrowPattern);
    static const Regex morning(u"vormittag|morning|förmiddag|på morgonen"_s);
    static const Regex afternoon(u"nachmittag|afternoon|eftermiddag"_s);
    static const Regex evening(u"abend|evening|tonight|kväll|ikväll"_s);
    static const Regex night(u"nacht|night|natt|i natt"_s);
    static const Regex comingHours(u"nächsten stunden|kommenden stunden|stündlich|next (few )?hours|hourly|närmaste timmarna|"
                                   u"kommande timmar|timme för timme"_s);
    const QString text = TextFold::lower(message);
    const QDateTime base = now.date().addDays(tomorrow.matches(text) ? 1 : 0).startOfDay(now.timeZone());
    if (morning.matches(text))
        return hours(base, 6, 12, 1, Lang::t(u"Vormittag"_s, u"Morning"_s, u"Förmiddag"_s));
    if (afternoon.matches(text))
        return hours(base, 12, 18, 1, Lang::t(u"Nachmittag"_s, u"Afternoon"_s, u"Eftermiddag"_s));
    // Tested before night because "tonight" contains "night" and is meant as the evening here.
    if (evening.matches(text))
        return hours(base, 17, 24, 1, Lang::t(u"Abend"_s, u"Evening"_s, u"Kväll"_s));
    if (night.matches(text))
        return hours(base, 21, 31, 2, Lang::t(u"Nacht"_s, u"Night"_s, u"Natt"_s));
    if (comingHours.matches(text))
        return HourSpan{now.addSecs(-1800), now.addSecs(43200), 1,
                        Lang::t(u"Nächste Stunden"_s, u"Next hours"_s, u"Kommande timmar"_s)};
    return clockTime(text, base);
}

bool mentionsTime(const QString& text) {
    // The current time only fills the parameter: whether a span is found depends on the words
    // alone.
    return explicitRange(text, QDateTime::currentDateTime()) || hourRange(text, QDateTime::currentDateTime());
}

// Storm words count as wind here and also widen range to seven days, so a storm question without a
// named time gets a week with wind details.
bool asksWind(const QString& text) {
    static const Regex windWords(u"wind|böe|boee|sturm|stürm|gust|breez|storm|blås|byar|blåsig"_s);
    return windWords.matches(TextFold::lower(text));
}

QString answer(const WeatherTool::Forecast& forecast, const QString& prompt, const std::optional<QString>& timeFrom,
               Lang lang, const QDateTime& now, const QLocale& clockLocale) {
    const QString when = timeFrom.value_or(prompt);
    if (const std::optional<HourSpan> span = hourRange(when, now)) {
        QList<WeatherTool::Hour> selected;
        for (const WeatherTool::Hour& hour : forecast.hours) {
            if (hour.date >= span->from && hour.date < span->to)
                selected.append(hour);
        }
        // Without a matching hour the question is still answered by day: "tomorrow evening" then
        // gives the line for tomorrow.
        if (!selected.isEmpty())
            return hourAnswer(selected, *span, shownPlace(forecast.place), lang, asksWind(prompt), clockLocale);
    }
    return dayAnswer(forecast, prompt, when, lang, now);
}

QString windText(qint64 wind, qint64 gust, std::optional<double> deg, Lang lang) {
    QString text = windWord(wind) + u" ("_s + speed(wind, lang) + directionPart(deg) + u")"_s;
    // Gusts are named only when they exceed the wind by at least 10 km/h: 25 and 62 show both, 30
    // and 38 only the wind.
    if (gust >= wind + 10)
        text += Lang::t(u", Böen bis "_s, u", gusts up to "_s, u", byar upp till "_s) + speed(gust, lang);
    return text;
}

// Takes km/h in each language, since only speed converts to m/s. The limits belong to the lower
// step: 28 is moderate, 29 fresh to strong.
QString windWord(qint64 wind) {
    if (wind <= 11)
        return Lang::t(u"schwacher Wind"_s, u"light wind"_s, u"svag vind"_s);
    if (wind <= 28)
        return Lang::t(u"mäßiger Wind"_s, u"moderate wind"_s, u"måttlig vind"_s);
    if (wind <= 49)
        return Lang::t(u"frischer bis starker Wind"_s, u"fresh to strong wind"_s, u"frisk till hård vind"_s);
    if (wind <= 74)
        return Lang::t(u"stürmisch"_s, u"gale"_s, u"kuling"_s);
    return Lang::t(u"Sturm"_s, u"storm"_s, u"storm"_s);
}

std::optional<QString> direction(std::optional<double> degrees) {
    // A value that is not finite has to stop here, because casting it to int for the index below
    // would be undefined.
    if (!degrees || !std::isfinite(*degrees))
        return std::nullopt;
    // The second fmod brings negative angles into 0 to 360: -90 becomes 270. Adding 22.5 centres
    // each sector on its direction, and % 8 closes the circle: 350 gives 372.5 / 45, index 8,
    // which wraps to 0 for north.
    const double x = std::fmod(std::fmod(*degrees, 360.0) + 360.0, 360.0);
    const auto& words = compassWords[int((x + 22.5) / 45) % 8];
    return Lang::t(QString::fromUtf8(words[0]), QString::fromUtf8(words[1]), QString::fromUtf8(words[2]));
}

// Rounds to whole m/s for Swedish: 25 km/h / 3.6 = 6.94 becomes 7.
QString speed(qint64 kmh, Lang lang) {
    if (lang == Lang::sv)
        return QString::number(std::llround(double(kmh) / 3.6)) + u" m/s"_s;
    return QString::number(kmh) + u" km/h"_s;
}

}
