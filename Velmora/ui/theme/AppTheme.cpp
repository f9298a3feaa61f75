/*
 * Maps each theme to its stored string, its translated name and its colours, and keeps the user's
 * choice in the settings. store() writes the string and then announces the change; current() reads
 * it back through storedRaw() and fromRaw(), falling back to the brand theme. Nothing is cached,
 * so listeners can simply ask again.
 */
#include "ui/theme/AppTheme.h"

#include "ui/theme/ThemeChanges.h"
#include "engine/Lang.h"
#include "platform/store/UserDefaults.h"
#include "ui/brand/Brand.h"

QString AppTheme::rawValue() const {
    // Has no default branch, so a compiler that checks enum switches can point out a theme added
    // without a case.
    switch (m_value) {
    case brand:
        return QStringLiteral("brand");
    case amber:
        return QStringLiteral("amber");
    case aurora:
        return QStringLiteral("aurora");
    case plum:
        return QStringLiteral("plum");
    }
    return {};
}

std::optional<AppTheme> AppTheme::fromRaw(const QString& raw) {
    // Searches by rawValue(), so a new theme is found only once it is listed in allCases too.
    // "Amber" with a capital matches nothing.
    for (Value theme : allCases) {
        if (AppTheme(theme).rawValue() == raw)
            return AppTheme(theme);
    }
    return std::nullopt;
}

QString AppTheme::name() const {
    switch (m_value) {
    case brand:
        return QStringLiteral("Velmora");
    case amber:
        return Lang::t(QStringLiteral("Bernstein"), QStringLiteral("Amber"), QStringLiteral("Bärnsten"));
    case aurora:
        return Lang::t(QStringLiteral("Türkis"), QStringLiteral("Teal"), QStringLiteral("Turkos"));
    case plum:
        return Lang::t(QStringLiteral("Pflaume"), QStringLiteral("Plum"), QStringLiteral("Plommon"));
    }
    return {};
}

QColor AppTheme::accent() const {
    switch (m_value) {
    case brand:
        return Brand::sRGB(0.82, 0.36, 0.86);
    case amber:
        return Brand::sRGB(0.98, 0.56, 0.16);
    case aurora:
        return Brand::sRGB(0.14, 0.74, 0.62);
    case plum:
        return Brand::sRGB(0.66, 0.40, 0.95);
    }
    return {};
}

// The order matters: Palette takes the first two for its gradient and the third for partner().
std::array<QColor, 3> AppTheme::glows() const {
    switch (m_value) {
    case brand:
        return {Brand::pink(), Brand::purple(), Brand::indigo()};
    case amber:
        return {Brand::sRGB(1.0, 0.58, 0.16), Brand::sRGB(0.85, 0.36, 0.08), Brand::sRGB(0.55, 0.22, 0.06)};
    case aurora:
        return {Brand::sRGB(0.16, 0.85, 0.68), Brand::sRGB(0.10, 0.58, 0.50), Brand::sRGB(0.05, 0.34, 0.40)};
    case plum:
        return {Brand::sRGB(0.72, 0.42, 0.98), Brand::sRGB(0.50, 0.22, 0.70), Brand::sRGB(0.32, 0.12, 0.45)};
    }
    return {};
}

QString AppTheme::storedRaw() {
    const QVariant value = UserDefaults::open()->value(key);
    // A stored value of another type counts as none, instead of being converted to text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

AppTheme AppTheme::current() {
    return fromRaw(storedRaw()).value_or(brand);
}

void AppTheme::store(AppTheme theme) {
    const std::unique_ptr<QSettings> settings = UserDefaults::open();
    UserDefaults::write(*settings, key, theme.rawValue());
    // Must follow the write, because views that recolour on this signal call current(), which
    // reads the settings again.
    emit ThemeChanges::shared().changed();
}
