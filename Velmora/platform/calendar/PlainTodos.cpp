#include "platform/calendar/PlainTodos.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/calendar/ContentLines.h"
#include "platform/calendar/UnfoldedLines.h"
#include "platform/calendar/ZoneNames.h"
#include "platform/calendar/ZoneRules.h"

#include <QSet>
#include <algorithm>

using namespace ContentLines;

namespace {

using PlainTodos::Due;
using PlainTodos::Todo;

// What a to-do may hold that only libical's reading of the whole file gives rightly.
bool needsLibical(QByteArrayView name) {
    static constexpr QByteArrayView words[] = {"RRULE", "RDATE", "EXDATE", "EXRULE", "RECURRENCE-ID"};
    return std::any_of(std::begin(words), std::end(words), [&](QByteArrayView word) { return sameWord(name, word); });
}

// Empty text passes as well, so the callers check the length first.
bool isDigits(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int number(QByteArrayView digits) {
    int n = 0;
    for (const char digit : digits)
        n = n * 10 + (digit - '0');
    return n;
}

// "HHMMSS" as libical keeps it and TimeReader reads it (a leap second is the one before).
std::optional<QTime> clockOf(QByteArrayView text) {
    if (text.size() != 6 || !isDigits(text))
        return std::nullopt;
    const int hour = number(text.sliced(0, 2)), minute = number(text.sliced(2, 2)), second = number(text.sliced(4, 2));
    if (hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return QTime(hour, minute, std::min(second, 59));
}

std::optional<QDate> dateOf(QByteArrayView text) {
    if (text.size() != 8 || !isDigits(text))
        return std::nullopt;
    const QDate date(number(text.sliced(0, 4)), number(text.sliced(4, 2)), number(text.sliced(6, 2)));
    // QDate knows the month lengths and leap years: "20250229" has eight digits but gives nothing.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

// The parameters of a line (what stands between its name and its value): a TZID and a VALUE
// are read; any other parameter, or a quote but around a whole TZID, leaves the line to libical.
struct Parameters {
    QByteArray tzid;
    QByteArray valueType;

    static std::optional<Parameters> of(QByteArrayView text) {
        Parameters found;
        if (text.isEmpty())
            return found;
        if (!text.startsWith(';'))
            return std::nullopt;
        // A semicolon inside a quoted TZID is split as well; the piece then keeps a lone quote,
        // and the check below refuses the line.
        for (const QByteArrayView parameter : QByteArrayView(text).sliced(1).toByteArray().split(';')) {
            const qsizetype equals = parameter.indexOf('=');
            if (equals < 0)
                return std::nullopt;
            const QByteArrayView name = parameter.first(equals);
            QByteArrayView value = parameter.sliced(equals + 1);
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.sliced(1, value.size() - 2);
            if (value.isEmpty() || value.contains('"') || value.contains(','))
                return std::nullopt;
            // Values are not empty by now, so a filled field means the parameter was seen before,
            // and a repeat falls through to the refusal. The value is copied because the split
            // list goes away after the loop.
            if (sameWord(name, "TZID") && found.tzid.isEmpty())
                found.tzid = value.toByteArray();
            else if (sameWord(name, "VALUE") && found.valueType.isEmpty())
                found.valueType = value.toByteArray().toUpper();
            else
                return std::nullopt;
        }
        return found;
    }
};

// A content line: its name, its parameters and its value.
struct Line {
    QByteArrayView name;
    QByteArrayView parameters;
    QByteArrayView value;

    static std::optional<Line> of(QByteArrayView text) {
        const std::optional<QByteArrayView> value = plainValueOf(text);
        if (!value)
            return std::nullopt;
        const QByteArrayView name = nameOf(text);
        // The value is a view into the same text, so the distance between the two pointers, less
        // the colon, is where the parameters end. In "DUE;VALUE=DATE:20250301" the value starts at
        // 15, the end is 14, and the eleven characters from 3 on are ";VALUE=DATE".
        const qsizetype parametersEnd = value->data() - text.data() - 1;
        return Line{name, text.sliced(name.size(), parametersEnd - name.size()), *value};
    }
};

// A DUE in the forms read here: VALUE=DATE with a date; a local time, floating or in a zone the
// system knows by its TZID; a UTC time without a TZID.
std::optional<Due> dueOf(const Line& line) {
    const std::optional<Parameters> parameters = Parameters::of(line.parameters);
    if (!parameters)
        return std::nullopt;
    if (parameters->valueType == "DATE") {
        const std::optional<QDate> date = dateOf(line.value);
        if (!date || !parameters->tzid.isEmpty())
            return std::nullopt;
        // The empty clock marks a due of a whole day; momentOf and openTodos go by it.
        return Due{*date, std::nullopt, false, QString()};
    }
    if (!parameters->valueType.isEmpty() && parameters->valueType != "DATE-TIME")
        return std::nullopt;
    const bool utc = line.value.size() == 16 && line.value.endsWith('Z');
    // The length is tested before the character at 8 is read: "20250301T090000" has 15 characters,
    // and 16 with the Z.
    if ((line.value.size() != 15 && !utc) || line.value.at(8) != 'T' || (utc && !parameters->tzid.isEmpty()))
        return std::nullopt;
    const std::optional<QDate> date = dateOf(line.value.first(8));
    const std::optional<QTime> clock = clockOf(line.value.sliced(9, 6));
    const QString tzid = QString::fromUtf8(parameters->tzid);
    // An unknown zone is refused here already, since momentOf could only give an invalid moment
    // for it later.
    if (!date || !clock || (!tzid.isEmpty() && !ZoneNames::namedZone(tzid)))
        return std::nullopt;
    return Due{*date, clock, utc, tzid};
}

// A COMPLETED time libical surely keeps: a UTC date and time.
bool isCompletedStamp(const Line& line) {
    return line.parameters.isEmpty() && line.value.size() == 16 && line.value.at(8) == 'T' && line.value.endsWith('Z') &&
           dateOf(line.value.first(8)) && clockOf(line.value.sliced(9, 6));
}

// A TEXT value unescaped as libical unescapes it; nothing for an escape other than \\ \; \,
// \n and \N.
std::optional<QString> unescaped(QByteArrayView value) {
    if (!value.contains('\\'))
        return QString::fromUtf8(value);
    QByteArray text;
    text.reserve(value.size());
    for (qsizetype at = 0; at < value.size(); ++at) {
        const char c = value.at(at);
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash at the very end is paired with a null character, which matches no escape and
        // so refuses the text.
        const char next = at + 1 < value.size() ? value.at(at + 1) : '\0';
        if (next == '\\' || next == ';' || next == ',')
            text += next;
        else if (next == 'n' || next == 'N')
            text += '\n';
        else
            return std::nullopt;
        // Skips the escaped character too, so that two backslashes and an n give a backslash and
        // an n, not a line break.
        ++at;
    }
    return QString::fromUtf8(text);
}

// Reads one to-do's properties; false for one it cannot read plainly. Each property it reads
// stands once in the to-do.
class TodoLines {
public:
    bool read(const Line& line) {
        if (needsLibical(line.name))
            return false;
        if (sameWord(line.name, "UID")) {
            if (!once(m_uid) || line.value.isEmpty() || line.value.contains('\\'))
                return false;
            m_todo.uid = QString::fromUtf8(line.value);
            return true;
        }
        if (sameWord(line.name, "SUMMARY")) {
            if (!once(m_summary) || line.value.isEmpty())
                return false;
            m_todo.title = unescaped(line.value);
            return m_todo.title.has_value();
        }
        if (sameWord(line.name, "STATUS"))
            return once(m_status) && readStatus(line.value);
        if (sameWord(line.name, "COMPLETED"))
            return once(m_completed) && isCompletedStamp(line);
        if (sameWord(line.name, "DUE"))
            return once(m_due) && (m_todo.due = dueOf(line)).has_value();
        // Without a DUE, DTSTART and DURATION together make one: left to libical.
        if (sameWord(line.name, "DTSTART"))
            m_start = true;
        else if (sameWord(line.name, "DURATION"))
            m_duration = true;
        // Other properties, such as DESCRIPTION or PRIORITY, are passed over, as nothing here
        // depends on them.
        return true;
    }

    // The to-do once its lines are read; nothing when its due needs libical.
    std::optional<Todo> finished() {
        // Decided only at the end because the lines may come in any order. A DTSTART of 09:00 with
        // a DURATION of one hour would be due at 10:00, which is not worked out here.
        if (!m_due && m_start && m_duration)
            return std::nullopt;
        // A COMPLETED stamp is enough by itself, even where STATUS is missing or says
        // NEEDS-ACTION.
        m_todo.completed = m_todo.completed || m_completed;
        return m_todo;
    }

private:
    static bool once(bool& seen) { return !std::exchange(seen, true); }

    bool readStatus(QByteArrayView value) {
        // Compared exactly as written, so a status in small letters or an unknown one refuses the
        // file. NEEDS-ACTION and IN-PROCESS set no flag.
        if (value == "COMPLETED")
            m_todo.completed = true;
        else if (value == "CANCELLED")
            m_todo.cancelled = true;
        else if (value != "NEEDS-ACTION" && value != "IN-PROCESS")
            return false;
        return true;
    }

    Todo m_todo;
    bool m_uid = false, m_summary = false, m_status = false, m_completed = false, m_due = false;
    bool m_start = false, m_duration = false;
};

// Where a line stands: in the calendar, a to-do, a time zone, or something within them (an
// alarm, a zone's rules) whose lines are their own.
enum class Place { outside, calendar, todo, zone, within, ended };

// Follows the nesting of the components: m_place says whose lines are being read, and each END
// must close the innermost open component. Once read has given false, the state may be half
// changed and the object is of no further use.
class FileLines {
public:
    bool read(QByteArrayView text) {
        const std::optional<Line> line = Line::of(text);
        if (!line || m_place == Place::ended)
            return false;
        const bool begins = sameWord(line->name, "BEGIN");
        const bool ends = sameWord(line->name, "END");
        if (begins && ++m_depth > IcsFile::deepestNesting)
            return false;
        if (begins)
            return enter(line->value);
        if (ends)
            return leave(line->value);
        switch (m_place) {
        case Place::calendar:
            return !sameWord(line->name, "X-WR-CALNAME");
        case Place::todo:
            return m_todo.read(*line);
        case Place::zone:
        case Place::within:
            // An alarm's lines are accepted unread. Under a time zone, a restless rule or an
            // offset that is not plain refuses the file, also inside its STANDARD and DAYLIGHT
            // parts, where m_place is within.
            return !m_inZone || !((sameWord(line->name, "RRULE") && ZoneRules::isRestlessRule(line->value)) ||
                                  ((sameWord(line->name, "TZOFFSETFROM") || sameWord(line->name, "TZOFFSETTO")) &&
                                   !ZoneRules::isPlainOffset(line->value)));
        default:
            return false;
        }
    }

    // Nothing when the file did not end as one whole calendar of to-dos.
    std::optional<PlainTodos::File> finished() {
        // A file cut off before END:VCALENDAR does not reach ended, and a calendar without a
        // single to-do is refused as well.
        if (m_place != Place::ended || m_file.todos.isEmpty())
            return std::nullopt;
        m_file.summary.holdsTodos = true;
        QSet<QString> seen;
        for (const Todo& todo : m_file.todos) {
            if (!todo.uid.isEmpty() && !seen.contains(todo.uid)) {
                seen.insert(todo.uid);
                m_file.summary.uids.append(todo.uid);
            }
        }
        return std::move(m_file);
    }

private:
    bool enter(QByteArrayView component) {
        if (m_place == Place::outside && sameWord(component, "VCALENDAR")) {
            m_place = Place::calendar;
        } else if (m_place == Place::calendar && sameWord(component, "VTODO")) {
            m_place = Place::todo;
            // A fresh reader, or the seen flags of the previous to-do would refuse this one's UID
            // as a repeat.
            m_todo = TodoLines();
        } else if (m_place == Place::calendar && sameWord(component, "VTIMEZONE")) {
            m_place = Place::zone;
            m_inZone = true;
        } else if (m_place == Place::todo || m_place == Place::zone || m_place == Place::within) {
            m_within.append(m_place);
            m_place = Place::within;
        } else {
            // An event or any other component straight in the calendar ends the plain reading, as
            // does one outside a VCALENDAR.
            return false;
        }
        m_components.append(component.toByteArray());
        return true;
    }

    bool leave(QByteArrayView component) {
        if (m_components.isEmpty() || !sameWord(component, m_components.last().toUpper()))
            return false;
        m_components.removeLast();
        --m_depth;
        switch (m_place) {
        case Place::within:
            m_place = m_within.takeLast();
            return true;
        case Place::todo: {
            std::optional<Todo> todo = m_todo.finished();
            if (!todo)
                return false;
            m_file.todos.append(std::move(*todo));
            m_place = Place::calendar;
            return true;
        }
        case Place::zone:
            m_inZone = false;
            m_place = Place::calendar;
            return true;
        case Place::calendar:
            m_place = Place::ended;
            return true;
        default:
            return false;
        }
    }

    Place m_place = Place::outside;
    QList<Place> m_within;
    QByteArrayList m_components;
    int m_depth = 0;
    // Kept beside m_place, because within stands for the parts of a zone and for an alarm alike.
    bool m_inZone = false;
    TodoLines m_todo;
    PlainTodos::File m_file;
};

// The moment a DUE stands for, as TimeReader reads it; invalid when it cannot be formed.
QDateTime momentOf(const Due& due, const QTimeZone& zone) {
    if (!due.clock)
        return CalendarMath::dayOf(due.date.year(), due.date.month(), due.date.day(), zone).value_or(QDateTime());
    if (due.utc)
        return QDateTime(due.date, *due.clock, QTimeZone::utc()).toTimeZone(zone);
    // A floating time keeps its clock reading in whichever zone is asked for: 09:00 stays 09:00,
    // while a UTC or TZID time is converted to that zone.
    if (due.tzid.isEmpty())
        return CalendarMath::asWritten(due.date, *due.clock, zone).value_or(QDateTime());
    const std::optional<QTimeZone> named = ZoneNames::namedZone(due.tzid);
    return named ? CalendarMath::asWritten(due.date, *due.clock, *named).value_or(QDateTime()).toTimeZone(zone)
                 : QDateTime();
}

}

namespace PlainTodos {

std::optional<File> read(const QByteArray& bytes) {
    UnfoldedLines lines(withoutByteOrderMark(bytes));
    FileLines file;
    while (lines.next()) {
        if (!file.read(lines.text()))
            return std::nullopt;
    }
    return file.finished();
}

QList<Reminder> openTodos(const File& file, const QTimeZone& zone) {
    QList<Reminder> found;
    for (const Todo& todo : file.todos) {
        if (todo.completed || todo.cancelled)
            continue;
        Reminder reminder;
        reminder.id.uid = todo.uid;
        reminder.title = todo.title;
        if (todo.due) {
            const QDateTime moment = momentOf(*todo.due, zone);
            // A due that cannot be formed is left out, and the to-do is still listed as one
            // without a due.
            if (moment.isValid()) {
                reminder.due = moment;
                reminder.dueHasTime = todo.due->clock.has_value();
            }
        }
        found.append(reminder);
    }
    return found;
}

QList<Reminder> completedTodos(const File& file) {
    QList<Reminder> found;
    for (const Todo& todo : file.todos) {
        if (!todo.completed)
            continue;
        // The due is not carried over, so this list needs no zone and does not call momentOf.
        Reminder reminder;
        reminder.id.uid = todo.uid;
        reminder.title = todo.title;
        found.append(reminder);
    }
    return found;
}

}
