#include "ui/AvailabilityBanner.h"

#include "engine/Lang.h"
#include "engine/ModelErrors.h"
#include "platform/lm/ModelChoice.h"
#include "platform/lm/ModelLocator.h"
#include "platform/lm/SystemLanguageModel.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/Symbols.h"
#include "ui/settings/ModelFileButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {
const QColor readyGreen = QColor::fromRgbF(0.2f, 0.66f, 0.33f);
const QColor warningOrange = QColor::fromRgbF(0.95f, 0.55f, 0.1f);
}

AvailabilityBanner::AvailabilityBanner(QWidget* parent)
    : QWidget(parent), m_symbolLabel(new QLabel(this)), m_text(new QLabel(this)), m_chooseModel(new ModelFileButton(this)) {
    auto* layout = Layouts::row(this, 5);
    layout->addWidget(m_symbolLabel);
    layout->addWidget(m_text);
    layout->addSpacing(4);
    layout->addWidget(m_chooseModel);
    // Seal and words stay together at the left, however wide the row it stands in.
    layout->addStretch(1);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(Look::font(Look::TextStyle::footnote));
    // Where room is short the words give way, never the button's title.
    m_text->setMinimumWidth(1);
    m_chooseModel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
    refreshWhenLoaded();
    connect(&ModelChoice::shared(), &ModelChoice::modelChanged, this, [this] {
        refresh();
        refreshWhenLoaded();
    });
}

QString AvailabilityBanner::text() const {
    return m_text->text();
}

void AvailabilityBanner::refresh() {
    const ModelAvailability availability = SystemLanguageModel::defaultModel().availability();
    // Deepened (or lightened) until the words read on the header's frosted tile.
    const QColor colour = Look::readable(availability.isAvailable() ? readyGreen : warningOrange);
    m_symbol = symbolFor(availability);
    m_text->setText(textFor(availability));
    // A long path may be cut on a narrow line; the whole of it on hovering.
    m_text->setToolTip(m_text->text());
    // Offered when there is no usable file, not while one is still loading.
    m_chooseModel->setVisible(!availability.isAvailable()
                              && availability.unavailableReason != ModelAvailability::Reason::modelNotReady);
    Look::setForeground(m_text, colour);
    const int size = QFontMetrics(m_text->font()).height();
    m_symbolLabel->setPixmap(Symbols::pixmap(m_symbol, size, colour, devicePixelRatioF()));
}

QString AvailabilityBanner::textFor(const ModelAvailability& availability) {
    if (availability.isAvailable())
        return Lang::t(QStringLiteral("Lokales Modell bereit"), QStringLiteral("Local model ready"), QStringLiteral("Lokal modell redo"));
    const QString text = Lang::t(QStringLiteral("Nicht verfügbar"), QStringLiteral("Not available"),
                                 QStringLiteral("Inte tillgänglig"))
        + QStringLiteral(": ") + ModelErrors::reason(availability);
    if (availability.unavailableReason != ModelAvailability::Reason::noModelFile)
        return text;
    return text + QStringLiteral(" (") + QDir::toNativeSeparators(lookedAt(availability)) + u')';
}

// The file the settings name, or without one the folder where a model file is looked for.
QString AvailabilityBanner::lookedAt(const ModelAvailability& availability) {
    return availability.detail.isEmpty() ? ModelLocator::modelsFolder() : availability.detail;
}

QString AvailabilityBanner::symbolFor(const ModelAvailability& availability) {
    return availability.isAvailable() ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

QCoro::Task<> AvailabilityBanner::refreshWhenLoaded() {
    QPointer<AvailabilityBanner> self(this);
    const SystemLanguageModel model = SystemLanguageModel::defaultModel();
    auto loading = model.prepare();
    co_await loading;
    if (self)
        self->refresh();
}
