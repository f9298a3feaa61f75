#include "platform/calendar/FileReach.h"

#include "platform/calendar/ContentLines.h"
#include "platform/calendar/ZoneRules.h"

#include <algorithm>

using namespace ContentLines;
using namespace ZoneRules;

namespace {

// Properties whose meaning the days of DTSTART and DTEND alone cannot show.
bool widensReach(QByteArrayView name) {
    for (const char* word : {"RRULE", "RDATE", "EXRULE", "RECURRENCE-ID", "DURATION", "X-WR-CALNAME"})
        if (sameWord(name, word))
            return true;
    return false;
}

}

namespace FileReach {

std::optional<IcsFile::Reach> reach(const QByteArray& bytes) {
    const std::optional<QList<QByteArray>> lines = unfolded(bytes);
    if (!lines || lines->isEmpty() || !sameWord(QByteArrayView(lines->first()), "BEGIN:VCALENDAR") ||
        !sameWord(QByteArrayView(lines->last()), "END:VCALENDAR"))
        return std::nullopt;
    std::optional<IcsFile::Reach> found;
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
            found = found ? IcsFile::Reach{std::min(found->first, *date), std::max(found->last, *date)}
                          : IcsFile::Reach{*date, *date};
        }
    }
    return depth == 0 ? found : std::nullopt;
}

}
