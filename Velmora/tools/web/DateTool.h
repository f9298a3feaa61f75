#pragma once

#include "platform/lm/Tool.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <functional>

// "aktuellesDatum": yesterday's, today's, tomorrow's and the day after tomorrow's dates in
// German words, and the time of day, for questions about days around today.
class DateTool : public Tool {
public:
    using Clock = std::function<QDateTime()>;

    // The system clock, the device's time zone and the device's locale for the time of day.
    DateTool();
    DateTool(Clock clock, QTimeZone zone, QLocale locale);

    QString name() const override;
    QString description() const override;
    QJsonObject parameters() const override;
    // Never fails; takes no arguments.
    QCoro::Task<QString> call(QJsonObject arguments) override;

    // "Gestern: …. Heute: …. Morgen: …. Übermorgen: …." in German, whatever the locale.
    static QString dateOverview(const QDateTime& now, const QTimeZone& zone);
    // The overview followed by " Uhrzeit: " and the short time of day in `locale`.
    static QString answer(const QDateTime& now, const QTimeZone& zone, const QLocale& locale);

private:
    Clock m_clock;
    QTimeZone m_zone;
    QLocale m_locale;
};
