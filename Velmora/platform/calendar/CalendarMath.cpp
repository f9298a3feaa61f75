#include "platform/calendar/CalendarMath.h"

#include "platform/text/IcuBridge.h"

#include <memory>
#include <unicode/gregocal.h>

namespace {

struct Calendar {
    std::unique_ptr<icu::Calendar> calendar;
    QTimeZone zone;
};

std::optional<Calendar> calendarAt(const QDateTime& moment) {
    if (!moment.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(IcuBridge::zone(moment.timeZone(), moment).release(),
                                                              icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar->setLenient(true);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setTime(UDate(moment.toMSecsSinceEpoch()), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Calendar{std::move(calendar), moment.timeZone()};
}

std::optional<QDateTime> momentOf(const Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(time), calendar.zone);
}

void clearTimeOfDay(icu::Calendar& calendar) {
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

std::optional<QDateTime> added(const QDateTime& moment, UCalendarDateFields field, int amount) {
    std::optional<Calendar> calendar = calendarAt(moment);
    if (!calendar)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->calendar->add(field, amount, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return momentOf(*calendar);
}

int field(const QDateTime& moment, UCalendarDateFields which) {
    std::optional<Calendar> calendar = calendarAt(moment);
    if (!calendar)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar->calendar->get(which, status);
    return U_FAILURE(status) ? 0 : value;
}

}

namespace CalendarMath {

QDateTime startOfDay(const QDateTime& moment) {
    std::optional<Calendar> calendar = calendarAt(moment);
    if (!calendar)
        return {};
    clearTimeOfDay(*calendar->calendar);
    return momentOf(*calendar).value_or(QDateTime());
}

std::optional<QDateTime> addDays(const QDateTime& moment, int days) {
    return added(moment, UCAL_DATE, days);
}

std::optional<QDateTime> addYears(const QDateTime& moment, int years) {
    return added(moment, UCAL_YEAR, years);
}

std::optional<QDateTime> dayOf(int year, int month, int day, const QTimeZone& zone) {
    std::optional<Calendar> calendar = calendarAt(QDateTime::fromMSecsSinceEpoch(0, zone));
    if (!calendar)
        return std::nullopt;
    calendar->calendar->clear();
    calendar->calendar->set(year, month - 1, day);
    return momentOf(*calendar);
}

std::optional<QDateTime> atTime(const QDateTime& day, int hour, int minute) {
    std::optional<Calendar> calendar = calendarAt(day);
    if (!calendar)
        return std::nullopt;
    clearTimeOfDay(*calendar->calendar);
    calendar->calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->calendar->set(UCAL_MINUTE, minute);
    return momentOf(*calendar);
}

int year(const QDateTime& moment) {
    return field(moment, UCAL_EXTENDED_YEAR);
}

int weekday(const QDateTime& moment) {
    return field(moment, UCAL_DAY_OF_WEEK);
}

}
