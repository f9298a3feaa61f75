/*
 * Ties a growing text field to the stored instructions in both directions through a pair of signal
 * connections.
 */
#include "ui/settings/InstructionsField.h"

#include "engine/AppSettings.h"
#include "engine/Lang.h"

InstructionsField::InstructionsField(AppSettings& settings, int minLines, int maxLines, QWidget* parent)
    : GrowingTextField(minLines, maxLines, parent) {
    setObjectName(QStringLiteral("instructions"));
    setPlaceholderText(Lang::t(QStringLiteral("Anweisungen"), QStringLiteral("Instructions"), QStringLiteral("Instruktioner")));
    // Filled before the connections exist, so showing the stored text does not write it straight
    // back through textChanged.
    showText(settings.instructions());
    connect(this, &QPlainTextEdit::textChanged, &settings, [this, &settings] { settings.setInstructions(toPlainText()); });
    connect(&settings, &AppSettings::instructionsChanged, this, [this, &settings] { showText(settings.instructions()); });
}
