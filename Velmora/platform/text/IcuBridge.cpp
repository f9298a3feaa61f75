/*
 * Wraps ICU constructors so that Qt strings, locales and zones can be passed to ICU and results
 * brought back.
 */
#include "platform/text/IcuBridge.h"

#include <unicode/simpletz.h>

namespace {
const char16_t* buffer(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}
}

namespace IcuBridge {

icu::UnicodeString alias(const QString& text) {
    // False tells ICU not to count on a terminating NUL.
    return icu::UnicodeString(false, buffer(text), int32_t(text.size()));
}

icu::UnicodeString copy(const QString& text) {
    return icu::UnicodeString(buffer(text), int32_t(text.size()));
}

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale locale(const QLocale& locale) {
    // QLocale names are language_TERRITORY (with a script where one is needed), which ICU reads.
    return icu::Locale(locale.name().toUtf8().constData());
}

std::unique_ptr<icu::TimeZone> zone(const QTimeZone& zone, const QDateTime& moment) {
    // Qt gives seconds, ICU wants milliseconds: 7200 becomes 7200000. Without daylight saving
    // rules, the zone fits only this moment's offset.
    return std::make_unique<icu::SimpleTimeZone>(zone.offsetFromUtc(moment) * 1000, copy(QString::fromUtf8(zone.id())));
}

}
