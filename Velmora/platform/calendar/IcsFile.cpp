#include "platform/calendar/IcsFile.h"

#include "platform/calendar/CalendarLog.h"
#include "platform/calendar/CalendarMath.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <libical/ical.h>
#include <limits>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough for a daily event over several decades; a rule that never ends stops here.
constexpr int maxOccurrences = 40000;
constexpr qint64 msPerDay = 86400000;

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

void warnOnce(const QString& key, const QString& message) {
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker locker(&mutex);
    if (!warned.contains(key)) {
        warned.insert(key);
        qCWarning(calendarLog).noquote() << message;
    }
}

// libical may abort on malformed data unless told not to.
void keepErrorsQuiet() {
    static const bool quiet = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(quiet);
}

bool sameWord(QByteArrayView text, const char* word) {
    return text.size() == qsizetype(qstrlen(word)) && qstrnicmp(text.data(), text.size(), word) == 0;
}

// A content line's name: what stands before its parameters or value.
QByteArrayView nameOf(QByteArrayView line) {
    qsizetype end = 0;
    while (end < line.size() && line.at(end) != ';' && line.at(end) != ':')
        ++end;
    return line.first(end);
}

// The text after a UTF-8 byte-order mark, which some exporters write.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

// Where the line starting at `at` ends and the next one begins: CRLF, LF and CR alike end a line.
struct LineEnd {
    qsizetype end;
    qsizetype next;
};

LineEnd lineEndAfter(QByteArrayView bytes, qsizetype at) {
    const char* begin = bytes.data() + at;
    const auto* feed = static_cast<const char*>(std::memchr(begin, '\n', size_t(bytes.size() - at)));
    const qsizetype feedAt = feed ? feed - bytes.data() : bytes.size();
    const auto* carriage = static_cast<const char*>(std::memchr(begin, '\r', size_t(feedAt - at)));
    if (!carriage)
        return {feedAt, std::min(feedAt + 1, bytes.size())};
    const qsizetype end = carriage - bytes.data();
    return {end, end + 1 < bytes.size() && bytes.at(end + 1) == '\n' ? end + 2 : end + 1};
}

// The file's lines with continuation lines joined, as libical unfolds them; nothing when
// its components nest deeper than libical can free without running out of stack. libical
// reads every line named BEGIN or END as one, whatever its parameters.
std::optional<QList<QByteArray>> unfoldedLines(const QByteArray& file) {
    const QByteArrayView bytes = withoutByteOrderMark(file);
    QList<QByteArray> lines;
    int depth = 0;
    const auto nestsTooDeep = [&depth](const QByteArray& line) {
        const QByteArrayView name = nameOf(line);
        if (sameWord(name, "BEGIN"))
            return ++depth > IcsFile::deepestNesting;
        if (sameWord(name, "END"))
            depth = std::max(0, depth - 1);
        return false;
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const LineEnd lineEnd = lineEndAfter(bytes, at);
        const QByteArrayView text = bytes.sliced(at, lineEnd.end - at);
        if (!lines.isEmpty() && (text.startsWith(' ') || text.startsWith('\t'))) {
            lines.last().append(text.sliced(1));
        } else if (!text.isEmpty()) {
            if (!lines.isEmpty() && nestsTooDeep(lines.last()))
                return std::nullopt;
            lines.append(text.toByteArray());
        }
        at = lineEnd.next;
    }
    if (!lines.isEmpty() && nestsTooDeep(lines.last()))
        return std::nullopt;
    return lines;
}

// The date a DATE or DATE-TIME value begins with.
std::optional<QDate> leadingDate(QByteArrayView value) {
    if (value.size() < 8 || !std::all_of(value.begin(), value.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto number = [&](qsizetype at, qsizetype length) { return value.sliced(at, length).toInt(); };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The line's value where libical surely reads the same one: nothing when a parameter holds a
// backslash (libical reads a colon after one as part of the parameter) or a quote anywhere
// but around a whole parameter value, and for a line without a value.
std::optional<QByteArrayView> plainValueOf(QByteArrayView line) {
    bool quoted = false;
    for (qsizetype at = nameOf(line).size(); at < line.size(); ++at) {
        const char c = line.at(at);
        if (c == '\\')
            return std::nullopt;
        if (c == '"') {
            const char before = line.at(at - 1);
            const char after = at + 1 < line.size() ? line.at(at + 1) : '\0';
            if (quoted ? after != ':' && after != ';' && after != ',' : before != '=' && before != ',')
                return std::nullopt;
            quoted = !quoted;
        } else if (c == ':' && !quoted) {
            return line.sliced(at + 1);
        }
    }
    return std::nullopt;
}

// A UTC offset as ±HHMM or ±HHMMSS of less than a day: the reach allows for no zone further off.
bool isPlainOffset(QByteArrayView value) {
    if ((value.size() != 5 && value.size() != 7) || (value.front() != '+' && value.front() != '-') ||
        !std::all_of(value.begin() + 1, value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto number = [&](qsizetype at) { return value.size() > at ? value.sliced(at, 2).toInt() : 0; };
    return number(1) < 24 && number(3) < 60 && number(5) < 60;
}

constexpr short unused = ICAL_RECURRENCE_ARRAY_MAX;

int countOf(const short* values, int size) {
    int count = 0;
    while (count < size && values[count] != unused)
        ++count;
    return count;
}

// How many days the rule's weekdays name in a period: one each with a position, else `unpositioned`.
qint64 weekdaysOf(const icalrecurrencetype& rule, int unpositioned) {
    qint64 days = 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != unused; ++i)
        days += icalrecurrencetype_day_position(rule.by_day[i]) != 0 ? 1 : unpositioned;
    return days;
}

// How many days of one month a monthly rule's day lists allow at most.
qint64 daysPerMonth(const icalrecurrencetype& rule) {
    const int monthDays = countOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const qint64 weekdays = weekdaysOf(rule, 5);
    if (monthDays == 0 && weekdays == 0)
        return 1;
    qint64 days = 31;
    if (monthDays > 0)
        days = std::min<qint64>(days, monthDays);
    if (weekdays > 0)
        days = std::min(days, weekdays);
    return days;
}

// How many days of one year a yearly rule's day lists allow at most; each list present bounds them.
qint64 daysPerYear(const icalrecurrencetype& rule) {
    const int months = countOf(rule.by_month, ICAL_BY_MONTH_SIZE);
    const int monthDays = countOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int yearDays = countOf(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
    const int weeks = countOf(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    const qint64 weekdays = weekdaysOf(rule, months > 0 ? 5 : 53);
    qint64 days = months > 0 ? months : 1;
    if (monthDays > 0 || yearDays > 0 || weeks > 0 || weekdays > 0)
        days = 366;
    if (monthDays > 0)
        days = std::min<qint64>(days, qint64(monthDays) * (months > 0 ? months : 12));
    if (yearDays > 0)
        days = std::min<qint64>(days, yearDays);
    if (weeks > 0)
        days = std::min<qint64>(days, qint64(weeks) * 7);
    if (weekdays > 0)
        days = std::min<qint64>(days, weekdays * std::max(months, 1));
    return days;
}

// At most how often a rule fires in a year: its frequency, widened by its lists.
qint64 firingsPerYear(const icalrecurrencetype& rule) {
    const auto orOne = [](int count) { return qint64(std::max(count, 1)); };
    qint64 periods = 1;
    qint64 days = 1;
    switch (rule.freq) {
    case ICAL_NO_RECURRENCE:
        return 0;
    case ICAL_YEARLY_RECURRENCE:
        days = daysPerYear(rule);
        break;
    case ICAL_MONTHLY_RECURRENCE: {
        const int months = countOf(rule.by_month, ICAL_BY_MONTH_SIZE);
        periods = months > 0 ? months : 12;
        days = daysPerMonth(rule);
        break;
    }
    case ICAL_WEEKLY_RECURRENCE:
        periods = 53;
        days = orOne(countOf(rule.by_day, ICAL_BY_DAY_SIZE));
        break;
    case ICAL_DAILY_RECURRENCE:
        periods = 366;
        break;
    default:
        return std::numeric_limits<qint64>::max();
    }
    qint64 perPeriod = days * orOne(countOf(rule.by_hour, ICAL_BY_HOUR_SIZE)) *
                       orOne(countOf(rule.by_minute, ICAL_BY_MINUTE_SIZE)) *
                       orOne(countOf(rule.by_second, ICAL_BY_SECOND_SIZE));
    if (const int positions = countOf(rule.by_set_pos, ICAL_BY_SETPOS_SIZE); positions > 0)
        perPeriod = std::min<qint64>(perPeriod, positions);
    return periods * perPeriod;
}

// libical expands a zone's changes one by one: a rule changing the clocks often costs minutes.
bool changesOften(const icalrecurrencetype& rule) {
    return firingsPerYear(rule) > IcsFile::maxZoneChangesPerYear;
}

// Whether a zone's rule, read as libical reads it, makes the file one that does not parse.
bool isRestlessRule(QByteArrayView value) {
    keepErrorsQuiet();
    return changesOften(icalrecurrencetype_from_string(value.toByteArray().constData()));
}

// Properties whose meaning the days of DTSTART and DTEND alone cannot show.
bool widensReach(QByteArrayView name) {
    for (const char* word : {"RRULE", "RDATE", "EXRULE", "RECURRENCE-ID", "DURATION", "X-WR-CALNAME"})
        if (sameWord(name, word))
            return true;
    return false;
}

// The calendars of a parsed file: the root, or the components a file of several stands for.
QList<icalcomponent*> calendarsOf(icalcomponent* root) {
    QList<icalcomponent*> calendars;
    if (!root || icalcomponent_isa(root) != ICAL_XROOT_COMPONENT) {
        calendars.append(root);
        return calendars;
    }
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT))
        calendars.append(c);
    return calendars;
}

bool hasRestlessZone(icalcomponent* root) {
    for (icalcomponent* calendar : calendarsOf(root)) {
        if (icalcomponent_isa(calendar) != ICAL_VCALENDAR_COMPONENT)
            continue;
        for (icalcomponent* zone = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); zone;
             zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
            for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
                 part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT))
                for (icalproperty* rule = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY); rule;
                     rule = icalcomponent_get_next_property(part, ICAL_RRULE_PROPERTY))
                    if (changesOften(icalproperty_get_rrule(rule)))
                        return true;
    }
    return false;
}

bool holdsTimes(QByteArrayView name) {
    for (const char* word : {"DTSTART", "DTEND", "DUE", "RECURRENCE-ID", "EXDATE", "RDATE"})
        if (sameWord(name, word))
            return true;
    return false;
}

bool isMarkedDate(QByteArrayView value) {
    return value.size() == 9 && (value.back() == 'Z' || value.back() == 'z') &&
           std::all_of(value.begin(), value.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// Some exporters write a date with a stray UTC mark ("DTSTART:20261216Z"); libical drops such
// a property whole. It becomes the date it plainly is.
void dropStrayUtcMark(QByteArray& line) {
    // Cheap tests first: the lines of a file pass here one by one.
    if (!line.endsWith('Z') && !line.endsWith('z'))
        return;
    const QByteArrayView name = nameOf(line);
    if (!holdsTimes(name))
        return;
    const std::optional<QByteArrayView> value = plainValueOf(line);
    if (!value || !isMarkedDate(value->first(std::min<qsizetype>(9, value->size()))))
        return;
    const QList<QByteArray> dates = value->toByteArray().split(',');
    if (!std::all_of(dates.begin(), dates.end(), [](const QByteArray& date) { return isMarkedDate(date); }))
        return;
    const QByteArray parameters = line.mid(name.size(), value->data() - line.constData() - 1 - name.size());
    if (parameters.toUpper().contains(";VALUE="))
        return;
    QByteArrayList plain;
    for (const QByteArray& date : dates)
        plain.append(date.first(8));
    line = name.toByteArray() + ";VALUE=DATE" + parameters + ':' + plain.join(',');
}

// libical's own line reader takes quadratic time over a long line: it gets whole lines.
Component parse(const QByteArray& bytes) {
    keepErrorsQuiet();
    std::optional<QList<QByteArray>> lines = unfoldedLines(bytes);
    if (!lines)
        return nullptr;
    icalparser* parser = icalparser_new();
    Component root;
    for (QByteArray& line : *lines) {
        dropStrayUtcMark(line);
        icalcomponent* finished = icalparser_add_line(parser, line.data());
        if (!finished)
            continue;
        if (!root) {
            root.reset(finished);
        } else {
            // Several top-level components stand side by side under one root, as libical's reader puts them.
            if (icalcomponent_isa(root.get()) != ICAL_XROOT_COMPONENT) {
                icalcomponent* top = icalcomponent_new(ICAL_XROOT_COMPONENT);
                icalcomponent_add_component(top, root.release());
                root.reset(top);
            }
            icalcomponent_add_component(root.get(), finished);
        }
    }
    icalparser_free(parser);
    if (root && hasRestlessZone(root.get()))
        return nullptr;
    return root;
}

// A component of a file and the calendar it stands in, whose time zones its times name.
struct Placed {
    icalcomponent* component;
    icalcomponent* calendar;
};

// The components of one kind in every calendar of the file; a bare component is its own calendar.
QList<Placed> componentsOf(icalcomponent* root, icalcomponent_kind kind) {
    QList<Placed> found;
    if (!root)
        return found;
    for (icalcomponent* calendar : calendarsOf(root)) {
        if (icalcomponent_isa(calendar) == kind) {
            found.append(Placed{calendar, calendar});
            continue;
        }
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, kind); c;
             c = icalcomponent_get_next_component(calendar, kind))
            found.append(Placed{c, calendar});
    }
    return found;
}

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// A text property's value, unescaped.
std::optional<QString> propertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return std::nullopt;
    return text(icalvalue_get_text(icalproperty_get_value(property)));
}

QString tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter ? text(icalparameter_get_tzid(parameter)) : QString();
}

// A name Qt may look up as a file of the system's zone data: nothing that could lead out of it.
bool isZoneFileName(QByteArrayView id) {
    if (id.isEmpty() || id.size() > 64 || id.front() == '/' ||
        !std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   QByteArrayView("/_+-:.").contains(c);
        }))
        return false;
    const QList<QByteArray> parts = id.toByteArray().split('/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QByteArray& part) { return part.isEmpty() || part.startsWith('.'); });
}

// A zone of the system's data by any of its names: Qt lists only zone.tab's, and takes any
// other name it has no file for as a rule of the kind TZ holds ("Mitteleuropa" is UTC).
std::optional<QTimeZone> dataZone(const QByteArray& id) {
    if (QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    if (!isZoneFileName(id))
        return std::nullopt;
    const QString name = QString::fromLatin1(id);
    // Where Qt reads a zone's file from.
    const bool inData = QFileInfo(u"/usr/share/zoneinfo/"_s + name).isFile() ||
                        QFileInfo(u"/usr/lib/zoneinfo/"_s + name).isFile();
    if (const QTimeZone zone(id); inData && zone.isValid())
        return zone;
    return std::nullopt;
}

// A zone of the system's data by any of its names or by a Windows name.
std::optional<QTimeZone> systemZone(const QByteArray& id) {
    if (const std::optional<QTimeZone> zone = dataZone(id))
        return zone;
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(id);
    return iana.isEmpty() ? std::nullopt : dataZone(iana);
}

// The longest IANA tail of a path-style name, as Evolution and older Mozilla programs write
// them ("/mozilla.org/20050126_1/Europe/Berlin"); IANA names have at most three parts.
std::optional<QTimeZone> zoneOfPath(const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    for (qsizetype count = std::min<qsizetype>(3, parts.size() - 1); count > 0; --count)
        if (const std::optional<QTimeZone> zone = dataZone(parts.mid(parts.size() - count).join('/')))
            return zone;
    return std::nullopt;
}

// A zone Qt knows by the name a TZID gives, remembered by name: times of a file name few zones often.
std::optional<QTimeZone> namedZone(const QString& tzid) {
    static QMutex mutex;
    static QHash<QString, std::optional<QTimeZone>> known;
    const QMutexLocker locker(&mutex);
    if (const auto found = known.constFind(tzid); found != known.cend())
        return *found;
    const QByteArray id = tzid.toUtf8();
    const std::optional<QTimeZone> zone = id.startsWith('/') ? zoneOfPath(id) : systemZone(id);
    // A file of many made-up names must not grow it without end.
    if (known.size() >= 1000)
        known.clear();
    known.insert(tzid, zone);
    return zone;
}

// `like`'s kind of time (date or date-time, zone) at the moment's wall-clock time.
icaltimetype wallAt(const QDateTime& moment, const icaltimetype& like) {
    icaltimetype time = like;
    time.year = moment.date().year();
    time.month = moment.date().month();
    time.day = moment.date().day();
    time.hour = like.is_date ? 0 : moment.time().hour();
    time.minute = like.is_date ? 0 : moment.time().minute();
    time.second = like.is_date ? 0 : moment.time().second();
    return time;
}

// A zone's offsets lie within a day of UTC, or the days its times fall on cannot be told.
bool hasPlainOffsets(icaltimezone* zone) {
    icalcomponent* definition = icaltimezone_get_component(zone);
    for (icalcomponent* part = definition ? icalcomponent_get_first_component(definition, ICAL_ANY_COMPONENT) : nullptr;
         part; part = icalcomponent_get_next_component(definition, ICAL_ANY_COMPONENT)) {
        for (const icalproperty_kind kind : {ICAL_TZOFFSETFROM_PROPERTY, ICAL_TZOFFSETTO_PROPERTY})
            for (icalproperty* p = icalcomponent_get_first_property(part, kind); p;
                 p = icalcomponent_get_next_property(part, kind))
                if (std::abs(icalvalue_get_utcoffset(icalproperty_get_value(p))) >= 86400)
                    return false;
    }
    return true;
}

// A time of the file as a moment in the user's zone; an invalid moment when it names a zone
// that is neither known nor defined (usably) in its own calendar: a guess would show it hours off.
struct TimeReader {
    icalcomponent* root;
    QTimeZone zone;

    QDateTime moment(icaltimetype time, const QString& tzid) const {
        const QDate date(time.year, time.month, time.day);
        if (!date.isValid())
            return {};
        if (time.is_date)
            return CalendarMath::dayOf(time.year, time.month, time.day, zone).value_or(QDateTime());
        const QTime clock(time.hour, time.minute, std::min(time.second, 59));
        if (icaltime_is_utc(time))
            return QDateTime(date, clock, QTimeZone::utc()).toTimeZone(zone);
        if (tzid.isEmpty())
            return CalendarMath::asWritten(date, clock, zone).value_or(QDateTime());
        if (const std::optional<QTimeZone> named = namedZone(tzid))
            return CalendarMath::asWritten(date, clock, *named).value_or(QDateTime()).toTimeZone(zone);
        if (icaltimezone* own = ownZone(tzid))
            return QDateTime::fromSecsSinceEpoch(asWrittenIn(own, date, clock), zone);
        return {};
    }

    // Seconds since the epoch of a wall-clock time in a file's own zone, read as times in the
    // system's zones are: one a gap skips with the offset before the gap, one passed twice the earlier.
    static qint64 asWrittenIn(icaltimezone* own, QDate date, QTime clock) {
        const qint64 wall = QDateTime(date, clock, QTimeZone::utc()).toSecsSinceEpoch();
        const auto offsetAt = [own](qint64 utcSeconds) {
            icaltimetype utc = icaltime_from_timet_with_zone(time_t(utcSeconds), 0, icaltimezone_get_utc_timezone());
            int daylight = 0;
            return qint64(icaltimezone_get_utc_offset_of_utc_time(own, &utc, &daylight));
        };
        // A zone changes its clocks at most once within a day of a time.
        const qint64 before = offsetAt(wall - 86400);
        const qint64 after = offsetAt(wall + 86400);
        std::optional<qint64> earliest;
        for (const qint64 offset : {before, after})
            if (offsetAt(wall - offset) == offset)
                earliest = std::min(earliest.value_or(wall - offset), wall - offset);
        return earliest.value_or(wall - before);
    }

    // The moment's wall-clock time where `like` is written: its zone, or the user's for
    // floating times and dates.
    icaltimetype wallOf(const QDateTime& moment, const icaltimetype& like, const QString& tzid) const {
        if (icaltime_is_utc(like))
            return wallAt(moment.toUTC(), like);
        if (like.is_date || tzid.isEmpty())
            return wallAt(moment.toTimeZone(zone), like);
        if (const std::optional<QTimeZone> named = namedZone(tzid))
            return wallAt(moment.toTimeZone(*named), like);
        icaltimezone* own = ownZone(tzid);
        const icaltimetype there = icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, own);
        return wallAt(QDateTime(QDate(there.year, there.month, there.day), QTime(there.hour, there.minute, there.second),
                                QTimeZone::utc()),
                      like);
    }

    // The end a duration gives from a start written like `like`: its weeks and days are
    // calendar days where the start is written, the rest is time.
    QDateTime after(const QDateTime& start, const icaltimetype& like, const QString& tzid,
                    const icaldurationtype& duration) const {
        const int sign = duration.is_neg ? -1 : 1;
        icaltimetype wall = wallOf(start, like, tzid);
        icaltime_adjust(&wall, sign * int(duration.weeks * 7 + duration.days), 0, 0, 0);
        const qint64 seconds = qint64(duration.hours) * 3600 + qint64(duration.minutes) * 60 + duration.seconds;
        return moment(wall, tzid).addSecs(sign * seconds);
    }

    icaltimezone* ownZone(const QString& tzid) const {
        if (!root || icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
            return nullptr;
        icaltimezone* own = icalcomponent_get_timezone(root, tzid.toUtf8().constData());
        return own && hasPlainOffsets(own) ? own : nullptr;
    }
};

// A wall-clock time as seconds, counted as if it were UTC: differences are wall-clock time.
qint64 wallSeconds(const icaltimetype& time) {
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, std::min(time.second, 59)),
                     QTimeZone::utc())
        .toSecsSinceEpoch();
}

icaltimetype wallTime(qint64 seconds, const icaltimetype& like) {
    return wallAt(QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()), like);
}

struct EventFields {
    CalendarEvent event;
    icaltimetype wallStart = icaltime_null_time();
    QString tzid;
    qint64 lengthMs = 0;   // timed events
    int lengthDays = 1;    // all-day events
    // A timed event's DURATION with whole days, which last as long as those days do.
    std::optional<icaldurationtype> days;
    // Floating start and end belong to no zone: every instance lasts this much wall-clock time.
    std::optional<qint64> floatingSeconds;

    bool floating() const { return !wallStart.is_date && !icaltime_is_utc(wallStart) && tzid.isEmpty(); }
};

bool hasDays(const icaldurationtype& duration) {
    return duration.weeks != 0 || duration.days != 0;
}

// Nothing when the event has no start or a time of it cannot be read.
std::optional<EventFields> eventFields(icalcomponent* component, const TimeReader& reader) {
    icalproperty* startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!startProperty)
        return std::nullopt;
    EventFields fields;
    fields.wallStart = icalproperty_get_dtstart(startProperty);
    fields.tzid = tzidOf(startProperty);
    CalendarEvent& event = fields.event;
    event.id.uid = propertyText(component, ICAL_UID_PROPERTY).value_or(QString());
    event.title = propertyText(component, ICAL_SUMMARY_PROPERTY).value_or(QString());
    event.location = propertyText(component, ICAL_LOCATION_PROPERTY).value_or(QString());
    event.allDay = fields.wallStart.is_date;
    event.start = reader.moment(fields.wallStart, fields.tzid);
    if (!event.start.isValid())
        return std::nullopt;
    if (icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const icaltimetype wallEnd = icalproperty_get_dtend(endProperty);
        event.end = reader.moment(wallEnd, tzidOf(endProperty));
        if (!event.end.isValid())
            return std::nullopt;
        if (fields.floating() && !wallEnd.is_date && !icaltime_is_utc(wallEnd) && tzidOf(endProperty).isEmpty())
            fields.floatingSeconds = std::max<qint64>(0, wallSeconds(wallEnd) - wallSeconds(fields.wallStart));
    } else if (icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype length = icalproperty_get_duration(duration);
        event.end = reader.after(event.start, fields.wallStart, fields.tzid, length);
        if (!event.allDay && hasDays(length))
            fields.days = length;
    }
    if (event.allDay) {
        const qint64 days = event.end.isValid() ? event.start.date().daysTo(event.end.date()) : 1;
        fields.lengthDays = int(std::max<qint64>(days, 1));
        event.end = CalendarMath::startOfDayAfter(event.start, fields.lengthDays).value_or(event.start);
    } else {
        if (!event.end.isValid() || event.end < event.start)
            event.end = event.start;
        fields.lengthMs = event.start.msecsTo(event.end);
    }
    return fields;
}

bool overlaps(const CalendarEvent& event, const QDateTime& from, const QDateTime& to) {
    if (event.start >= to)
        return false;
    return event.end > from || (event.end == event.start && event.start >= from);
}

// The moments a series could start at and still overlap [from, to): from an event length
// and three days (for the zones between the file's wall clock and the user's) before `from`.
struct Window {
    QDateTime earliest;
    QDateTime to;
    icaltimetype wallEarliest;  // in the wall clock of the series' DTSTART
    icaltimetype wallLatest;

    Window(const EventFields& fields, const QDateTime& from, const QDateTime& end) : to(end) {
        qint64 lengthMs = fields.event.allDay ? qint64(fields.lengthDays) * msPerDay : fields.lengthMs;
        // Days that last as long as they do, or wall-clock lengths: one instance may be longer than the first.
        if (fields.days || fields.floatingSeconds)
            lengthMs += msPerDay;
        earliest = from.addMSecs(-lengthMs);
        wallEarliest = wallAt(earliest.addDays(-3), fields.wallStart);
        wallLatest = wallAt(end.addDays(3), fields.wallStart);
    }

    bool beforeWall(const icaltimetype& time) const { return icaltime_compare(time, wallEarliest) < 0; }
    bool afterWall(const icaltimetype& time) const { return icaltime_compare(time, wallLatest) > 0; }
};

// The moments of a recurrence set near the window: those given as a date compare by their
// date alone, the date the series' own clock shows.
struct SetMembers {
    QSet<qint64> moments;  // ms since the epoch
    QSet<QDate> days;

    bool matches(const QDateTime& start, QDate seriesDay) const {
        return moments.contains(start.toMSecsSinceEpoch()) || days.contains(seriesDay);
    }
    void add(const QDateTime& moment, bool dateOnly) {
        if (dateOnly)
            days.insert(moment.date());
        else
            moments.insert(moment.toMSecsSinceEpoch());
    }
};

// Each (date-only, moment) of the excluded dates near the window. A floating series' exclusion
// in UTC means the wall-clock time it writes: its writer meant that instance.
QList<QPair<bool, QDateTime>> excludedTimes(icalcomponent* component, const EventFields& fields,
                                            const TimeReader& reader, const Window& window) {
    QList<QPair<bool, QDateTime>> found;
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        icaltimetype time = icalproperty_get_exdate(p);
        if (icaltime_is_null_time(time) || window.beforeWall(time) || window.afterWall(time))
            continue;
        if (fields.floating() && icaltime_is_utc(time))
            time.zone = nullptr;
        const QDateTime moment = reader.moment(time, tzidOf(p));
        if (moment.isValid())
            found.append({bool(time.is_date), moment});
    }
    return found;
}

// `time`'s time of day on `day`'s date.
icaltimetype onDayOf(icaltimetype time, const icaltimetype& day) {
    time.year = day.year;
    time.month = day.month;
    time.day = day.day;
    return time;
}

// An extra date of a series: a date or a time, or a period with an end of its own.
struct ExtraDate {
    icaltimetype start;
    std::optional<icaltimetype> end;
};

ExtraDate extraDateOf(icalproperty* property) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    if (!icaltime_is_null_time(value.time) || icaltime_is_null_time(value.period.start))
        return {value.time, std::nullopt};
    const icalperiodtype& period = value.period;
    return {period.start, icaltime_is_null_time(period.end) ? icaltime_add(period.start, period.duration) : period.end};
}

// The starts of a series, and the ends of those its extra dates give as periods (by the start's ms since the epoch).
struct SeriesStarts {
    QList<QDateTime> starts;
    QHash<qint64, QDateTime> periodEnds;
};

// An extra date of a timed series is on that day of the series' own clock, at its time of day.
void addExtraStarts(icalcomponent* component, const EventFields& fields, const TimeReader& reader,
                    const Window& window, SeriesStarts& series) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const ExtraDate date = extraDateOf(p);
        // A period may begin before the window and reach into it.
        if (icaltime_is_null_time(date.start) || window.beforeWall(date.end.value_or(date.start)) ||
            window.afterWall(date.start))
            continue;
        const bool onSeriesClock = date.start.is_date && !fields.event.allDay;
        const QDateTime start = onSeriesClock ? reader.moment(onDayOf(fields.wallStart, date.start), fields.tzid)
                                              : reader.moment(date.start, tzidOf(p));
        if (!start.isValid())
            continue;
        series.starts.append(start);
        if (date.end)
            series.periodEnds.insert(start.toMSecsSinceEpoch(),
                                     std::max(start, reader.moment(*date.end, tzidOf(p))));
    }
}

CalendarEvent occurrenceAt(const EventFields& fields, const TimeReader& reader, const QDateTime& start) {
    CalendarEvent occurrence = fields.event;
    occurrence.start = start;
    if (fields.event.allDay)
        occurrence.end = CalendarMath::startOfDayAfter(start, fields.lengthDays).value_or(start);
    else if (fields.days)
        occurrence.end = std::max(start, reader.after(start, fields.wallStart, fields.tzid, *fields.days));
    else if (fields.floatingSeconds && start != fields.event.start)
        occurrence.end = std::max(
            start, reader.moment(wallTime(wallSeconds(reader.wallOf(start, fields.wallStart, {})) + *fields.floatingSeconds,
                                          fields.wallStart),
                                 {}));
    else
        occurrence.end = start.addMSecs(fields.lengthMs);
    return occurrence;
}

// How much work one series' rule may cost; exceeding it ends the series with a log line.
class Budget {
public:
    explicit Budget(QString uid) : m_uid(std::move(uid)) { m_timer.start(); }

    // Counts a step; false once the rule has taken too many steps or too long.
    bool step() {
        if (++m_steps <= IcsFile::maxRuleSteps && (m_steps % 64 != 0 || m_timer.elapsed() <= IcsFile::maxSeriesMilliseconds))
            return true;
        warnOnce(u"rule "_s + m_uid,
                 u"Calendar: the recurrence of %1 is cut short (it takes more than %2 steps or %3 ms)"_s.arg(
                     m_uid, QString::number(IcsFile::maxRuleSteps), QString::number(IcsFile::maxSeriesMilliseconds)));
        return false;
    }

private:
    QString m_uid;
    QElapsedTimer m_timer;
    int m_steps = 0;
};

bool listed(const short* values, int size, int value) {
    if (values[0] == unused)
        return true;
    for (int i = 0; i < size && values[i] != unused; ++i)
        if (values[i] == value)
            return true;
    return false;
}

// UNTIL in UTC ends a timed series at the instant it names. libical would compare it with the
// wall-clock times it steps through, losing the last occurrence east of UTC: it is taken out of
// the rule and compared here. All-day series keep libical's reading of their days.
std::optional<QDateTime> takeUtcUntil(icalrecurrencetype& rule, bool allDay) {
    if (allDay || icaltime_is_null_time(rule.until) || !icaltime_is_utc(rule.until))
        return std::nullopt;
    const QDateTime until(QDate(rule.until.year, rule.until.month, rule.until.day),
                          QTime(rule.until.hour, rule.until.minute, std::min(rule.until.second, 59)), QTimeZone::utc());
    if (!until.isValid())
        return std::nullopt;
    rule.until = icaltime_null_time();
    return until;
}

// Started within the years of a rule, libical gives a BYWEEKNO rule's dates around New Year out
// of order; from DTSTART it gives them right.
bool mayStartAtWindow(const icalrecurrencetype& rule) {
    return rule.by_week_no[0] == unused;
}

// A rule repeating within a day, expanded here: libical's iterator steps through every
// second of a rule that never matches. libical gives the days its day-level parts allow;
// the times within a day follow from DTSTART, the interval and BYHOUR, BYMINUTE, BYSECOND.
void addSubDailyStarts(icalrecurrencetype rule, const EventFields& fields, const TimeReader& reader,
                       const Window& window, Budget& budget, QList<QDateTime>& starts) {
    if (rule.by_set_pos[0] != unused) {
        warnOnce(u"setpos "_s + fields.event.id.uid,
                 u"Calendar: skipping the recurrence of %1 (BYSETPOS within a day)"_s.arg(fields.event.id.uid));
        return;
    }
    const qint64 unit = rule.freq == ICAL_SECONDLY_RECURRENCE ? 1 : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60 : 3600;
    const qint64 step = unit * std::max<short>(rule.interval, 1);
    const qint64 first = wallSeconds(fields.wallStart);
    const std::optional<QDateTime> utcUntil = takeUtcUntil(rule, fields.event.allDay);
    const qint64 until =
        icaltime_is_null_time(rule.until) ? std::numeric_limits<qint64>::max() : wallSeconds(rule.until);
    icalrecurrencetype days = rule;
    days.freq = ICAL_DAILY_RECURRENCE;
    days.interval = 1;
    days.count = 0;
    days.by_hour[0] = days.by_minute[0] = days.by_second[0] = unused;
    icalrecur_iterator* iterator = icalrecur_iterator_new(days, fields.wallStart);
    if (!iterator)
        return;
    const bool counted = rule.count > 0;
    if (!counted && mayStartAtWindow(rule) && window.beforeWall(fields.wallStart))
        icalrecur_iterator_set_start(iterator, window.wallEarliest);
    int occurrence = 0;
    bool done = false;
    while (!done && budget.step()) {
        const icaltimetype day = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(day) || window.afterWall(day))
            break;
        const qint64 dayStart = wallSeconds(day) - (day.hour * 3600 + day.minute * 60 + day.second);
        qint64 at = first + std::max<qint64>(0, (dayStart - first + step - 1) / step) * step;
        for (; at < dayStart + 86400; at += step) {
            if (!budget.step() || at > until) {
                done = true;
                break;
            }
            const icaltimetype time = wallTime(at, fields.wallStart);
            if (!listed(rule.by_hour, ICAL_BY_HOUR_SIZE, time.hour) ||
                !listed(rule.by_minute, ICAL_BY_MINUTE_SIZE, time.minute) ||
                !listed(rule.by_second, ICAL_BY_SECOND_SIZE, time.second))
                continue;
            if (counted && ++occurrence > rule.count) {
                done = true;
                break;
            }
            if (window.beforeWall(time))
                continue;
            const QDateTime start = reader.moment(time, fields.tzid);
            if (!start.isValid())
                continue;
            if (start >= window.to || (utcUntil && start > *utcUntil) || starts.size() >= maxOccurrences) {
                done = true;
                break;
            }
            if (start >= window.earliest && start != fields.event.start)
                starts.append(start);
        }
    }
    icalrecur_iterator_free(iterator);
}

// Every start the rule gives in the window, in order; libical steps from the window's start
// unless the rule counts its occurrences from DTSTART.
void addRuleStarts(icalrecurrencetype rule, const EventFields& fields, const TimeReader& reader,
                   const Window& window, Budget& budget, QList<QDateTime>& starts) {
    const std::optional<QDateTime> until = takeUtcUntil(rule, fields.event.allDay);
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, fields.wallStart);
    if (!iterator)
        return;
    if (rule.count == 0 && mayStartAtWindow(rule) && window.beforeWall(fields.wallStart))
        icalrecur_iterator_set_start(iterator, window.wallEarliest);
    while (budget.step()) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next) || window.afterWall(next))
            break;
        if (window.beforeWall(next))
            continue;
        const QDateTime start = reader.moment(next, fields.tzid);
        if (!start.isValid())
            continue;
        if (start >= window.to || (until && start > *until) || starts.size() >= maxOccurrences)
            break;
        if (start >= window.earliest && start != fields.event.start)
            starts.append(start);
    }
    icalrecur_iterator_free(iterator);
}

// DTSTART and every start the rules and extra dates give that may overlap the window.
SeriesStarts seriesStarts(icalcomponent* component, const EventFields& fields, const TimeReader& reader,
                          const Window& window) {
    SeriesStarts series{{fields.event.start}, {}};
    QList<QDateTime>& starts = series.starts;
    Budget budget(fields.event.id.uid);
    if (icalproperty* property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        if (rule.freq < ICAL_DAILY_RECURRENCE)
            addSubDailyStarts(rule, fields, reader, window, budget, starts);
        else if (rule.freq != ICAL_NO_RECURRENCE)
            addRuleStarts(rule, fields, reader, window, budget, starts);
    }
    addExtraStarts(component, fields, reader, window, series);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return series;
}

bool isOverride(icalcomponent* component) {
    return icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

std::optional<QPair<bool, QDateTime>> recurrenceID(icalcomponent* component, const TimeReader& reader) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!property)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    return QPair<bool, QDateTime>{bool(time.is_date), reader.moment(time, tzidOf(property))};
}

icaltimetype floatingWall(const QDateTime& moment) {
    icaltimetype time = icaltime_null_time();
    return wallAt(moment, time);
}

// A single event far from [from, to) is passed over before its times are read in their
// zones: by the wall-clock times it writes, whatever zone libical has put on them.
bool farOutside(icalcomponent* event, const QDateTime& from, const QDateTime& to) {
    icalproperty* startProperty = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!startProperty || icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
        icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY))
        return false;
    icaltimetype start = icalproperty_get_dtstart(startProperty);
    start.zone = nullptr;
    icaltimetype end = start;
    if (icalproperty* endProperty = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY))
        end = icalproperty_get_dtend(endProperty);
    else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY))
        end = icaltime_add(start, icalproperty_get_duration(duration));
    end.zone = nullptr;
    if (icaltime_is_null_time(start) || icaltime_is_null_time(end))
        return false;
    // An end before the start is read as the start, as the event's fields read it.
    if (icaltime_compare(end, start) < 0)
        end = start;
    if (end.is_date)
        icaltime_adjust(&end, 1, 0, 0, 0);
    return icaltime_compare(end, floatingWall(from.addDays(-3))) < 0 ||
           icaltime_compare(start, floatingWall(to.addDays(3))) > 0;
}

bool isCancelled(icalcomponent* component) {
    return icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
}

bool appliesToLaterInstances(icalcomponent* component) {
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    icalparameter* range = property ? icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER) : nullptr;
    return range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
}

// An override of an instance and every later one, up to the next such override: they start as
// much later on the series' clock as it does and take its title, place, length and status.
struct LaterOverride {
    QDateTime replaces;  // the instance it overrides, as the series gives it
    EventFields fields;
    bool cancelled = false;
    qint64 shift = 0;  // wall-clock seconds, on the series' clock

    void measure(const EventFields& series, const TimeReader& reader) {
        shift = wallSeconds(reader.wallOf(fields.event.start, series.wallStart, series.tzid)) -
                wallSeconds(reader.wallOf(replaces, series.wallStart, series.tzid));
    }
    CalendarEvent instead(const QDateTime& start, const EventFields& series, const TimeReader& reader) const {
        const icaltimetype wall =
            wallTime(wallSeconds(reader.wallOf(start, series.wallStart, series.tzid)) + shift, series.wallStart);
        return occurrenceAt(fields, reader, reader.moment(wall, series.tzid));
    }
};

// The override in force at an instance of the series: the latest before it.
const LaterOverride* overrideAt(const QList<LaterOverride>& laters, const QDateTime& start) {
    const LaterOverride* found = nullptr;
    for (const LaterOverride& later : laters)
        if (later.replaces < start && (!found || later.replaces > found->replaces))
            found = &later;
    return found;
}

QList<CalendarEvent> seriesOccurrences(icalcomponent* master, const EventFields& fields,
                                       const QList<QPair<bool, QDateTime>>& replaced, QList<LaterOverride> laters,
                                       const TimeReader& reader, const QDateTime& from, const QDateTime& to) {
    QList<CalendarEvent> found;
    // Instances that overrides move come into the window from as far away as they move.
    qint64 moves = 0;
    for (LaterOverride& later : laters) {
        later.measure(fields, reader);
        moves = std::max(moves, std::abs(later.shift));
    }
    const Window window(fields, from.addSecs(-moves), to.addSecs(moves));
    SetMembers excluded;
    for (const auto& [dateOnly, moment] : excludedTimes(master, fields, reader, window) + replaced)
        excluded.add(moment, dateOnly);
    const SeriesStarts series = seriesStarts(master, fields, reader, window);
    for (const QDateTime& start : series.starts) {
        const icaltimetype wall = reader.wallOf(start, fields.wallStart, fields.tzid);
        if (excluded.matches(start, QDate(wall.year, wall.month, wall.day)))
            continue;
        CalendarEvent occurrence = occurrenceAt(fields, reader, start);
        occurrence.end = series.periodEnds.value(start.toMSecsSinceEpoch(), occurrence.end);
        if (const LaterOverride* later = overrideAt(laters, start)) {
            if (later->cancelled)
                continue;
            occurrence = later->instead(start, fields, reader);
        }
        if (overlaps(occurrence, from, to))
            found.append(occurrence);
    }
    return found;
}

struct Due {
    QDateTime moment;
    bool hasTime = false;
};

// A to-do's DUE, else its DTSTART and DURATION together.
std::optional<Due> dueOf(icalcomponent* todo, const TimeReader& reader) {
    if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype time = icalproperty_get_due(due);
        const QDateTime moment = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(due));
        return moment.isValid() ? std::optional(Due{moment, !time.is_date}) : std::nullopt;
    }
    icalproperty* start = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    icalproperty* duration = icalcomponent_get_first_property(todo, ICAL_DURATION_PROPERTY);
    if (!start || !duration)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_dtstart(start);
    const QDateTime from = icaltime_is_null_time(time) ? QDateTime() : reader.moment(time, tzidOf(start));
    if (!from.isValid())
        return std::nullopt;
    const icaldurationtype length = icalproperty_get_duration(duration);
    const bool hasTime = !time.is_date || length.hours != 0 || length.minutes != 0 || length.seconds != 0;
    return Due{reader.after(from, time, tzidOf(start), length), hasTime};
}

QByteArray utcStamp(const QDateTime& moment) {
    return moment.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

QByteArray dateStamp(const QDateTime& moment) {
    return moment.date().toString(u"yyyyMMdd"_s).toLatin1();
}

icaltimetype utcTime(const QDateTime& moment) {
    return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

icaltimetype dateOf(const QDateTime& moment) {
    icaltimetype date = icaltime_null_date();
    date.year = moment.date().year();
    date.month = moment.date().month();
    date.day = moment.date().day();
    return date;
}

QByteArray serialised(icalcomponent* calendar) {
    char* written = icalcomponent_as_ical_string_r(calendar);
    const QByteArray bytes(written);
    icalmemory_free_buffer(written);
    return bytes;
}

Component newCalendar() {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Velmora//Velmora//EN"));
    return calendar;
}

icalcomponent* newItem(icalcomponent_kind kind, const QString& uid, const QString& title, const QDateTime& now) {
    icalcomponent* item = icalcomponent_new(kind);
    icalcomponent_add_property(item, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(item, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(item, icalproperty_new_summary(title.toUtf8().constData()));
    return item;
}

// The lines of a file as written, continuation lines joined to the line they continue.
struct Line {
    QByteArray text;     // unfolded, without its line break
    QByteArray written;  // as in the file, line breaks included
    QByteArray name() const {
        qsizetype end = 0;
        while (end < text.size() && text.at(end) != ';' && text.at(end) != ':')
            ++end;
        return text.left(end).trimmed().toUpper();
    }
    QByteArray value() const {
        const qsizetype colon = text.indexOf(':');
        return colon < 0 ? QByteArray() : text.mid(colon + 1);
    }
};

// A byte-order mark stays in the first line as written, out of its text.
QList<Line> linesOf(const QByteArray& bytes) {
    QList<Line> lines;
    const qsizetype textStart = bytes.size() - withoutByteOrderMark(bytes).size();
    qsizetype at = 0;
    while (at < bytes.size()) {
        const LineEnd lineEnd = lineEndAfter(bytes, at);
        const QByteArray written = bytes.mid(at, lineEnd.next - at);
        const qsizetype from = at == 0 ? textStart : at;
        const QByteArray text = bytes.mid(from, std::max<qsizetype>(0, lineEnd.end - from));
        const bool continues = !lines.isEmpty() && (written.startsWith(' ') || written.startsWith('\t'));
        if (continues) {
            lines.last().text += text.mid(1);
            lines.last().written += written;
        } else {
            lines.append({text, written});
        }
        at = lineEnd.next;
    }
    return lines;
}

// The span of lines [first, last] of the component of this kind and UID that is no
// overridden instance; its own properties are the lines at depth 1 inside it.
struct Block {
    qsizetype first = -1;
    qsizetype last = -1;
};

std::optional<Block> blockOf(const QList<Line>& lines, const QByteArray& kind, const QString& uid) {
    const QByteArray begin = "BEGIN:" + kind;
    const QByteArray end = "END:" + kind;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].text.trimmed().toUpper() != begin)
            continue;
        qsizetype j = i + 1;
        int depth = 1;
        bool sameUid = false;
        bool override = false;
        for (; j < lines.size(); ++j) {
            const QByteArray name = lines[j].name();
            if (name == "BEGIN")
                ++depth;
            else if (name == "END" && --depth == 0)
                break;
            else if (depth == 1 && lines[j].name() == "UID")
                sameUid = QString::fromUtf8(lines[j].value()) == uid;
            else if (depth == 1 && lines[j].name() == "RECURRENCE-ID")
                override = true;
        }
        if (j < lines.size() && lines[j].text.trimmed().toUpper() == end && sameUid && !override)
            return Block{i, j};
    }
    return std::nullopt;
}

// The block's own properties (not those of its sub-components) by name: the first line of each, unfolded.
QHash<QByteArray, QByteArray> ownProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid) {
    QHash<QByteArray, QByteArray> found;
    const QList<Line> lines = linesOf(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    int depth = 0;
    for (qsizetype i = block ? block->first + 1 : 0; block && i < block->last; ++i) {
        const QByteArray name = lines[i].name();
        if (name == "BEGIN")
            ++depth;
        else if (name == "END")
            --depth;
        else if (depth == 0 && !found.contains(name))
            found.insert(name, lines[i].text);
    }
    return found;
}

QByteArray durationText(qint64 seconds) {
    char* written = icaldurationtype_as_ical_string_r(icaldurationtype_from_int(int(seconds)));
    const QByteArray text(written);
    icalmemory_free_buffer(written);
    return text;
}

// The file's own line break: that of its first line, CRLF for a file of one line.
QByteArray lineBreakOf(const QByteArray& bytes) {
    const LineEnd first = lineEndAfter(bytes, 0);
    return first.next > first.end ? bytes.sliced(first.end, first.next - first.end) : QByteArrayLiteral("\r\n");
}

// Sets the block's own properties: a present one is replaced in place, a missing one goes
// before the block's first sub-component (or its end).
QByteArray withProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                          const QList<QPair<QByteArray, QByteArray>>& properties, bool* found) {
    QList<Line> lines = linesOf(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    *found = block.has_value();
    if (!block)
        return bytes;
    const QByteArray lineBreak = lineBreakOf(bytes);
    qsizetype insertAt = block->last;
    QList<QPair<QByteArray, QByteArray>> missing;
    for (const auto& [name, line] : properties) {
        bool replaced = false;
        int depth = 0;
        for (qsizetype i = block->first + 1; i < block->last; ++i) {
            const QByteArray ownName = lines[i].name();
            if (ownName == "BEGIN") {
                insertAt = std::min(insertAt, i);
                ++depth;
            } else if (ownName == "END") {
                --depth;
            } else if (depth == 0 && lines[i].name() == name && !replaced) {
                lines[i].written = line + lineBreak;
                replaced = true;
            }
        }
        if (!replaced)
            missing.append({name, line});
    }
    QByteArray result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == insertAt)
            for (const auto& property : missing)
                result += property.second + lineBreak;
        result += lines[i].written;
    }
    return result;
}

// The line with its parameters kept and its value replaced.
QByteArray withValue(const QByteArray& line, const QByteArray& value) {
    bool quoted = false;
    for (qsizetype at = nameOf(line).size(); at < line.size(); ++at) {
        if (line.at(at) == '"')
            quoted = !quoted;
        else if (line.at(at) == ':' && !quoted)
            return line.left(at + 1) + value;
    }
    return line + ':' + value;
}

QByteArray timeText(const icaltimetype& time) {
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(wallSeconds(time), QTimeZone::utc());
    if (time.is_date)
        return wall.toString(u"yyyyMMdd"_s).toLatin1();
    return wall.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1() + (icaltime_is_utc(time) ? "Z" : "");
}

// The next instance of a repeating to-do after the one it stands for, on the clock of its DTSTART
// (else its DUE), and how many instances a COUNT leaves from there on.
struct NextInstance {
    qint64 shift = 0;  // wall-clock seconds from the present one
    std::optional<int> countLeft;
};

QSet<qint64> excludedWallTimes(icalcomponent* todo) {
    QSet<qint64> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(todo, ICAL_EXDATE_PROPERTY))
        excluded.insert(wallSeconds(icalproperty_get_exdate(p)));
    return excluded;
}

std::optional<NextInstance> nextInstance(icalcomponent* todo, const TimeReader& reader, const QString& uid) {
    icalproperty* ruleProperty = icalcomponent_get_first_property(todo, ICAL_RRULE_PROPERTY);
    icalproperty* base = icalcomponent_get_first_property(todo, ICAL_DTSTART_PROPERTY);
    if (!base)
        base = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
    if (!ruleProperty || !base)
        return std::nullopt;
    icalrecurrencetype rule = icalproperty_get_rrule(ruleProperty);
    const icaltimetype present = icalvalue_get_datetime(icalproperty_get_value(base));
    if (rule.freq == ICAL_NO_RECURRENCE || icaltime_is_null_time(present))
        return std::nullopt;
    const std::optional<QDateTime> until = takeUtcUntil(rule, present.is_date);
    const QSet<qint64> excluded = excludedWallTimes(todo);
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, present);
    if (!iterator)
        return std::nullopt;
    std::optional<NextInstance> found;
    Budget budget(uid);
    for (int index = 1; !found && budget.step(); ++index) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        const QDateTime moment = reader.moment(next, tzidOf(base));
        if (until && moment > *until)
            break;
        const bool excludedDay = excluded.contains(wallSeconds(next)) ||
                                 (!next.is_date && excluded.contains(wallSeconds(onDayOf(icaltime_null_date(), next))));
        if (icaltime_compare(next, present) <= 0 || excludedDay)
            continue;
        // COUNT counts the instances from DTSTART on, excluded ones too.
        found = NextInstance{wallSeconds(next) - wallSeconds(present),
                             rule.count > 0 ? std::optional(rule.count - (index - 1)) : std::nullopt};
    }
    icalrecur_iterator_free(iterator);
    return found;
}

QByteArray withCount(const QByteArray& ruleLine, int count) {
    static const QRegularExpression number(u"(?<=[:;]COUNT=)\\d+"_s, QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(ruleLine).replace(number, QString::number(count)).toUtf8();
}

// A repeating to-do checked off moves on to its next instance and stays open: its DTSTART and DUE
// as much later as that instance is. Nothing when it does not repeat or has no further instance.
std::optional<QByteArray> movedOn(const QByteArray& bytes, const QString& uid, const QTimeZone& zone) {
    const Component root = parse(bytes);
    for (const auto& [todo, calendar] : componentsOf(root.get(), ICAL_VTODO_COMPONENT)) {
        if (isOverride(todo) || propertyText(todo, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        const std::optional<NextInstance> next = nextInstance(todo, TimeReader{calendar, zone}, uid);
        if (!next)
            return std::nullopt;
        const QHash<QByteArray, QByteArray> own = ownProperties(bytes, "VTODO", uid);
        QList<QPair<QByteArray, QByteArray>> changed;
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DUE_PROPERTY}) {
            icalproperty* property = icalcomponent_get_first_property(todo, kind);
            const QByteArray name = icalproperty_kind_to_string(kind);
            if (!property || !own.contains(name))
                continue;
            const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
            changed.append({name, withValue(own.value(name), timeText(wallTime(wallSeconds(time) + next->shift, time)))});
        }
        if (next->countLeft && own.contains("RRULE"))
            changed.append({"RRULE", withCount(own.value("RRULE"), *next->countLeft)});
        bool found = false;
        const QByteArray result = withProperties(bytes, "VTODO", uid, changed, &found);
        return found ? std::optional(result) : std::nullopt;
    }
    return std::nullopt;
}

}

namespace IcsFile {

std::optional<Document> parsed(const QByteArray& bytes) {
    Component root = parse(bytes);
    if (!root)
        return std::nullopt;
    Summary summary;
    const QList<Placed> events = componentsOf(root.get(), ICAL_VEVENT_COMPONENT);
    const QList<Placed> todos = componentsOf(root.get(), ICAL_VTODO_COMPONENT);
    summary.holdsEvents = !events.isEmpty();
    summary.holdsTodos = !todos.isEmpty();
    for (const Placed& item : events + todos) {
        const QString uid = propertyText(item.component, ICAL_UID_PROPERTY).value_or(QString());
        if (!uid.isEmpty() && !summary.uids.contains(uid))
            summary.uids.append(uid);
    }
    // The first calendar that names itself names the file.
    for (icalcomponent* calendar : calendarsOf(root.get()))
        for (icalproperty* p = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY);
             p && summary.calendarName.isEmpty(); p = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY))
            if (text(icalproperty_get_x_name(p)) == u"X-WR-CALNAME"_s)
                summary.calendarName = text(icalproperty_get_x(p));
    return Document{std::shared_ptr<icalcomponent>(root.release(), ComponentFree()), summary};
}

bool Reach::touches(QDate from, QDate to) const {
    // Zones move a written day by less than a day either way; three days as for parsed events.
    return last.addDays(3) >= from && first.addDays(-3) <= to;
}

std::optional<Reach> reach(const QByteArray& bytes) {
    const std::optional<QList<QByteArray>> lines = unfoldedLines(bytes);
    if (!lines || lines->isEmpty() || !sameWord(QByteArrayView(lines->first()), "BEGIN:VCALENDAR") ||
        !sameWord(QByteArrayView(lines->last()), "END:VCALENDAR"))
        return std::nullopt;
    std::optional<Reach> found;
    int depth = 0;
    int ignoredDepth = 0;  // within a time zone or an alarm, whose dates and rules are their own
    for (const QByteArray& line : *lines) {
        const QByteArrayView name = nameOf(line);
        const std::optional<QByteArrayView> value = plainValueOf(line);
        if (!value)
            return std::nullopt;
        if (sameWord(name, "BEGIN")) {
            ++depth;
            if (ignoredDepth > 0 || sameWord(*value, "VTIMEZONE") || sameWord(*value, "VALARM"))
                ++ignoredDepth;
            else if (!(depth == 1 && sameWord(*value, "VCALENDAR")) && !(depth == 2 && sameWord(*value, "VEVENT")))
                return std::nullopt;
        } else if (sameWord(name, "END")) {
            if (--depth < 0)
                return std::nullopt;
            ignoredDepth = std::max(0, ignoredDepth - 1);
        } else if (ignoredDepth > 0) {
            if (sameWord(name, "RRULE") && isRestlessRule(*value))
                return std::nullopt;
            if ((sameWord(name, "TZOFFSETFROM") || sameWord(name, "TZOFFSETTO")) && !isPlainOffset(*value))
                return std::nullopt;
        } else if (widensReach(name)) {
            return std::nullopt;
        } else if (sameWord(name, "DTSTART") || sameWord(name, "DTEND")) {
            const std::optional<QDate> date = leadingDate(*value);
            if (!date)
                return std::nullopt;
            found = found ? Reach{std::min(found->first, *date), std::max(found->last, *date)} : Reach{*date, *date};
        }
    }
    return depth == 0 ? found : std::nullopt;
}

Occurrences occurrences(const Document& file, const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    Occurrences found;
    const QList<Placed> events = componentsOf(file.root.get(), ICAL_VEVENT_COMPONENT);
    QHash<QString, QList<QPair<bool, QDateTime>>> replaced;
    QHash<QString, QList<LaterOverride>> laters;
    for (const auto& [instance, calendar] : events) {
        if (!isOverride(instance))
            continue;
        const TimeReader reader{calendar, zone};
        const auto id = recurrenceID(instance, reader);
        if (!id)
            continue;
        const QString uid = propertyText(instance, ICAL_UID_PROPERTY).value_or(QString());
        replaced[uid].append(*id);
        if (appliesToLaterInstances(instance) && id->second.isValid())
            if (const std::optional<EventFields> fields = eventFields(instance, reader))
                laters[uid].append({id->second, *fields, isCancelled(instance)});
    }
    for (const auto& [master, calendar] : events) {
        if (isOverride(master) || isCancelled(master) || farOutside(master, from, to))
            continue;
        const TimeReader reader{calendar, zone};
        const std::optional<EventFields> fields = eventFields(master, reader);
        if (!fields) {
            ++found.unreadable;
            continue;
        }
        const QString uid = propertyText(master, ICAL_UID_PROPERTY).value_or(QString());
        found.events += seriesOccurrences(master, *fields, replaced.value(uid), laters.value(uid), reader, from, to);
    }
    for (const auto& [instance, calendar] : events) {
        if (!isOverride(instance) || isCancelled(instance) || farOutside(instance, from, to))
            continue;
        const std::optional<EventFields> fields = eventFields(instance, TimeReader{calendar, zone});
        if (!fields)
            ++found.unreadable;
        else if (overlaps(fields->event, from, to))
            found.events.append(fields->event);
    }
    return found;
}

std::optional<CalendarEvent> event(const Document& file, const QString& uid, const QTimeZone& zone) {
    for (const auto& [component, calendar] : componentsOf(file.root.get(), ICAL_VEVENT_COMPONENT)) {
        if (isOverride(component) || propertyText(component, ICAL_UID_PROPERTY).value_or(QString()) != uid)
            continue;
        if (const std::optional<EventFields> fields = eventFields(component, TimeReader{calendar, zone}))
            return fields->event;
    }
    return std::nullopt;
}

namespace {
bool isCompleted(icalcomponent* todo) {
    return icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ||
           icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
}
}

QList<Reminder> openTodos(const Document& file, const QTimeZone& zone) {
    QList<Reminder> found;
    for (const auto& [todo, calendar] : componentsOf(file.root.get(), ICAL_VTODO_COMPONENT)) {
        const TimeReader reader{calendar, zone};
        if (isCompleted(todo) || icalcomponent_get_status(todo) == ICAL_STATUS_CANCELLED)
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        if (const std::optional<Due> due = dueOf(todo, reader)) {
            reminder.due = due->moment;
            reminder.dueHasTime = due->hasTime;
        }
        found.append(reminder);
    }
    return found;
}

QList<Reminder> completedTodos(const Document& file) {
    QList<Reminder> found;
    for (const auto& [todo, calendar] : componentsOf(file.root.get(), ICAL_VTODO_COMPONENT)) {
        if (!isCompleted(todo))
            continue;
        Reminder reminder;
        reminder.id.uid = propertyText(todo, ICAL_UID_PROPERTY).value_or(QString());
        reminder.title = propertyText(todo, ICAL_SUMMARY_PROPERTY);
        found.append(reminder);
    }
    return found;
}

QByteArray newEvent(const QString& uid, const QString& title, const QString& location, const QDateTime& start,
                    const QDateTime& end, bool allDay, const QDateTime& now) {
    Component calendar = newCalendar();
    icalcomponent* event = newItem(ICAL_VEVENT_COMPONENT, uid, title, now);
    if (!location.isEmpty())
        icalcomponent_add_property(event, icalproperty_new_location(location.toUtf8().constData()));
    if (allDay) {
        const QDateTime nextDay = CalendarMath::addDays(start, 1).value_or(start.addDays(1));
        icalcomponent_add_property(event, icalproperty_new_dtstart(dateOf(start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(dateOf(nextDay)));
    } else {
        icalcomponent_add_property(event, icalproperty_new_dtstart(utcTime(start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(utcTime(end)));
    }
    icalcomponent_add_component(calendar.get(), event);
    return serialised(calendar.get());
}

QByteArray newTodo(const QString& uid, const QString& title, const std::optional<QDateTime>& due,
                   const QDateTime& now) {
    Component calendar = newCalendar();
    icalcomponent* todo = newItem(ICAL_VTODO_COMPONENT, uid, title, now);
    icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    if (due) {
        icalcomponent_add_property(todo, icalproperty_new_due(utcTime(*due)));
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(title.toUtf8().constData()));
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.time = utcTime(*due);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(todo, alarm);
    }
    icalcomponent_add_component(calendar.get(), todo);
    return serialised(calendar.get());
}

std::optional<QByteArray> completed(const QByteArray& bytes, const QString& uid, const QDateTime& now) {
    if (std::optional<QByteArray> next = movedOn(bytes, uid, now.timeZone()))
        return next;
    bool found = false;
    const QByteArray result = withProperties(bytes, "VTODO", uid,
                                             {{"STATUS", "STATUS:COMPLETED"},
                                              {"COMPLETED", "COMPLETED:" + utcStamp(now)},
                                              {"PERCENT-COMPLETE", "PERCENT-COMPLETE:100"}},
                                             &found);
    return found ? std::optional(result) : std::nullopt;
}

std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay) {
    bool found = false;
    const QByteArray startLine = allDay ? "DTSTART;VALUE=DATE:" + dateStamp(start) : "DTSTART:" + utcStamp(start);
    const QDateTime dayAfter = CalendarMath::addDays(start, 1).value_or(end);
    const QDateTime allDayEnd = std::max(end, dayAfter);
    // An event has a DTEND or a DURATION, never both: it keeps the one it has.
    const QHash<QByteArray, QByteArray> own = ownProperties(bytes, "VEVENT", uid);
    const bool lasts = own.contains("DURATION") && !own.contains("DTEND");
    QByteArray endLine;
    if (lasts)
        endLine = "DURATION:" + durationText(allDay ? start.date().daysTo(allDayEnd.date()) * 86400 : start.secsTo(end));
    else
        endLine = allDay ? "DTEND;VALUE=DATE:" + dateStamp(allDayEnd) : "DTEND:" + utcStamp(end);
    const QByteArray result = withProperties(
        bytes, "VEVENT", uid, {{"DTSTART", startLine}, {lasts ? "DURATION" : "DTEND", endLine}}, &found);
    return found ? std::optional(result) : std::nullopt;
}

}
