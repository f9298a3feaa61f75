/*
 * Checks the version, build and date the app tells about itself, and that the donation link and
 * its label follow the interface language and region.
 */
#include "ui/settings/AppInfo.h"
#include "ui/settings/Donation.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

TEST(AppInfo, TellsVersionAndBuildAndAQuestionMarkForWhatIsMissing) {
    EXPECT_EQ(AppInfo::version(), QStringLiteral(VELMORA_VERSION));
    EXPECT_EQ(AppInfo::label(), QStringLiteral(VELMORA_VERSION " (Build 1)"));
    // An empty value stands for a missing declaration and must show as a question mark.
    EXPECT_EQ(AppInfo::declared(QString()), QStringLiteral("?"));
    EXPECT_TRUE(AppInfo::isRelease());
    ASSERT_TRUE(AppInfo::buildDate().has_value());
    EXPECT_LE(*AppInfo::buildDate(), QDateTime::currentDateTime());
}

TEST(Donation, KronorForASwedishUiOrRegionElseEuros) {
    struct Case {
        Lang ui;
        QLocale locale;
        QUrl expected;
    };
    // The first two rows each meet just one condition, Swedish interface or Swedish region; the C
    // locale covers a region that names no country.
    const Case cases[] = {
        {Lang::sv, QLocale(QLocale::German, QLocale::Germany), Donation::sekURL()},
        {Lang::en, QLocale(QLocale::English, QLocale::Sweden), Donation::sekURL()},
        {Lang::de, QLocale(QLocale::German, QLocale::Austria), *Donation::eurURL()},
        {Lang::de, QLocale::c(), *Donation::eurURL()},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.ui);
        EXPECT_EQ(Donation::url(c.locale), c.expected) << c.locale.name().toStdString();
    }
    // If both links were equal, the table above would prove nothing.
    EXPECT_NE(Donation::sekURL(), *Donation::eurURL());
    const UiLanguage english(Lang::en);
    EXPECT_EQ(Donation::label(), QStringLiteral("Buy me a coffee"));
}
