#include "app/AppInbox.h"
#include "documents/PDFLogo.h"
#include "ui/settings/AppInfo.h"
#include "ui/settings/Donation.h"
#include "app/RootView.h"
#include "ui/brand/KelvaroLogo.h"
#include "engine/ChatModel.h"
#include "engine/Lang.h"
#include "support/OpenedUrls.h"
#include "support/TestEnvironment.h"
#include "support/UiLanguage.h"
#include "ui/chat/ChatHeader.h"
#include "ui/chat/ChatView.h"
#include "ui/chat/SettingsPanel.h"
#include "ui/memory/Tile.h"
#include "ui/settings/SettingsView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {
// Leaves the inbox empty for the next test.
struct ClearInbox {
    ~ClearInbox() { AppInbox::shared().setItem(std::nullopt); }
};

// The image-format plugins mapped into this process; Qt never unloads one it loaded.
QStringList imageFormatPlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (path.contains(QStringLiteral("/imageformats/")) && !plugins.contains(path))
            plugins.append(path);
    }
    return plugins;
}
}

TEST(RootView, HasThreeTabsInOrderAndTheMinimumSize) {
    RootView root;
    ASSERT_EQ(root.count(), 3);
    EXPECT_EQ(root.tabText(0), QStringLiteral("Chat"));
    EXPECT_EQ(root.widget(0), root.chatView());
    EXPECT_EQ(root.currentIndex(), 0);
    EXPECT_EQ(root.minimumSize(), QSize(520, 560));
}

// Asking the style for an icon, or reading a PNG file without naming its format, made Qt
// load all ten image-format plugins to ask each about the file before its own PNG reader; a
// missing PDF logo made it try the name with every format's suffix. Neither the window at
// rest nor what a user opens in it needs any of them. The notes editor is not among the
// steps: Fusion draws a group box's frame from a PNG it reads without naming the format.
TEST(RootView, TheWindowAndWhatTheUserOpensInItLoadNoImageFormatPlugin) {
    const QStringList before = imageFormatPlugins();
    if (!before.isEmpty())
        GTEST_SKIP() << "an earlier test of this process loaded image-format plugins; run this one alone";
    RootView root;
    ChatView* chat = root.chatView();
    const auto clickTile = [&root](const char* name) {
        QTest::mouseClick(root.findChild<Tile*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    const auto openSettings = [chat] {
        if (chat->settingsPanel())
            chat->header()->settingsButton()->click();
        chat->header()->settingsButton()->click();
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"the window at rest", [&root] {
             root.show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(&root));
         }},
        {"the memory tab", [&root] { root.setCurrentIndex(RootView::coreKnowledgeTab); }},
        {"the conversation archive", [clickTile] { clickTile("archiveCard"); }},
        {"the chat with a Markdown answer", [&root, chat] {
             root.setCurrentIndex(RootView::chatTab);
             chat->model().setMessages({ChatMessage(true, QStringLiteral("Which plan?")),
                                        ChatMessage(false, QStringLiteral(
                                            "## Plans\n\nThe **fixed** plan costs `45 kr`:\n\n"
                                            "- *Rörligt*: 465 kr\n- [Fast](https://example.org): 510 kr\n\n"
                                            "> Prices include VAT.\n\n| Plan | kr |\n|---|---|\n| Fast | 510 |"))});
         }},
        {"the settings without a logo", openSettings},
        {"the settings with a logo", [openSettings] {
             QDir().mkpath(QFileInfo(PDFLogo::path()).path());
             ASSERT_TRUE(QFile::copy(TestEnvironment::fixturePath(QStringLiteral("documents/gruesse.png")), PDFLogo::path()));
             openSettings();
         }},
        {"all settings", [chat] { chat->settingsPanel()->moreLink()->click(); }},
    };
    for (const auto& [step, open] : steps) {
        open();
        QCoreApplication::processEvents();
        // Draws every visible widget now, as the screen will.
        root.grab();
        if (SettingsView* form = chat->settingsForm())
            form->grab();
        ASSERT_EQ(imageFormatPlugins(), before) << step;
    }
    ASSERT_TRUE(PDFLogo::image().has_value()) << "the logo was in place for the settings";
    PDFLogo::remove();
}

// Large fonts scale the window (at 144 dpi its least size was taller than a laptop's
// screen): the window keeps within the screen's free room, here the test screen's.
TEST(RootView, TheWindowKeepsWithinTheScreensFreeRoom) {
    RootView root;
    root.resize(760, 1200);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    const QSize room = root.screen()->availableGeometry().size();
    ASSERT_LT(room.height(), 1200) << "a screen smaller than the window asked for";
    EXPECT_LE(root.height(), room.height());
    EXPECT_LE(root.minimumHeight(), root.height());
    EXPECT_EQ(root.minimumWidth(), RootView::minimumWidthPx);
}

TEST(RootView, TabTitlesFollowTheUiLanguage) {
    struct Case {
        const char* preferred;
        QStringList titles;
    };
    const Case cases[] = {
        {"de-DE", {QStringLiteral("Chat"), QStringLiteral("Grundwissen"), QStringLiteral("Übersetzer")}},
        {"en-US", {QStringLiteral("Chat"), QStringLiteral("Core knowledge"), QStringLiteral("Translator")}},
        {"sv-SE", {QStringLiteral("Chatt"), QStringLiteral("Grundkunskap"), QStringLiteral("Översättare")}},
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

TEST(RootView, EachRequestBringsItsTabForward) {
    const ClearInbox clear;
    RootView root;
    struct Case {
        const char* url;
        int tab;
    };
    const Case cases[] = {
        {"velmora://translate", RootView::translatorTab},
        {"velmora://ask", RootView::chatTab},
        {"velmora://translator", RootView::translatorTab},
        {"velmora://translator", RootView::translatorTab},
        {"velmora://scan", RootView::chatTab},
    };
    for (const Case& c : cases) {
        root.setCurrentIndex(RootView::coreKnowledgeTab);
        root.openURL(QString::fromUtf8(c.url));
        EXPECT_EQ(root.currentIndex(), c.tab) << c.url;
        // The chat has taken the request out; that changes no tab.
        EXPECT_FALSE(AppInbox::shared().item().has_value()) << c.url;
    }
    root.setCurrentIndex(RootView::coreKnowledgeTab);
    root.openURL(QStringLiteral("https://example.com"));
    EXPECT_EQ(root.currentIndex(), RootView::coreKnowledgeTab);
}

TEST(RootView, ARequestOfTheFirstStartChoosesTheFirstTab) {
    const ClearInbox clear;
    AppInbox::shared().open(QStringLiteral("velmora://translate"));
    RootView root;
    EXPECT_EQ(root.currentIndex(), RootView::translatorTab);
    EXPECT_TRUE(QTest::qWaitFor([] { return !AppInbox::shared().item().has_value(); }));
}

// Requests reach the chat through the window: one of the first start once the window is
// built, a later one at once; either way the inbox is left empty.
TEST(RootView, RequestsReachTheChatsInputAndLeaveTheInboxEmpty) {
    const ClearInbox clear;
    AppInbox::shared().post(AppInbox::Action::send, QStringLiteral("Aus dem Menü"));
    RootView root;
    EXPECT_TRUE(QTest::qWaitFor([] { return !AppInbox::shared().item().has_value(); }));
    EXPECT_EQ(root.chatView()->model().input(), QStringLiteral("Aus dem Menü"));

    AppInbox::shared().post(AppInbox::Action::send, QStringLiteral("Noch ein Text"));
    EXPECT_FALSE(AppInbox::shared().item().has_value());
    EXPECT_EQ(root.chatView()->model().input(), QStringLiteral("Noch ein Text"));
}

TEST(RootViewToolbar, ShowsTheVersionAndLinksToTheMakerAndTheDonationPage) {
    const UiLanguage english(Lang::en);
    const OpenedUrls opened;
    RootView root;
    root.resize(700, 600);
    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));

    auto* version = root.findChild<QLabel*>(QStringLiteral("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("v") + AppInfo::version() + QStringLiteral(" (") + AppInfo::build() + u')');
    EXPECT_EQ(version->toolTip(), QStringLiteral("Velmora ") + AppInfo::version() + QStringLiteral(", Build ") + AppInfo::build());
    // Never cut short, however narrow the bar.
    EXPECT_GE(version->width(), version->sizeHint().width());

    auto* logo = root.findChild<QToolButton*>(QStringLiteral("makerLogo"));
    auto* donation = root.findChild<QPushButton*>(QStringLiteral("donation"));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(donation, nullptr);
    EXPECT_EQ(logo->toolTip(), QStringLiteral("Open ") + Donation::makerDomain() + QStringLiteral(" in the browser"));
    EXPECT_EQ(donation->text(), QStringLiteral("Buy me a coffee"));
    // The whole logo fits, left of the tabs.
    EXPECT_GE(logo->width(), int(KelvaroLogo::logoSize(22).width()));
    EXPECT_LE(logo->geometry().right(), root.tabBar()->geometry().left());
    QTest::mouseClick(logo, Qt::LeftButton);
    QTest::mouseClick(donation, Qt::LeftButton);
    EXPECT_EQ(opened.urls, (QList<QUrl>{Donation::makerSite(), Donation::url()}));
}

TEST(RootViewToolbar, TheSmallestWindowShowsAllThreeTabsWithoutScrolling) {
    struct Case {
        Lang lang;
        int width;
        bool toolbarAbove;
    };
    const Case cases[] = {
        {Lang::de, RootView::minimumWidthPx, true},
        {Lang::en, RootView::minimumWidthPx, true},
        {Lang::sv, RootView::minimumWidthPx, true},
        {Lang::de, 900, false},
    };
    for (const Case& c : cases) {
        const UiLanguage language(c.lang);
        RootView root;
        root.resize(c.width, RootView::minimumHeightPx);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        root.grab();
        const std::string label = c.lang.rawValue().toStdString() + " at " + std::to_string(c.width);

        EXPECT_EQ(root.toolbarRow()->isVisible(), c.toolbarAbove) << label;
        QTabBar* bar = root.tabBar();
        for (int i = 0; i < bar->count(); ++i)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << label << ", tab " << i;
        for (const QToolButton* arrow : bar->findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << label << ": a scroll arrow shows";
        // The logo, the donation link and the version stay whole and apart from the tabs.
        const auto* logo = root.findChild<QToolButton*>(QStringLiteral("makerLogo"));
        const auto* donation = root.findChild<QPushButton*>(QStringLiteral("donation"));
        const auto* version = root.findChild<QLabel*>(QStringLiteral("version"));
        for (const QWidget* item : {static_cast<const QWidget*>(logo), static_cast<const QWidget*>(donation),
                                    static_cast<const QWidget*>(version)}) {
            ASSERT_TRUE(item->isVisible()) << label;
            const QRect placed(item->mapTo(&root, QPoint(0, 0)), item->size());
            EXPECT_TRUE(root.rect().contains(placed)) << label << ": " << item->objectName().toStdString();
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab(bar->mapTo(&root, bar->tabRect(i).topLeft()), bar->tabRect(i).size());
                EXPECT_FALSE(placed.intersects(tab)) << label << ": " << item->objectName().toStdString() << " over tab " << i;
            }
        }
        EXPECT_GE(version->width(), version->sizeHint().width()) << label;
        EXPECT_GE(donation->width(), donation->sizeHint().width()) << label;
    }
}

TEST(RootViewToolbar, TheLogosLastBarKeepsClearOfTheTabBarsLine) {
    for (int width : {RootView::minimumWidthPx, 900}) {
        RootView root;
        root.resize(width, RootView::minimumHeightPx);
        root.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
        const QImage shot = root.grab().toImage();
        const qreal scale = shot.devicePixelRatio();
        const auto* logo = root.findChild<QToolButton*>(QStringLiteral("makerLogo"));
        // Where the mark's fourth bar is painted: the lowest inked row under the mark.
        const QRect placed(logo->mapTo(&root, QPoint(0, 0)), logo->size());
        const QSize drawn = KelvaroLogo::logoSize(22).toSize();
        const int markLeft = placed.center().x() - drawn.width() / 2;
        // The bar line runs along the bottom of the tab bar, beside the mark as under it:
        // ink is what differs from the same row just left of the mark.
        const int line = root.tabBar()->mapTo(&root, QPoint(0, root.tabBar()->height() - 1)).y();
        int lowestInk = -1;
        for (int y = placed.top(); y <= std::min(placed.bottom(), line); ++y) {
            const QColor beside = shot.pixelColor(QPoint(markLeft - 4, y) * scale);
            for (int x = markLeft + 4; x < markLeft + 18; ++x) {
                const QColor seen = shot.pixelColor(QPoint(x, y) * scale);
                if (std::abs(seen.lightness() - beside.lightness()) > 12)
                    lowestInk = y;
            }
        }
        ASSERT_GE(lowestInk, 0) << width;
        EXPECT_LE(lowestInk, line - 4) << "at " << width << " the mark ends at " << lowestInk << ", the line is at " << line;
    }
}
