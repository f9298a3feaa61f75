#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <memory>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

// Conversions between Qt's text and locale types and ICU's. QString and UnicodeString are
// both UTF-16, so text crosses without transcoding.
namespace IcuBridge {
// A read-only ICU view of the QString's buffer: no copy, valid while `text` is alive and unchanged.
icu::UnicodeString alias(const QString& text);
// An independent ICU copy, for operations that modify the string in place.
icu::UnicodeString copy(const QString& text);
QString toQString(const icu::UnicodeString& text);
icu::Locale locale(const QLocale& locale);
// An IANA zone as ICU knows it; a zone ICU does not know (such as Qt's "UTC+01:00")
// becomes a fixed offset equal to the zone's offset at that moment.
std::unique_ptr<icu::TimeZone> zone(const QTimeZone& zone, const QDateTime& moment);
}
