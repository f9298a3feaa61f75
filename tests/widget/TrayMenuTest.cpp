/*
 * Drives the tray menu and tray icon by triggering actions and emitting Qt signals by hand, so no
 * real click is needed. A Recorder takes the place of the URL opener and a callable supplies the
 * preferred languages, which lets the tests compare opened URLs and visible texts directly.
 */
#include "TrayMenu.h"
#include "VelmoraTray.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

struct Recorder {
    QList<QUrl> opened;
    TrayMenu::UrlOpener opener() {
        // The callable keeps a pointer to this Recorder, so the Recorder is declared before the
        // menu or tray that uses it and thus outlives it.
        return [this](const QUrl& url) { opened.append(url); };
    }
};

TrayMenu::LanguageSource languages(const QStringList& list) {
    // The list is captured by copy, because the argument is often a temporary that is gone before
    // the menu asks.
    return [list] { return list; };
}

QStringList entryTexts(QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->text());
    return texts;
}

struct MenuLanguageCase {
    QStringList preferred;
    QStringList texts;
};

class TrayMenuTexts : public testing::TestWithParam<MenuLanguageCase> {};

TEST_P(TrayMenuTexts, EntriesInOrderInTheUsersLanguage) {
    Recorder recorder;
    TrayMenu menu(recorder.opener(), languages(GetParam().preferred));
    EXPECT_EQ(entryTexts(menu.menu()), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TrayMenuTexts,
    testing::Values(
        MenuLanguageCase{{"de-DE"}, {"Fragen", "Scannen", "Übersetzen", "Kopiertes"}},
        MenuLanguageCase{{"en-GB"}, {"Ask", "Scan", "Translate", "Clipboard"}},
        MenuLanguageCase{{"sv-SE"}, {"Fråga", "Skanna", "Översätt", "Urklipp"}}));

TEST(TrayMenu, EachEntryOpensExactlyItsUrl) {
    const QList<QUrl> expected = {QUrl("velmora://ask"), QUrl("velmora://scan"),
                                  QUrl("velmora://translate"), QUrl("velmora://clipboard")};
    Recorder recorder;
    TrayMenu menu(recorder.opener(), languages({}));
    const QList<QAction*> actions = menu.menu()->actions();
    // Stops the test on a size mismatch, before expected[i] could run past the end.
    ASSERT_EQ(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Starting empty for each entry makes the comparison prove exactly one URL per trigger.
        recorder.opened.clear();
        actions[i]->trigger();
        EXPECT_EQ(recorder.opened, QList<QUrl>{expected[i]}) << actions[i]->text().toStdString();
    }
}

TEST(TrayMenu, TextsFollowALanguageChangeWhenShownAgain) {
    Recorder recorder;
    QStringList current = {"de-DE"};
    // Captured by reference, unlike in languages(), so the assignment below reaches the existing
    // menu.
    TrayMenu menu(recorder.opener(), [&current] { return current; });
    current = {"sv-SE"};
    emit menu.menu()->aboutToShow();
    EXPECT_EQ(menu.menu()->actions().value(1)->text(), "Skanna");
}

TEST(VelmoraTray, LeftClickAsksAndOtherClicksOpenNothing) {
    Recorder recorder;
    VelmoraTray tray(recorder.opener(), languages({"en-US"}));
    emit tray.trayIcon().activated(QSystemTrayIcon::Context);
    emit tray.trayIcon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(recorder.opened.isEmpty());
    emit tray.trayIcon().activated(QSystemTrayIcon::Trigger);
    // The recorder was not cleared, so this also shows that the three activations together opened
    // a single URL.
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl("velmora://ask")});
}

TEST(VelmoraTray, ToolTipAndMenuFollowTheLanguage) {
    Recorder recorder;
    VelmoraTray tray(recorder.opener(), languages({"sv-SE"}));
    EXPECT_EQ(tray.trayIcon().toolTip(), "Fråga Velmora\nLokal och privat");
    EXPECT_EQ(tray.trayIcon().contextMenu(), tray.trayMenu().menu());
}

}  // namespace
