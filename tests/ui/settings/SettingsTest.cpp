/*
 * Operates the settings form and its parts and checks that each change reaches the stored settings
 * and returns to the widgets. These settings, the logo and the model path are shared by the whole
 * process, so whatever a test changes must be put back: the fixture resets the logo, the
 * instructions and the web switch, and the model test clears its own path. File dialogs are
 * replaced by choosers that return a path, an empty one meaning that the user cancelled. Two
 * further tests look at the drawn form, comparing pixels and positions once the window is exposed.
 */
#include "ui/AvailabilityBanner.h"
#include "ui/settings/Donation.h"
#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "documents/PDFLogo.h"
#include "engine/AppSettings.h"
#include "platform/lm/LanguageModelBackend.h"
#include "platform/lm/ModelChoice.h"
#include "platform/store/UserDefaults.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"
#include "support/ScratchFolder.h"
#include "support/UiLanguage.h"
#include "ui/AppBackdrop.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/ModelFileButton.h"
#include "ui/settings/PDFLogoSetting.h"
#include "ui/settings/SettingsToggles.h"
#include "ui/settings/SettingsView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QByteArray png(const QSize& size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // save() needs a device already open for writing, and the format by name, since a buffer has
    // no file suffix to tell it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList visibleLabels(const QWidget& root) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

class SettingsTest : public ::testing::Test {
protected:
    // Runs even if a test stops early. A test that changes another shared setting has to reset it
    // here or by itself.
    ~SettingsTest() override {
        PDFLogo::remove();
        AppSettings::shared().setInstructions(AppSettings::defaultInstructions);
        AppSettings::shared().setUseWeb(true);
    }

    ScratchFolder folder;
};

}

TEST_F(SettingsTest, TheLogoRowStoresAChosenImageShowsItAndRemovesIt) {
    PDFLogoSetting row;
    QString chosen;
    QString startFolder;
    // The chooser reads chosen by reference at each click, so assigning to it decides what the
    // next click picks.
    row.setChooser([&](QWidget*, const QString& folder) {
        startFolder = folder;
        return chosen;
    });
    row.show();
    EXPECT_FALSE(row.hasPreview());
    EXPECT_FALSE(row.removeButton()->isVisibleTo(&row));

    QTest::mouseClick(row.fileButton(), Qt::LeftButton);  // cancelled
    EXPECT_FALSE(PDFLogo::isSet());

    // Five times wider than what is stored: 4000 x 1000 becomes 800 x 200, keeping the ratio of 4
    // to 1.
    folder.write(QStringLiteral("wide.png"), png(QSize(4000, 1000)));
    chosen = folder.path(QStringLiteral("wide.png"));
    QTest::mouseClick(row.fileButton(), Qt::LeftButton);
    ASSERT_TRUE(PDFLogo::image().has_value());
    EXPECT_EQ(PDFLogo::image()->size(), QSize(800, 200));
    EXPECT_TRUE(row.hasPreview());
    EXPECT_TRUE(row.removeButton()->isVisibleTo(&row));
    EXPECT_FALSE(row.showsFailure());

    // The name says PNG but the bytes are text, so the content has to decide whether the file is
    // accepted.
    folder.write(QStringLiteral("notes.png"), "this is no picture");
    chosen = folder.path(QStringLiteral("notes.png"));
    // The second button asks the same chooser, so both ways of picking an image are covered.
    QTest::mouseClick(row.photosButton(), Qt::LeftButton);
    EXPECT_TRUE(row.showsFailure());
    EXPECT_EQ(PDFLogo::image()->size(), QSize(800, 200)) << "the earlier logo stays";
    EXPECT_TRUE(row.hasPreview());

    QTest::mouseClick(row.removeButton(), Qt::LeftButton);
    EXPECT_FALSE(PDFLogo::isSet());
    EXPECT_FALSE(row.hasPreview());
    EXPECT_FALSE(row.removeButton()->isVisibleTo(&row));
    EXPECT_TRUE(row.showsFailure()) << "the failure line stays until a save works";
}

TEST_F(SettingsTest, RestoreDefaultIsOfferedOnlyWhileTheInstructionsDiffer) {
    const UiLanguage english(Lang::en);
    SettingsView form(AppSettings::shared());
    form.show();
    EXPECT_EQ(form.instructionsField()->toPlainText(), AppSettings::defaultInstructions);
    EXPECT_FALSE(form.restoreDefaultButton()->isEnabled());

    // Typing goes in at the cursor; at the end it gives exactly the default text plus "!".
    form.instructionsField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.instructionsField(), QStringLiteral("!"));
    // The edit is stored while typing, with no separate step to apply it.
    EXPECT_EQ(AppSettings::shared().instructions(), AppSettings::defaultInstructions + u'!');
    EXPECT_TRUE(form.restoreDefaultButton()->isEnabled());

    // Restoring has to reach both the stored text and the field, and then disables its own button
    // again.
    QTest::mouseClick(form.restoreDefaultButton(), Qt::LeftButton);
    EXPECT_EQ(AppSettings::shared().instructions(), AppSettings::defaultInstructions);
    EXPECT_EQ(form.instructionsField()->toPlainText(), AppSettings::defaultInstructions);
    EXPECT_FALSE(form.restoreDefaultButton()->isEnabled());
}

TEST_F(SettingsTest, TwoViewsOfTheSwitchesFollowOneAnother) {
    SettingsToggles panel(AppSettings::shared());
    SettingsView form(AppSettings::shared());
    // The web switch is found by its place, third in the list, so a new or moved switch above it
    // changes what is tested. It must start checked, which the fixture's reset to true ensures
    // between tests.
    QCheckBox* web = panel.switches().at(2);
    QCheckBox* formWeb = form.findChildren<SettingsToggles*>().first()->switches().at(2);
    EXPECT_TRUE(formWeb->isChecked());
    // Clicked once in each view, so the change has to travel in both directions.
    web->click();
    EXPECT_FALSE(AppSettings::shared().useWeb());
    EXPECT_FALSE(formWeb->isChecked());
    formWeb->click();
    EXPECT_TRUE(web->isChecked());
}

TEST_F(SettingsTest, TheFormSpeaksTheUiLanguageAndTellsVersionAndDonationLink) {
    // Set before the form is built, so that its texts are made in Swedish.
    const UiLanguage swedish(Lang::sv);
    SettingsView form(AppSettings::shared());
    form.show();
    const QStringList labels = visibleLabels(form);
    for (const QString& expected :
         {QStringLiteral("Chatt"), QStringLiteral("Ändringar gäller från nästa nya chatt."), QStringLiteral("Systemprompt"),
          QStringLiteral("Logga för PDF"), QStringLiteral("Om Velmora"), QStringLiteral("Version"),
          QStringLiteral(VELMORA_VERSION " (1)"),
          QStringLiteral("Velmora arbetar på din enhet. Frågor, dokument och anteckningar lämnar den aldrig.")})
        EXPECT_TRUE(labels.contains(expected)) << expected.toStdString();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Inställningar"));
    EXPECT_EQ(form.donationButton()->text(), QStringLiteral("Bjud på kaffe"));

    // Has to exist before the clicks, whose addresses it collects in order; the Swedish interface
    // makes the first one the krona link.
    OpenedUrls opened;
    QTest::mouseClick(form.donationButton(), Qt::LeftButton);
    QTest::mouseClick(form.makerSiteButton(), Qt::LeftButton);
    EXPECT_EQ(opened.urls, (QList<QUrl>{Donation::sekURL(), Donation::makerSite()}));
    EXPECT_EQ(form.makerSiteButton()->text(), Donation::makerSite().host());
}

// The form stands on the app's backdrop: its margin shows the backdrop's own pixels.
TEST_F(SettingsTest, TheFormStandsOnTheBackdrop) {
    SettingsView form(AppSettings::shared());
    form.resize(560, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    const QImage backdrop = AppBackdrop::render(AppTheme::storedRaw(), Palette::isDark(), form.size());
    // Two spots in the left margin, 4 pixels in from the edges: with a height of 600 the lower one
    // lies at y = 595.
    for (const QPoint spot : {QPoint(4, 4), QPoint(4, form.height() - 5)}) {
        const QColor seen = shot.pixelColor(spot);
        const QColor expected = backdrop.pixelColor(spot);
        // The differences of the three channels are added, so being off by 4 in each still passes
        // with 12, and one more fails.
        EXPECT_LE(std::abs(seen.red() - expected.red()) + std::abs(seen.green() - expected.green())
                      + std::abs(seen.blue() - expected.blue()),
                  12)
            << seen.name().toStdString() << " where the backdrop has " << expected.name().toStdString();
    }
}

// The seal and its words read as one badge at the left of the about section.
TEST_F(SettingsTest, TheAboutSectionsBadgeKeepsItsTextBesideItsSeal) {
    SettingsView form(AppSettings::shared());
    form.resize(640, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* banner = form.findChild<AvailabilityBanner*>();
    ASSERT_NE(banner, nullptr);
    QLabel* seal = nullptr;
    QLabel* words = nullptr;
    // Among the banner's direct children the label with a pixmap is the seal and the one without
    // is the text; the conditional picks which pointer to set. Both lie in the same parent, so
    // their x values can be compared.
    for (QLabel* label : banner->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        (label->pixmap().isNull() ? words : seal) = label;
    ASSERT_TRUE(seal && words);
    // Measures the picture rather than its label, which the layout may stretch, and in
    // device-independent units, so that it matches x() on a scaled display.
    const int sealEnd = seal->x() + qRound(seal->pixmap().deviceIndependentSize().width());
    EXPECT_LE(words->x() - sealEnd, 10) << "seal ends at " << sealEnd << ", text starts at " << words->x();
}

TEST_F(SettingsTest, AChosenModelFileIsStoredAndLoadedWithoutARestart) {
    const UiLanguage english(Lang::en);
    AvailabilityBanner banner;
    banner.show();
    EXPECT_TRUE(banner.text().startsWith(QStringLiteral("Not available: ")));
    ASSERT_TRUE(banner.modelFileButton()->isVisibleTo(&banner));

    bool asked = false;
    banner.modelFileButton()->setChooser([&](QWidget*) {
        asked = true;
        // An empty path is what a cancelled dialog returns, and the banner must stay as it was.
        return QString();
    });
    QTest::mouseClick(banner.modelFileButton(), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(banner.text().startsWith(QStringLiteral("Not available: "))) << "a cancelled dialog changes nothing";

    banner.modelFileButton()->setChooser([](QWidget*) { return QStringLiteral(VELMORA_TINY_MODEL); });
    QTest::mouseClick(banner.modelFileButton(), Qt::LeftButton);
    EXPECT_EQ(UserDefaults::open()->value(ModelChoice::settingKey).toString(), QStringLiteral(VELMORA_TINY_MODEL));
    // Loading goes on after the click, so the event loop runs until the banner reports it, for at
    // most 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner.text() == QStringLiteral("Local model ready"); }, 30000))
        << banner.text().toStdString();
    EXPECT_EQ(banner.symbol(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_FALSE(banner.modelFileButton()->isVisibleTo(&banner));

    // The fixture does not reset the model path, so it is removed here, and the reload makes the
    // backend drop what the test had chosen.
    UserDefaults::open()->remove(ModelChoice::settingKey);
    LanguageModelBackend::reload();
}
