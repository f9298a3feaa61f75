/*
 * Runs the widget program as a separate process and checks its exit code, standard output and
 * standard error in three languages. Each test passes one option and a locale to widget(), which
 * builds a controlled environment, waits for the process to end and returns what it printed. Help
 * goes to standard output with exit code 0; a missing tray and an unknown option are reported on
 * standard error with exit code 1.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The widget as a process under a desktop whose locale is `locale`; offscreen has no tray.
Outcome widget(const QStringList& arguments, const QString& locale) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The language variables take precedence over LANG, so one inherited from the tester's session
    // would defeat the locale set below.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt warns on standard error about a missing runtime folder.
    const QTemporaryDir runtime;
    // The folder is deleted when this function returns, which is after the wait for the process.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMORA_WIDGET_PROGRAM), arguments);
    // The limit is 20 seconds. A failed start or a timeout marks the test as failed but does not
    // stop it, so an Outcome is still returned.
    EXPECT_TRUE(process.waitForFinished(20000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

struct LanguageCase {
    const char* locale;
    QString help;
    QString noTray;
    QString unknownOption;
};

class WidgetCommandLine : public testing::TestWithParam<LanguageCase> {};

TEST_P(WidgetCommandLine, HelpListsOnlyTheUsersOptionsInTheirLanguage) {
    const Outcome run = widget({QStringLiteral("--help")}, QString::fromLatin1(GetParam().locale));

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(GetParam().help)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("--version")));
    // The option works, as the next test uses it, but the help must not reveal it.
    EXPECT_FALSE(run.out.contains(QStringLiteral("quit-after-start"))) << run.out.toStdString();
}

TEST_P(WidgetCommandLine, WithoutATrayItSaysSoInTheUsersLanguage) {
    const Outcome run = widget({QStringLiteral("--quit-after-start")}, QString::fromLatin1(GetParam().locale));

    EXPECT_EQ(run.exitCode, 1);
    // Compared as a whole, so even one additional warning on standard error fails the test. The
    // other tests compare only the beginning of a text.
    EXPECT_EQ(run.err.toStdString(), GetParam().noTray.toStdString());
}

TEST_P(WidgetCommandLine, AnUnknownOptionIsNamedInTheUsersLanguage) {
    const Outcome run = widget({QStringLiteral("--tray")}, QString::fromLatin1(GetParam().locale));

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith(GetParam().unknownOption)) << run.err.toStdString();
}

// The lambda at the end names each case by the first two letters of its locale, so "de_DE.UTF-8"
// becomes "de". These names must be unique, so a second German locale would need a longer one.
INSTANTIATE_TEST_SUITE_P(
    Languages, WidgetCommandLine,
    testing::Values(
        LanguageCase{"de_DE.UTF-8", QStringLiteral("Aufruf: velmora-widget [--help | --version]\n\nVelmora im Infobereich"),
                     QStringLiteral("velmora-widget: Auf diesem Desktop gibt es keinen Infobereich (System-Tray); das "
                                    "Widget lebt nur dort.\n"),
                     QStringLiteral("velmora-widget: unbekannte Option „--tray“\nAufruf: velmora-widget")},
        LanguageCase{"en_US.UTF-8", QStringLiteral("Usage: velmora-widget [--help | --version]\n\nVelmora in the system tray"),
                     QStringLiteral("velmora-widget: no system tray is available on this desktop; the widget lives only "
                                    "in the tray.\n"),
                     QStringLiteral("velmora-widget: unknown option “--tray”\nUsage: velmora-widget")},
        LanguageCase{"sv_SE.UTF-8", QStringLiteral("Användning: velmora-widget [--help | --version]\n\nVelmora i systemfältet"),
                     QStringLiteral("velmora-widget: det här skrivbordet har inget systemfält; widgeten lever bara där.\n"),
                     QStringLiteral("velmora-widget: okänt alternativ ”--tray”\nAnvändning: velmora-widget")}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.locale).substr(0, 2); });

}  // namespace
