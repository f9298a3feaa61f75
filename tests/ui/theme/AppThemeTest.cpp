/*
 * Checks that a chosen theme survives the round trip through the "appTheme" setting, that
 * unrecognised values fall back to the brand theme, and that names and colours follow the language
 * and the theme. Tests write the setting through AppTheme::store or as raw text through
 * storeThemeRaw, then read it back through AppTheme or Palette. The setting is shared between
 * tests, so each test that writes it holds a ForgetTheme for its whole scope.
 */
#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeChanges.h"
#include "platform/store/UserDefaults.h"
#include "support/StoredTheme.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"
#include "ui/brand/Brand.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(AppTheme, StoringEachThemeWritesItsRawValueAndReadsItBack) {
    const ForgetTheme forget;
    QSignalSpy changes(&ThemeChanges::shared(), &ThemeChanges::changed);
    // Parallel to AppTheme::allCases: raws[i] is the text expected for allCases[i]. A new or
    // reordered theme needs the same change here, since the loop is bounded by allCases.
    const char* raws[] = {"brand", "amber", "aurora", "plum"};
    for (size_t i = 0; i < AppTheme::allCases.size(); ++i) {
        const AppTheme theme = AppTheme::allCases[i];
        AppTheme::store(theme);
        // Reading the setting directly pins both key and text; a round trip through AppTheme alone
        // would still pass if both changed together.
        EXPECT_EQ(UserDefaults::open()->value(QStringLiteral("appTheme")).toString(), QString::fromLatin1(raws[i]));
        EXPECT_EQ(AppTheme::current(), theme) << raws[i];
        EXPECT_EQ(AppTheme::fromRaw(QString::fromLatin1(raws[i])), theme);
    }
    // One signal for each of the four stores, the first one included.
    EXPECT_EQ(changes.size(), 4);
}

TEST(AppTheme, AbsentOrUnknownStoredValuesMeanTheBrandTheme) {
    const ForgetTheme forget;
    // "Amber" differs from the valid "amber" only in case, so matching is case-sensitive.
    for (const std::optional<QString>& raw :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("neon")), std::optional<QString>(QStringLiteral("Amber")),
          std::optional<QString>(QString())}) {
        storeThemeRaw(raw);
        EXPECT_EQ(AppTheme::current(), AppTheme::brand) << raw.value_or(QStringLiteral("<absent>")).toStdString();
    }
    // storedRaw returns the text as stored, even where current() answers with the brand theme.
    storeThemeRaw(QStringLiteral("Amber"));
    EXPECT_EQ(AppTheme::storedRaw(), QStringLiteral("Amber"));
}

TEST(AppTheme, NamesFollowTheUiLanguageExceptTheBrands) {
    struct Case {
        Lang lang;
        QStringList names;
    };
    const Case cases[] = {
        {Lang::de, {QStringLiteral("Velmora"), QStringLiteral("Bernstein"), QStringLiteral("Türkis"), QStringLiteral("Pflaume")}},
        {Lang::en, {QStringLiteral("Velmora"), QStringLiteral("Amber"), QStringLiteral("Teal"), QStringLiteral("Plum")}},
        {Lang::sv, {QStringLiteral("Velmora"), QStringLiteral("Bärnsten"), QStringLiteral("Turkos"), QStringLiteral("Plommon")}},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.lang);
        QStringList names;
        // Names are collected in allCases order, so each expected list keeps it too: the third
        // entry is Türkis, Teal or Turkos.
        for (AppTheme::Value theme : AppTheme::allCases)
            names.append(AppTheme(theme).name());
        EXPECT_EQ(names, c.names);
    }
}

// The chat's colours follow the stored theme at every read.
TEST(Palette, ColoursComeFromTheStoredTheme) {
    const ForgetTheme forget;
    struct Case {
        std::optional<QString> stored;
        QColor accent;
        QColor glow0;
        QColor glow1;
    };
    // The rows for no value and for "neon" repeat the brand colours, which extends the fallback to
    // the palette.
    const Case cases[] = {
        {std::nullopt, Brand::sRGB(0.82, 0.36, 0.86), Brand::pink(), Brand::purple()},
        {QStringLiteral("amber"), Brand::sRGB(0.98, 0.56, 0.16), Brand::sRGB(1.0, 0.58, 0.16), Brand::sRGB(0.85, 0.36, 0.08)},
        {QStringLiteral("aurora"), Brand::sRGB(0.14, 0.74, 0.62), Brand::sRGB(0.16, 0.85, 0.68), Brand::sRGB(0.10, 0.58, 0.50)},
        {QStringLiteral("plum"), Brand::sRGB(0.66, 0.40, 0.95), Brand::sRGB(0.72, 0.42, 0.98), Brand::sRGB(0.50, 0.22, 0.70)},
        {QStringLiteral("neon"), Brand::sRGB(0.82, 0.36, 0.86), Brand::pink(), Brand::purple()},
    };
    for (const Case& c : cases) {
        storeThemeRaw(c.stored);
        const std::string label = c.stored.value_or(QStringLiteral("<absent>")).toStdString();
        EXPECT_EQ(Palette::ai(), c.accent) << label;
        EXPECT_EQ(Palette::user(), c.accent) << label;
        EXPECT_EQ(Palette::aiGradient(), (QList<QColor>{c.glow0, c.glow1})) << label;
        // The user's bubble is the accent, darker and opaque under its white text.
        const QColor bubble = Palette::userBubble();
        EXPECT_EQ(bubble.alpha(), 255) << label;
        EXPECT_LT(bubble.lightness(), c.accent.lightness()) << label;
        // Hue is in whole degrees, and rounding the darker channels can shift it slightly. A plain
        // difference is enough because the accents, from about 29 for amber to 295 for brand, stay
        // clear of the wrap at 360.
        EXPECT_NEAR(bubble.hue(), c.accent.hue(), 2) << label;
    }
}
