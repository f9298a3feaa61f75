/*
 * Puts the banner through ready, missing-file and failed-load states in German and Swedish, and
 * compares its text and symbol name with fixed strings. One scripted model serves the whole run.
 * Each round sets the language and the availability first and only then builds a banner, so what
 * is tested is a banner's first state, not its change while it exists.
 */
#include "ui/AvailabilityBanner.h"
#include "platform/lm/ModelLocator.h"
#include "platform/lm/ScriptedModel.h"
#include "support/QtPrinters.h"
#include "support/UiLanguage.h"

#include <gtest/gtest.h>

TEST(AvailabilityBanner, SaysWhetherTheModelIsReadyAndWhyNot) {
    struct Case {
        Lang ui;
        ModelAvailability availability;
        QString text;
        QString symbol;
    };
    const Case cases[] = {
        {Lang::de, ModelAvailability::available(), QStringLiteral("Lokales Modell bereit"), QStringLiteral("checkmark.seal.fill")},
        {Lang::de, ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile, QStringLiteral("/nonexistent.gguf")),
         QStringLiteral("Nicht verfügbar: keine Modelldatei gefunden (/nonexistent.gguf)"),
         QStringLiteral("exclamationmark.triangle.fill")},
        // Without a path set the models folder was looked in.
        {Lang::sv, ModelAvailability::unavailable(ModelAvailability::Reason::noModelFile),
         QStringLiteral("Inte tillgänglig: ingen modellfil hittades (") + ModelLocator::modelsFolder() + u')',
         QStringLiteral("exclamationmark.triangle.fill")},
        {Lang::sv, ModelAvailability::unavailable(ModelAvailability::Reason::failedToLoad, QStringLiteral("/x.gguf")),
         QStringLiteral("Inte tillgänglig: modellfilen kunde inte läsas in"), QStringLiteral("exclamationmark.triangle.fill")},
    };
    const auto model = ScriptedModel::install();
    for (const Case& c : cases) {
        // Declared before the banner, so it is destroyed after it: the banner lives wholly within
        // this case's language.
        const UiLanguage language(c.ui);
        model->setAvailability(c.availability);
        AvailabilityBanner banner;
        EXPECT_EQ(banner.text(), c.text);
        EXPECT_EQ(banner.symbol(), c.symbol);
    }
}
