/*
 * Changes calendar files as text, without building a libical tree, so that lines nobody touches
 * keep their exact bytes. The file is split into lines that carry both their unfolded text, used
 * for matching, and their written form, used for output. componentsOf finds the components of a
 * kind, blockOf picks the item or one of its overridden instances by UID, and the edits replace or
 * clear written forms inside that block. Joining the written forms gives the new file. Line
 * indexes stay valid during an edit because lines are never inserted into or removed from the list
 * itself.
 */
#include "platform/calendar/ItemEditor.h"

#include "platform/calendar/CalendarMath.h"
#include "platform/calendar/ContentLines.h"
#include "platform/calendar/WallClock.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <libical/ical.h>

using namespace Qt::Literals::StringLiterals;
using namespace ContentLines;
using namespace WallClock;

namespace {

// The span of lines [first, last] of the component of this kind and UID that is no
// overridden instance; its own properties are the lines at depth 1 inside it.
struct Block {
    qsizetype first = -1;
    // The index of the END line, or the number of lines when the component is never closed; check
    // that before using it as an index.
    qsizetype last = -1;
};

// A component of one kind at the top of the file: where it stands, its UID and, for an
// overridden instance, its RECURRENCE-ID line.
struct Component {
    Block block;
    QString uid;
    // The whole unfolded line with its parameters, not just the value; the callbacks that pick or
    // drop instances receive it in this form.
    std::optional<QByteArray> recurrenceId;
    bool closed = false;  // its END line names its kind
};

// Nested components are skipped by counting depth, so a UID inside an alarm is not taken for the
// event's. For an event with one alarm the depth runs 1, 2, 1, 0, and the END that reaches 0
// closes the event. The kind must be given in capitals, since it is compared with upper-cased
// text.
QList<Component> componentsOf(const QList<Line>& lines, const QByteArray& kind) {
    const QByteArray begin = "BEGIN:" + kind;
    const QByteArray end = "END:" + kind;
    QList<Component> found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].text.trimmed().toUpper() != begin)
            continue;
        Component component;
        qsizetype j = i + 1;
        int depth = 1;
        for (; j < lines.size(); ++j) {
            const QByteArray name = lines[j].name();
            if (name == "BEGIN")
                ++depth;
            else if (name == "END" && --depth == 0)
                break;
            else if (depth == 1 && name == "UID")
                component.uid = QString::fromUtf8(lines[j].value());
            else if (depth == 1 && name == "RECURRENCE-ID")
                component.recurrenceId = lines[j].text;
        }
        component.block = Block{i, j};
        component.closed = j < lines.size() && lines[j].text.trimmed().toUpper() == end;
        found.append(component);
        i = j;
    }
    return found;
}

// The item itself when `instance` is absent, else its overridden instance whose RECURRENCE-ID line it accepts.
using InstancePick = std::function<bool(const QByteArray& recurrenceId)>;

// An item whose END is absent or names another kind is passed over. Without a picker a component
// with a RECURRENCE-ID never matches, so an edit of a series cannot land on one of its overrides.
// Where several match, the first in the file is taken.
std::optional<Block> blockOf(const QList<Line>& lines, const QByteArray& kind, const QString& uid,
                             const InstancePick& instance = {}) {
    for (const Component& component : componentsOf(lines, kind))
        if (component.closed && component.uid == uid &&
            (instance ? component.recurrenceId && instance(*component.recurrenceId) : !component.recurrenceId))
            return component.block;
    return std::nullopt;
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

// A line of more than 75 octets goes on in continuation lines, each begun with a space and
// never split inside a UTF-8 character.
QByteArray folded(const QByteArray& text, const QByteArray& lineBreak) {
    constexpr qsizetype longest = 75;
    QByteArray result;
    qsizetype at = 0;
    qsizetype room = longest;
    while (text.size() - at > room) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to the byte
        // that starts one. It stops one byte after the line's start, so that even malformed text
        // makes progress.
        qsizetype cut = at + room;
        while (cut > at + 1 && (uchar(text.at(cut)) & 0xC0) == 0x80)
            --cut;
        result += text.mid(at, cut - at) + lineBreak + ' ';
        at = cut;
        // The leading space counts towards the 75 octets. A text of 160 ASCII bytes is split into
        // 75, 74 and 11.
        room = longest - 1;
    }
    return result + text.mid(at) + lineBreak;
}

// Replaces the first line of each given name and adds the properties the component lacks. Only
// depth 0 counts, so an alarm's own DURATION or DTSTAMP is left alone. When no component matches,
// the bytes come back unchanged and found is false; found must not be null.
QByteArray propertiesSet(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                         const InstancePick& instance, const QList<QPair<QByteArray, QByteArray>>& properties,
                         bool* found) {
    QList<Line> lines = written(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid, instance);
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
                // New properties go before the first nested component, or before the END line if
                // there is none; placed after a nested BEGIN, they would belong to that component.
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

// The lines of the component's own properties, without those of the components nested in it.
QList<Line> topLevelLines(const QByteArray& bytes, const QByteArray& kind, const QString& uid) {
    QList<Line> found;
    const QList<Line> lines = written(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    int depth = 0;
    // Without a matching component the loop does not run, and the list stays empty.
    for (qsizetype i = block ? block->first + 1 : 0; block && i < block->last; ++i) {
        const QByteArray name = lines[i].name();
        if (name == "BEGIN")
            ++depth;
        else if (name == "END")
            --depth;
        else if (depth == 0)
            found.append(lines[i]);
    }
    return found;
}

}

namespace ItemEditor {

QByteArray utcStamp(const QDateTime& moment) {
    return moment.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

// Uses the date on the moment's own clock, without converting to UTC: midnight on 16 December at
// UTC+1 must give 20261216, while in UTC it would still be the 15th.
QByteArray dateStamp(const QDateTime& moment) {
    return moment.date().toString(u"yyyyMMdd"_s).toLatin1();
}

// Maps names to whole unfolded lines. Of repeated properties the first is kept, the same one that
// withProperties replaces; ownLines keeps them all.
QHash<QByteArray, QByteArray> ownProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid) {
    QHash<QByteArray, QByteArray> found;
    for (const Line& line : topLevelLines(bytes, kind, uid)) {
        if (!found.contains(line.name()))
            found.insert(line.name(), line.text);
    }
    return found;
}

QByteArray withProperties(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                          const QList<QPair<QByteArray, QByteArray>>& properties, bool* found) {
    return propertiesSet(bytes, kind, uid, {}, properties, found);
}

// Offers every line of that name at the item's own level to the callback, as unfolded text.
// Nothing in return deletes the line, and equal text keeps its original folding and line break;
// only changed text is folded anew.
QByteArray withLinesEdited(const QByteArray& bytes, const QByteArray& kind, const QString& uid, const QByteArray& name,
                           const std::function<std::optional<QByteArray>(const QByteArray& text)>& edit) {
    QList<Line> lines = written(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    if (!block)
        return bytes;
    const QByteArray lineBreak = lineBreakOf(bytes);
    int depth = 0;
    for (qsizetype i = block->first + 1; i < block->last; ++i) {
        const QByteArray ownName = lines[i].name();
        if (ownName == "BEGIN")
            ++depth;
        else if (ownName == "END")
            --depth;
        else if (depth == 0 && ownName == name) {
            const std::optional<QByteArray> text = edit(lines[i].text);
            if (!text)
                lines[i].written.clear();
            else if (*text != lines[i].text)
                lines[i].written = folded(*text, lineBreak);
        }
    }
    QByteArray result;
    for (const Line& line : lines)
        result += line.written;
    return result;
}

QByteArray withoutOverrides(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                            const std::function<bool(const QByteArray& recurrenceId)>& drop) {
    QList<Line> lines = written(bytes);
    bool dropped = false;
    for (const Component& component : componentsOf(lines, kind)) {
        // An unclosed component has its last index one past the list, so it is skipped before the
        // loop below would read there.
        if (component.block.last >= lines.size() || component.uid != uid || !component.recurrenceId ||
            !drop(*component.recurrenceId))
            continue;
        for (qsizetype k = component.block.first; k <= component.block.last; ++k)
            lines[k].written.clear();
        dropped = true;
    }
    if (!dropped)
        return bytes;
    QByteArray result;
    for (const Line& line : lines)
        result += line.written;
    return result;
}

// UTC serves only to print the clock's digits without a shift. A time in a named zone gets neither
// a Z nor the zone's name, so the property's TZID parameter has to carry that.
QByteArray timeText(const icaltimetype& time) {
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(wallSeconds(time), QTimeZone::utc());
    if (time.is_date)
        return wall.toString(u"yyyyMMdd"_s).toLatin1();
    return wall.toString(u"yyyyMMdd'T'HHmmss"_s).toLatin1() + (icaltime_is_utc(time) ? "Z" : "");
}

// Adds the change stamps to the caller's properties and writes them all in one pass. Gives nothing
// when the item is not in the file, which the unchanged bytes alone would not show.
std::optional<QByteArray> changed(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                  QList<QPair<QByteArray, QByteArray>> properties, const QDateTime& now,
                                  bool timesMove) {
    const QHash<QByteArray, QByteArray> own = ownProperties(bytes, kind, uid);
    properties += {{"DTSTAMP", "DTSTAMP:" + utcStamp(now)}, {"LAST-MODIFIED", "LAST-MODIFIED:" + utcStamp(now)}};
    if (timesMove) {
        const QByteArray sequence = own.value("SEQUENCE", "SEQUENCE:0");
        // An item at SEQUENCE:4 goes to 5. A missing, unreadable or negative number counts as 0
        // and becomes 1.
        const int next = std::max(0, Line{sequence, {}}.value().trimmed().toInt()) + 1;
        properties.append({"SEQUENCE", withValue(sequence, QByteArray::number(next))});
    }
    bool found = false;
    const QByteArray result = withProperties(bytes, kind, uid, properties, &found);
    return found ? std::optional(result) : std::nullopt;
}

std::optional<QByteArray> moved(const QByteArray& bytes, const QString& uid, const QDateTime& start,
                                const QDateTime& end, bool allDay, const QDateTime& now) {
    const QByteArray startLine = allDay ? "DTSTART;VALUE=DATE:" + dateStamp(start) : "DTSTART:" + utcStamp(start);
    const QDateTime dayAfter = CalendarMath::addDays(start, 1).value_or(end);
    // DTEND is exclusive, so an all-day event must end at least one day after its start. One that
    // starts and ends on 16 December gets the 17th as DTEND, or 86400 seconds as DURATION.
    const QDateTime allDayEnd = std::max(end, dayAfter);
    // An event has a DTEND or a DURATION, never both: it keeps the one it has.
    const QHash<QByteArray, QByteArray> own = ownProperties(bytes, "VEVENT", uid);
    // An event with neither property gets a DTEND, added as a missing line.
    const bool lasts = own.contains("DURATION") && !own.contains("DTEND");
    QByteArray endLine;
    if (lasts)
        endLine = "DURATION:" + durationText(allDay ? start.date().daysTo(allDayEnd.date()) * 86400 : start.secsTo(end));
    else
        endLine = allDay ? "DTEND;VALUE=DATE:" + dateStamp(allDayEnd) : "DTEND:" + utcStamp(end);
    return changed(bytes, "VEVENT", uid, {{"DTSTART", startLine}, {lasts ? "DURATION" : "DTEND", endLine}}, now,
                   own.value("DTSTART") != startLine);
}

QByteArrayList ownLines(const QByteArray& bytes, const QByteArray& kind, const QString& uid) {
    QByteArrayList found;
    for (const Line& line : topLevelLines(bytes, kind, uid))
        found.append(line.text);
    return found;
}

// Like changed, but for the overridden instance whose RECURRENCE-ID line the callback accepts.
// SEQUENCE is left alone unless the caller passes it among the properties.
std::optional<QByteArray> instanceChanged(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                          const std::function<bool(const QByteArray& recurrenceId)>& instance,
                                          QList<QPair<QByteArray, QByteArray>> properties, const QDateTime& now) {
    properties += {{"DTSTAMP", "DTSTAMP:" + utcStamp(now)}, {"LAST-MODIFIED", "LAST-MODIFIED:" + utcStamp(now)}};
    bool found = false;
    const QByteArray result = propertiesSet(bytes, kind, uid, instance, properties, &found);
    return found ? std::optional(result) : std::nullopt;
}

// Puts the new component right after the series' own END, so it lands in the same calendar and
// shares its time zones. The UID and RECURRENCE-ID must be among the given lines: nothing adds
// them here, and without them later lookups would not recognise the instance.
std::optional<QByteArray> withInstanceAdded(const QByteArray& bytes, const QByteArray& kind, const QString& uid,
                                            const QByteArrayList& properties) {
    const QList<Line> lines = written(bytes);
    const std::optional<Block> block = blockOf(lines, kind, uid);
    if (!block)
        return std::nullopt;
    const QByteArray lineBreak = lineBreakOf(bytes);
    QByteArray result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        result += lines[i].written;
        if (i != block->last)
            continue;
        // The item's END may be the file's last line, written without a line break.
        if (!lines[i].written.endsWith('\n') && !lines[i].written.endsWith('\r'))
            result += lineBreak;
        result += "BEGIN:" + kind + lineBreak;
        for (const QByteArray& property : properties)
            result += folded(property, lineBreak);
        result += "END:" + kind + lineBreak;
    }
    return result;
}

}
