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
// The zone's offset at that moment as a fixed ICU zone, from the system's zone data: ICU's
// own copy lags behind zones that changed their rules.
std::unique_ptr<icu::TimeZone> zone(const QTimeZone& zone, const QDateTime& moment);
}
