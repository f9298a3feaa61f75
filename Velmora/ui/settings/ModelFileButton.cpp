#include "ui/settings/ModelFileButton.h"

#include "engine/Lang.h"
#include "platform/lm/ModelChoice.h"
#include "platform/lm/ModelLocator.h"
#include "ui/GlassButton.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
QString chooseWithDialog(QWidget* parent) {
    const std::optional<QString> current = ModelLocator::modelPath();
    const QString folder = current ? QFileInfo(*current).absolutePath() : ModelLocator::modelsFolder();
    return QFileDialog::getOpenFileName(parent, ModelFileButton::title(), folder,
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

void ModelFileButton::choose() {
    const QString path = m_choose(this);
    if (!path.isEmpty())
        ModelChoice::shared().choose(path);
}
