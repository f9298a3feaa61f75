/*
 * Checks that settings reach their file, announce real changes and report writes that fail. The
 * fixture gives each test a scratch folder, and what was stored is read back through numbered
 * copies of the settings file. A table of member pointers runs the same checks over the five
 * switches. The last test leaves the fixture and works on the user's own settings file through the
 * shared instance.
 */
#include "engine/AppSettings.h"
#include "platform/store/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/ScratchFolder.h"
#include "tools/web/LocationPreference.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
// Ties a key in the file to the getter, setter and signal that must belong to it, so that one loop
// can call them as (settings.*s.get)(). A mixed-up key or signal shows up as a failure for that
// row.
struct Switch {
    const char* key;
    bool (AppSettings::*get)() const;
    void (AppSettings::*set)(bool);
    void (AppSettings::*changed)();
};

const Switch switches[] = {
    {"useTools", &AppSettings::useTools, &AppSettings::setUseTools, &AppSettings::useToolsChanged},
    {"useWiki", &AppSettings::useWiki, &AppSettings::setUseWiki, &AppSettings::useWikiChanged},
    {"useWeb", &AppSettings::useWeb, &AppSettings::setUseWeb, &AppSettings::useWebChanged},
    {"autoUpdate", &AppSettings::autoUpdate, &AppSettings::setAutoUpdate, &AppSettings::autoUpdateChanged},
    {"useLocation", &AppSettings::useLocation, &AppSettings::setUseLocation, &AppSettings::useLocationChanged},
};

class AppSettingsTest : public ::testing::Test {
protected:
    QString file(const QString& name = QStringLiteral("Velmora.conf")) const { return folder.path(name); }

    // A copy under a new name is parsed from disk, not served from QSettings' cache.
    QString copyFromDisk() const {
        // The number must grow with each call: QFile::copy() doesn't overwrite, so a second copy
        // under the same name would leave the older contents in place and the test would read a
        // stale state.
        const QString copy = file(QStringLiteral("copy-%1.conf").arg(++copies));
        QFile::copy(file(), copy);
        return copy;
    }

    ScratchFolder folder;
    // Mutable because copyFromDisk() is const but has to count its calls.
    mutable int copies = 0;
};
}

TEST_F(AppSettingsTest, AFreshInstallationHasEverySwitchOnAndTheDefaultInstructions) {
    const AppSettings settings(file());

    // Counts UTF-8 bytes, not characters, so an umlaut adds two. An edit to the default text has
    // to change this number as well.
    EXPECT_EQ(AppSettings::defaultInstructions.toUtf8().size(), 445);
    EXPECT_TRUE(AppSettings::defaultInstructions.startsWith(QStringLiteral("Antworte kurz, freundlich")));
    EXPECT_TRUE(AppSettings::defaultInstructions.endsWith(QStringLiteral("nimm den Wohnort aus dem Kontext.")));
    EXPECT_EQ(settings.instructions(), AppSettings::defaultInstructions);
    for (const Switch& s : switches)
        EXPECT_TRUE((settings.*s.get)()) << s.key;
}

TEST_F(AppSettingsTest, OnlyAStoredBooleanFalseSwitchesOff) {
    // The word false turns a switch off, and other text leaves it on: "Berlin" and even 0 read as
    // true here. A damaged value therefore falls back to the default.
    folder.write(QStringLiteral("Velmora.conf"), "[General]\nuseTools=false\nuseWiki=true\nuseWeb=Berlin\nautoUpdate=0\nuseLocation=false\n");

    const AppSettings settings(file());

    EXPECT_FALSE(settings.useTools());
    EXPECT_TRUE(settings.useWiki());
    EXPECT_TRUE(settings.useWeb());
    EXPECT_TRUE(settings.autoUpdate());
    EXPECT_FALSE(settings.useLocation());
}

TEST_F(AppSettingsTest, EachSwitchIsStoredAtOnceUnderItsOwnKeyAlone) {
    for (const Switch& s : switches) {
        // Without this, the key stored for the previous switch would still be in the file and
        // allKeys() would list more than one.
        QFile::remove(file());
        AppSettings settings(file());
        QSignalSpy changed(&settings, s.changed);

        (settings.*s.set)(false);

        EXPECT_FALSE((settings.*s.get)()) << s.key;
        EXPECT_EQ(changed.count(), 1) << s.key;
        // The settings object is still alive when the copy is made, so the value must have been
        // written by the setter itself and not on destruction.
        EXPECT_EQ(UserDefaults::open(copyFromDisk())->allKeys(), QStringList{QString::fromLatin1(s.key)});
        EXPECT_FALSE((AppSettings(copyFromDisk()).*s.get)()) << s.key;
    }
}

TEST_F(AppSettingsTest, AssigningTheSameValueWritesAgainButAnnouncesNothing) {
    for (const Switch& s : switches) {
        QFile::remove(file());
        AppSettings settings(file());
        QSignalSpy changed(&settings, s.changed);

        (settings.*s.set)(true);

        // A fresh file already reads as true, so there is no change to announce, but the key must
        // now be in the file.
        EXPECT_EQ(changed.count(), 0) << s.key;
        EXPECT_TRUE(UserDefaults::open(copyFromDisk())->contains(QString::fromLatin1(s.key))) << s.key;
    }
}

TEST_F(AppSettingsTest, InstructionsSurviveTheFileAndAnnounceOnlyChanges) {
    AppSettings settings(file());
    QSignalSpy changed(&settings, &AppSettings::instructionsChanged);
    // Quotes, comma, semicolon, equals sign, backslash, line break and umlauts are what an INI
    // file has to escape or encode; the text must come back unchanged.
    const QString own = QStringLiteral("Sei knapp; nutze \"Tools\", = und \\ gern.\nZweite Zeile: å ä ö.");

    settings.setInstructions(AppSettings::defaultInstructions);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(AppSettings(copyFromDisk()).instructions(), AppSettings::defaultInstructions);

    settings.setInstructions(own);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(AppSettings(copyFromDisk()).instructions(), own);
}

TEST_F(AppSettingsTest, LocationGoesThroughTheLocationPreference) {
    AppSettings settings(file());

    settings.setUseLocation(false);

    // Reads through LocationPreference instead of AppSettings, so the two must agree on where the
    // switch is stored.
    EXPECT_FALSE(LocationPreference::enabled(*UserDefaults::open(copyFromDisk())));
}

TEST_F(AppSettingsTest, AWriteThatMissesTheFileIsReportedUntilOneReachesItAgain) {
    AppSettings settings(file());
    // Stores the default value just to make the file exist; the rename below needs something to
    // move.
    settings.setUseWeb(true);
    QSignalSpy failed(&settings, &AppSettings::writeFailedChanged);
    ASSERT_TRUE(QFile::rename(file(), file(QStringLiteral("kept.conf"))));
    ASSERT_TRUE(QDir().mkpath(file()));  // a folder where the file belongs

    settings.setInstructions(QStringLiteral("Kurz."));
    EXPECT_TRUE(settings.writeFailed());
    settings.setUseWiki(false);
    EXPECT_TRUE(settings.writeFailed());
    // Two writes have failed by now, but the signal came once: it follows the change of the flag,
    // not each failure.
    EXPECT_EQ(failed.count(), 1);

    ASSERT_TRUE(QDir(file()).removeRecursively());
    ASSERT_TRUE(QFile::rename(file(QStringLiteral("kept.conf")), file()));
    settings.setUseWeb(false);
    EXPECT_FALSE(settings.writeFailed());
    EXPECT_EQ(failed.count(), 2);
    // The file that was moved back still said true, so reading false proves that the last write
    // landed in it.
    EXPECT_FALSE(UserDefaults::switchValue(*UserDefaults::open(copyFromDisk()), QStringLiteral("useWeb")));
}

// A nearly full disk and a file the user made read-only: the old file stays as it was,
// every key in it, and the failure shows.
TEST_F(AppSettingsTest, AWriteThatCannotReachTheFileLeavesItWholeAndIsReported) {
    for (const bool readOnly : {false, true}) {
        QFile::remove(file());
        // Two separate objects store one key each. The second must keep what the first wrote, so
        // the bytes taken below hold both switches.
        AppSettings(file()).setUseWeb(false);
        AppSettings(file()).setUseWiki(false);
        const QByteArray before = folder.read(QStringLiteral("Velmora.conf"));
        if (readOnly)
            QFile::setPermissions(file(), QFile::ReadOwner);
        AppSettings settings(file());
        QSignalSpy failed(&settings, &AppSettings::writeFailedChanged);

        {
            // One obstacle per pass: first 4800 characters against a limit of 4096 bytes, then no
            // size limit but a file without write permission. The inner block ends the limit
            // before the checks make their own copy.
            const FileSizeLimit nearlyFull(readOnly ? RLIM_INFINITY : 4096);
            settings.setInstructions(QString(4800, u'x'));
        }

        EXPECT_TRUE(settings.writeFailed()) << readOnly;
        EXPECT_EQ(failed.count(), 1) << readOnly;
        EXPECT_EQ(folder.read(QStringLiteral("Velmora.conf")), before) << readOnly;
        const AppSettings reread(copyFromDisk());
        EXPECT_FALSE(reread.useWeb());
        EXPECT_FALSE(reread.useWiki());
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(AppSettingsShared, IsOneInstanceOverTheUsersSettingsFile) {
    AppSettings& shared = AppSettings::shared();
    shared.setUseWiki(false);

    EXPECT_EQ(&shared, &AppSettings::shared());
    EXPECT_FALSE(AppSettings(UserDefaults::defaultFilePath()).useWiki());
    // shared() works on the default path and not on a scratch file, so the switch goes back to
    // true, its default, for whatever reads that file next.
    shared.setUseWiki(true);
}
