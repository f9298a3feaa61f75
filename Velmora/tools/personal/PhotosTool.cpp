/*
 * Turns a German, English or Swedish request into a time span, fetches the photos created in it
 * and words the answer; separately, it copies the newest photo into a temporary file. show()
 * settles access first, then range() picks the span, which goes on to assets(), while its label
 * goes into the log and the reply. Spans are half-open, so an end is the start of the first day no
 * longer included. The coroutines take their arguments by value, because a reference could dangle
 * once they suspend.
 */
#include "tools/personal/PhotosTool.h"

#include "engine/Lang.h"
#include "engine/RequestReading.h"
#include "engine/ResearchLog.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/process/Workers.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/text/DateFormatter.h"
#include "platform/text/Regex.h"
#include "platform/text/TextFold.h"

#include <QCoroFuture>
#include <QHash>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace PhotosTool {

namespace {

// One month with its spellings in the three languages; a spelling that languages share stands
// once, as "april" does.
struct MonthNames {
    int month;
    QStringList names;
};

const std::array<MonthNames, 12>& monthTable() {
    // Names must be lower case: monthWords() compiles them as they stand, and range() passes
    // lower-cased text.
    static const std::array<MonthNames, 12> table{{
        {1, {u"januar"_s, u"january"_s, u"januari"_s}},
        {2, {u"februar"_s, u"february"_s, u"februari"_s}},
        {3, {u"märz"_s, u"march"_s, u"mars"_s}},
        {4, {u"april"_s}},
        {5, {u"mai"_s, u"may"_s, u"maj"_s}},
        {6, {u"juni"_s, u"june"_s}},
        {7, {u"juli"_s, u"july"_s}},
        {8, {u"august"_s, u"augusti"_s}},
        {9, {u"september"_s}},
        {10, {u"oktober"_s, u"october"_s}},
        {11, {u"november"_s}},
        {12, {u"dezember"_s, u"december"_s}},
    }};
    return table;
}

// Each month name as a whole word, compiled once, in table order.
const std::vector<std::pair<Regex, int>>& monthWords() {
    static const std::vector<std::pair<Regex, int>> words = [] {
        std::vector<std::pair<Regex, int>> compiled;
        for (const MonthNames& row : monthTable())
            for (const QString& name : row.names)
                compiled.emplace_back(Regex(u"\\b"_s + name + u"\\b"_s), row.month);
        return compiled;
    }();
    return words;
}

// Table order decides, not the position in the text: "from march to january" gives 1, because the
// January row is tried first.
std::optional<int> namedMonth(const QString& lower) {
    for (const auto& [word, month] : monthWords())
        if (word.matches(lower))
            return month;
    return std::nullopt;
}

// The first "20xx"; nullopt inside when it is no plain number (\d also takes other scripts' digits).
std::optional<std::optional<int>> namedYear(const QString& lower) {
    static const Regex year(u"\\b20\\d\\d\\b"_s);
    const std::optional<RegexMatch> match = year.firstMatch(lower);
    if (!match)
        return std::nullopt;
    bool readable = false;
    const int value = match->text().toInt(&readable);
    // The conditional has the type std::optional<int>, so an unreadable year returns a filled
    // outer optional around an empty inner one, which callers can tell from the plain nullopt
    // above.
    return readable ? std::optional(value) : std::nullopt;
}

// Sunday 1 to Saturday 7.
int weekdayNumber(const QDate& day) {
    // Qt counts Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and then 1, and
    // Saturday from 6 into 7.
    return day.dayOfWeek() % 7 + 1;
}

// The Saturday of the current weekend on a Saturday or Sunday, otherwise of the one just past: a
// Wednesday is 4 and goes back 4 days. Saturday needs its own branch, or it would go back a full
// 7.
QDate weekendSaturday(const QDate& today) {
    const int weekday = weekdayNumber(today);
    if (weekday == 1)
        return today.addDays(-1);
    if (weekday == 7)
        return today;
    return today.addDays(-weekday);
}

// The first day of the week comes from the default locale. Adding 7 keeps the remainder from going
// negative: where weeks start on Sunday (7), a Wednesday gives (3 - 7 + 7) % 7 = 3 days back.
QDate weekStart(const QDate& today) {
    const int daysBack = (today.dayOfWeek() - int(QLocale().firstDayOfWeek()) + 7) % 7;
    return today.addDays(-daysBack);
}

// `to` is exclusive. Both ends are starts of days in local time, so a day on which the clocks
// change keeps its real length instead of a fixed 24 hours.
TimeSpan days(const QDate& from, const QDate& to, const QString& label) {
    return TimeSpan{from.startOfDay(), to.startOfDay(), label};
}

// Adding a month to the first carries December into January of the next year, so the end needs no
// special case.
TimeSpan monthSpan(int year, int month) {
    const QDate first(year, month, 1);
    const QString label = DateFormatter::withSkeleton(first.startOfDay(), u"yMMMM"_s, Lang::ui().locale());
    return days(first, first.addMonths(1), label);
}

std::optional<TimeSpan> namedMonthSpan(const QString& lower, const QDate& today) {
    const std::optional<int> month = namedMonth(lower);
    if (!month)
        return std::nullopt;
    const std::optional<std::optional<int>> year = namedYear(lower);
    if (year && *year)
        return monthSpan(**year, *month);
    // A month without a year never lies in the future.
    const bool lastYear = !year && *month > today.month();
    // With today in May 2024, "dezember" gives December 2023, while "mai" and "märz" stay in 2024.
    // An unreadable year counts as given, so the month then stays in the current year.
    return monthSpan(today.year() - (lastYear ? 1 : 0), *month);
}

// range() comes here only when no month is named; "2023" then runs from 1 January 2023 up to, but
// not including, 1 January 2024.
std::optional<TimeSpan> namedYearSpan(const QString& lower) {
    const std::optional<std::optional<int>> year = namedYear(lower);
    if (!year || !*year)
        return std::nullopt;
    const QDate first(**year, 1, 1);
    return days(first, first.addYears(1), QString::number(**year));
}

// The words of a time span that need no parsing, in the order they are tried.
std::optional<TimeSpan> fixedSpan(const QString& lower, const QDate& today) {
    // These patterns have no word boundaries, so they also match inside longer words, as "weekend"
    // does in "weekends".
    static const Regex dayBeforeYesterday(u"vorgestern|day before yesterday|i förrgår"_s);
    static const Regex yesterday(u"gestern|yesterday|i går|igår"_s);
    static const Regex todayWords(u"heute|today|idag|i dag"_s);
    static const Regex weekend(u"wochenende|weekend|helgen"_s);
    static const Regex lastWeek(u"letzte woche|vergangene woche|last week|förra veckan"_s);
    static const Regex thisWeek(u"diese woche|this week|denna vecka|i veckan"_s);
    static const Regex lastMonth(u"letzten monat|letzter monat|last month|förra månaden"_s);
    static const Regex thisMonth(u"diesen monat|this month|denna månad|i månaden"_s);
    // Must be tested before yesterday: "vorgestern" contains "gestern" and "day before yesterday"
    // contains "yesterday", so the other order would pick the wrong day.
    if (dayBeforeYesterday.matches(lower))
        return days(today.addDays(-2), today.addDays(-1),
                    Lang::t(u"vorgestern"_s, u"the day before yesterday"_s, u"i förrgår"_s));
    if (yesterday.matches(lower))
        return days(today.addDays(-1), today, Lang::t(u"gestern"_s, u"yesterday"_s, u"i går"_s));
    if (todayWords.matches(lower))
        return days(today, today.addDays(1), Lang::t(u"heute"_s, u"today"_s, u"i dag"_s));
    if (weekend.matches(lower)) {
        const QDate saturday = weekendSaturday(today);
        // Two days after Saturday is the start of Monday, so all of Sunday is included, even when
        // today is still Saturday.
        return days(saturday, saturday.addDays(2),
                    Lang::t(u"vom Wochenende"_s, u"from the weekend"_s, u"från helgen"_s));
    }
    // Ends exactly where the span of "this week" begins, so no photo falls into both.
    if (lastWeek.matches(lower))
        return days(weekStart(today).addDays(-7), weekStart(today),
                    Lang::t(u"aus der letzten Woche"_s, u"from last week"_s, u"från förra veckan"_s));
    if (thisWeek.matches(lower))
        return days(weekStart(today), today.addDays(1),
                    Lang::t(u"aus dieser Woche"_s, u"from this week"_s, u"från denna vecka"_s));
    // Counting back from the first of the month avoids clamping: 31 March minus one month would be
    // the last day of February, not a month's start.
    const QDate monthStart(today.year(), today.month(), 1);
    if (lastMonth.matches(lower))
        return days(monthStart.addMonths(-1), monthStart,
                    Lang::t(u"aus dem letzten Monat"_s, u"from last month"_s, u"från förra månaden"_s));
    if (thisMonth.matches(lower))
        return days(monthStart, today.addDays(1),
                    Lang::t(u"aus diesem Monat"_s, u"from this month"_s, u"från denna månad"_s));
    return std::nullopt;
}

// The number is the full count, even when fewer photos are shown: 30 found reads as 30 photos with
// a note that the latest 24 follow, while exactly 24 gets only the colon.
QString countText(qsizetype count, const QString& label) {
    const QString number = QString::number(count);
    const QString head = Lang::t(u"**"_s + number + u" Fotos** "_s + label, u"**"_s + number + u" photos** "_s + label,
                                 u"**"_s + number + u" bilder** "_s + label);
    if (count <= maxShown)
        return head + u":"_s;
    const QString shown = QString::number(maxShown);
    return head + Lang::t(u", hier die neuesten "_s + shown + u":"_s, u", here are the latest "_s + shown + u":"_s,
                          u", här är de senaste "_s + shown + u":"_s);
}

QString noAccessText() {
    // Photos are a folder here; say which one could not be read.
    return Lang::t(u"Ich habe keinen Zugriff auf deine Fotos. Ich kann den Bilderordner nicht lesen."_s,
                   u"I don't have access to your photos. I can't read the pictures folder."_s,
                   u"Jag har inte åtkomst till dina bilder. Jag kan inte läsa bildmappen."_s);
}

// The capture time's digits in the user's own date and time pattern.
QString baseNameFor(const QDateTime& created) {
    const QString stamp = DateFormatter::withSkeleton(created, u"yMMddjmm"_s, QLocale());
    // Keeps ASCII digits only, because separators from the pattern, above all a slash, would not
    // fit in a file name. The order of the digits follows the user's locale, and they go down to
    // the minute, so two photos from the same minute get the same base name.
    static const Regex nonDigits(u"[^0-9]"_s);
    return u"Foto-"_s + nonDigits.replaceAll(stamp, QString());
}

// Into the private temporary folder: a photo is private, the shared /tmp is not.
std::optional<QUrl> writeTemporaryFile(const QString& baseName, const QByteArray& bytes) {
    const QString path = DataFolder::temporaryFilePath(baseName, u"jpg"_s);
    if (!AtomicFile::write(path, bytes).ok)
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

}

// The "last" word must come before a singular photo word, at most 20 characters apart. "photo from
// last week" fails on the order and "last photos" on the plural, which leaves both to the other
// checks.
bool asksAboutLastPhoto(const QString& text) {
    static const Regex lastPhoto(
        u"(?i)\\b(letzte[snm]?|neueste[snm]?|zuletzt|last|latest|most recent|senaste)\\b.{0,20}"
        u"\\b(foto|bild|photo|picture|image|screenshot|bilden|fotot)\\b"_s);
    return lastPhoto.matches(RequestReading::shortRequest(text));
}

// Needs a plural photo word and a request word, in either order, so merely mentioning photos is
// not enough. Excluding asksAboutLastPhoto() means the two never both accept the same text.
bool asksForPhotos(const QString& text) {
    static const Regex photoWord(u"\\b(fotos|bilder|photos|pictures|bilderna|fotona|foton)\\b"_s);
    static const Regex requestWord(u"\\b(zeig\\w*|wie viele|welche|show|how many|which|visa|hur många|vilka)\\b"_s);
    const QString lower = TextFold::lower(text);
    return photoWord.matches(lower) && requestWord.matches(lower) && !asksAboutLastPhoto(text);
}

TimeSpan range(const QString& text, const QDateTime& now) {
    const QString lower = TextFold::lower(text);
    // The date is taken in local time to agree with days(); late in the evening or just after
    // midnight the UTC date can be a different day.
    const QDate today = now.toLocalTime().date();
    if (std::optional<TimeSpan> span = fixedSpan(lower, today))
        return *span;
    // The month has to be tried before the year, or "march 2023" would cover all of 2023.
    if (std::optional<TimeSpan> span = namedMonthSpan(lower, today))
        return *span;
    if (std::optional<TimeSpan> span = namedYearSpan(lower))
        return *span;
    // Without any recognised time words the span starts seven days before today and runs to the
    // end of today.
    return days(today.addDays(-7), today.addDays(1),
                Lang::t(u"der letzten 7 Tage"_s, u"from the last 7 days"_s, u"från de senaste 7 dagarna"_s));
}

QCoro::Task<bool> access() {
    const PhotoLibrary library;
    auto asking = library.requestAccess();
    const bool granted = co_await asking;
    co_return granted;
}

QCoro::Task<QList<PhotoAsset>> assets(QDateTime from, QDateTime to) {
    // Lives in the coroutine frame, so it still exists while the reading is awaited.
    const PhotoLibrary library;
    auto reading = library.images(from, to);
    QList<PhotoAsset> found = co_await reading;
    co_return found;
}

QCoro::Task<Shown> show(QString text, std::shared_ptr<ResearchLog> log, Clock clock) {
    auto asking = access();
    if (!co_await asking)
        co_return Shown{noAccessText(), {}};
    // The clock is read after the wait for access, so "today" is the day on which the search
    // really runs.
    const TimeSpan span = range(text, clock());
    auto fetching = assets(span.start, span.end);
    const QList<PhotoAsset> found = co_await fetching;
    // Logged before the check for an empty result, so a search that finds nothing leaves an entry
    // with 0. `log` must not be null.
    log->add(u"Fotos: "_s + span.label + u" ("_s + QString::number(found.size()) + u")"_s);
    if (found.isEmpty())
        co_return Shown{Lang::t(u"Keine Fotos "_s + span.label + u"."_s, u"No photos "_s + span.label + u"."_s,
                                u"Inga bilder "_s + span.label + u"."_s),
                        {}};
    QStringList ids;
    // first() must not be asked for more than the list holds, hence the minimum. As the list is
    // newest first, this keeps the latest photos, as countText() says.
    for (const PhotoAsset& asset : found.first(std::min(found.size(), maxShown)))
        ids.append(asset.id);
    co_return Shown{countText(found.size(), span.label), ids};
}

QCoro::Task<QString> listing(QStringList ids) {
    auto scanning = Workers::run(PhotoLibrary::scan, PhotoLibrary::configuredFolder());
    const QList<PhotoAsset> library = co_await scanning;
    // Indexed by id, so the lines can follow the order of `ids` without searching the whole
    // library for each one.
    QHash<QString, QDateTime> taken;
    for (const PhotoAsset& asset : library)
        taken.insert(asset.id, asset.created);
    QStringList lines;
    for (const QString& id : ids) {
        if (const auto found = taken.constFind(id); found != taken.cend())
            lines.append(u"- "_s + id + u", "_s + DateFormatter::withSkeleton(*found, u"yMMddjmm"_s, Lang::ui().locale()));
    }
    co_return lines.join(u'\n');
}

QCoro::Task<std::optional<QUrl>> latestPhotoFile() {
    auto asking = access();
    if (!co_await asking)
        co_return std::nullopt;
    const PhotoLibrary library(PhotoLibrary::configuredFolder());
    auto finding = library.newestImage();
    const std::optional<PhotoAsset> newest = co_await finding;
    if (!newest)
        co_return std::nullopt;
    auto reading = library.imageData(newest->id);
    const std::optional<QByteArray> bytes = co_await reading;
    if (!bytes)
        co_return std::nullopt;
    // The current time only stands in for the file name when the photo has no valid creation time.
    const QDateTime created = newest->created.isValid() ? newest->created : QDateTime::currentDateTime();
    co_return writeTemporaryFile(baseNameFor(created), *bytes);
}

}
