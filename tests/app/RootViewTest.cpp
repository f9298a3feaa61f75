#include "app/RootView.h"

#include "engine/Lang.h"

#include <gtest/gtest.h>

TEST(RootView, HasThreeTabsInOrderAndTheMinimumSize) {
    RootView root;
    ASSERT_EQ(root.count(), 3);
    EXPECT_EQ(root.tabText(0), QStringLiteral("Chat"));
    EXPECT_EQ(root.currentIndex(), 0);
    EXPECT_EQ(root.minimumSize(), QSize(520, 560));
}

TEST(RootView, TabTitlesFollowTheUiLanguage) {
    struct Case {
        const char* preferred;
        QStringList titles;
    };
    const Case cases[] = {
        {"de-DE", {QStringLiteral("Chat"), QStringLiteral("Grundwissen"), QStringLiteral("Übersetzer")}},
        {"en-US", {QStringLiteral("Chat"), QStringLiteral("Core knowledge"), QStringLiteral("Translator")}},
        {"sv-SE", {QStringLiteral("Chat"), QStringLiteral("Grundkunskap"), QStringLiteral("Översättare")}},
    };
    for (const Case& c : cases) {
        Lang::setPreferredLanguagesForTesting(QStringList{QString::fromUtf8(c.preferred)});
        RootView root;
        QStringList titles;
        for (int i = 0; i < root.count(); ++i) titles.append(root.tabText(i));
        EXPECT_EQ(titles, c.titles) << c.preferred;
    }
    Lang::setPreferredLanguagesForTesting(std::nullopt);
}

TEST(RootView, SystemLanguageOfTheTestsGivesEnglishTitles) {
    RootView root;
    EXPECT_EQ(root.tabText(1), QStringLiteral("Core knowledge"));
}
