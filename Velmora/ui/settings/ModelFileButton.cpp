/*
 * Lets the user pick a model file and hands the path to the shared ModelChoice. A click runs
 * choose(), which asks the current chooser for a path; by default that is the native file dialog,
 * opened in startFolder(), and setChooser() can put another function in its place.
 */
#include "ui/settings/ModelFileButton.h"

#include "engine/Lang.h"
#include "platform/lm/ModelChoice.h"
#include "platform/lm/ModelLocator.h"
#include "ui/GlassButton.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
QString chooseWithDialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, ModelFileButton::title(), ModelFileButton::startFolder(),
                                        Lang::t(QStringLiteral("Sprachmodell (*.gguf)"), QStringLiteral("Language model (*.gguf)"),
                                                QStringLiteral("Språkmodell (*.gguf)")));
}
}

ModelFileButton::ModelFileButton(QWidget* parent) : QToolButton(parent), m_choose(chooseWithDialog) {
    setObjectName(QStringLiteral("chooseModelFile"));
    GlassButton::dress(this, title(), QStringLiteral("folder"), GlassButton::Shows::titleAndSymbol);
    connect(this, &QToolButton::clicked, this, &ModelFileButton::choose);
}

QString ModelFileButton::title() {
    return Lang::t(QStringLiteral("Modelldatei wählen …"), QStringLiteral("Choose model file …"),
                   QStringLiteral("Välj modellfil …"));
}

// A folder that does not exist would open its parent with its name typed in as a file name.
QString ModelFileButton::startFolder() {
    // Only the folder is tested, not the model file: if the file was deleted but its folder
    // remains, the dialog still opens there.
    if (const std::optional<QString> current = ModelLocator::modelPath()) {
        const QFileInfo model(*current);
        if (model.absoluteDir().exists())
            return model.absolutePath();
    }
    const QString models = ModelLocator::modelsFolder();
    // Creates missing parent folders too and changes nothing when the folder is already there.
    QDir().mkpath(models);
    return models;
}

void ModelFileButton::choose() {
    const QString path = m_choose(this);
    if (!path.isEmpty())
        ModelChoice::shared().choose(path);
}
