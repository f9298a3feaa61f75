/*
 * Lays out the settings controls in one tile inside a scroll area and keeps the panel's wanted
 * height in step with them. The instructions and toggles work on the shared AppSettings directly,
 * so the panel has no values of its own to save. The sync methods copy outside state into the
 * widgets: each runs once at the end of the constructor and again whenever its source reports a
 * change. A change of width or of the content's layout ends in updateGeometry, which makes the
 * surrounding layout ask sizeHint again.
 */
#include "ui/chat/SettingsPanel.h"

#include "ui/theme/Palette.h"
#include "engine/AppSettings.h"
#include "engine/Lang.h"
#include "platform/lm/ModelChoice.h"
#include "platform/lm/ModelLocator.h"
#include "ui/Layouts.h"
#include "ui/ElidedLabel.h"
#include "ui/Look.h"
#include "ui/GlassTile.h"
#include "ui/ThemePicker.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/ModelFileButton.h"
#include "ui/settings/PDFLogoSetting.h"
#include "ui/settings/SettingsToggles.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr qreal tileRadius = 22;
constexpr int themePickerWidth = 360;
constexpr int outerMargin = 12;
constexpr int bottomMargin = 8;
// Lines of text the panel shows at least, however little room the window leaves.
constexpr int fewestLines = 4;

// Wraps, so that a long caption grows in height in a narrow panel; this is one reason why the
// content's height depends on its width.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(label, Look::secondary());
    label->setWordWrap(true);
    return label;
}
}

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPanel"));
    // Made without a parent: it becomes the widget of the scroll area further down, and a
    // QScrollArea owns its widget.
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(outerMargin, 0, outerMargin, bottomMargin);
    auto* tile = new GlassTile(tileRadius, std::nullopt, content);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(caption(Lang::t(QStringLiteral("Farbe"), QStringLiteral("Colour"), QStringLiteral("Färg")), tile));
    auto* themes = new ThemePicker(tile);
    themes->setMaximumWidth(themePickerWidth);
    column->addWidget(themes, 0, Qt::AlignLeft);

    QLabel* instructionsCaption = caption(Lang::t(QStringLiteral("System-Prompt (gilt ab neuer Session)"),
                                                  QStringLiteral("System prompt (applies from a new session)"),
                                                  QStringLiteral("Systemprompt (gäller från ny session)")),
                                          tile);
    column->addWidget(instructionsCaption);
    // The chat model's instructions are the shared settings' ones; sessions read them when
    // they begin.
    m_instructions = new InstructionsField(AppSettings::shared(), 2, 6, tile);
    // The caption is a separate label that a screen reader does not tie to the field, so the field
    // carries the same words as its name.
    m_instructions->setAccessibleName(instructionsCaption->text());
    column->addWidget(m_instructions);
    m_writeFailure = new QLabel(Lang::t(QStringLiteral("Die Einstellungen ließen sich nicht speichern."),
                                        QStringLiteral("Couldn't save the settings."),
                                        QStringLiteral("Inställningarna kunde inte sparas.")),
                                tile);
    m_writeFailure->setObjectName(QStringLiteral("settingsWriteFailure"));
    m_writeFailure->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_writeFailure, Look::failure());
    column->addWidget(m_writeFailure);

    m_toggles = new SettingsToggles(AppSettings::shared(), tile);
    column->addWidget(m_toggles);

    QLabel* logoCaption = caption(Lang::t(QStringLiteral("Logo für PDFs (oben links auf Briefen und Dokumenten, ohne Logo neutral)"),
                                          QStringLiteral("Logo for PDFs (top left on letters and documents; neutral without)"),
                                          QStringLiteral("Logga för PDF (uppe till vänster på brev och dokument, neutralt utan)")),
                                  tile);
    logoCaption->setContentsMargins(0, 4, 0, 0);
    column->addWidget(logoCaption);
    m_logo = new PDFLogoSetting(tile);
    column->addWidget(m_logo);

    // This call also sets m_modelFile and m_chooseModel, so it has to come before the first
    // syncModelFile.
    column->addWidget(makeModelRow(tile));
    m_more = new QToolButton(tile);
    m_more->setObjectName(QStringLiteral("moreSettings"));
    m_more->setText(Lang::t(QStringLiteral("Weitere Einstellungen und Info …"), QStringLiteral("More settings and about …"),
                            QStringLiteral("Fler inställningar och om …")));
    m_more->setAutoRaise(true);
    m_more->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_more, 0, Qt::AlignLeft);
    outer->addWidget(tile);
    m_scroller = Layouts::clearScroller(content, this);
    m_scroller->setAccessibleName(Lang::t(QStringLiteral("Einstellungen"), QStringLiteral("Settings"), QStringLiteral("Inställningar")));
    // The content takes the width of the viewport, so its lines wrap there instead of running out
    // sideways.
    m_scroller->setWidgetResizable(true);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Layouts::column(this, 0)->addWidget(m_scroller);
    // Installed only once m_scroller is set, because eventFilter reads it for every event it sees.
    content->installEventFilter(this);

    connect(&AppSettings::shared(), &AppSettings::writeFailedChanged, this, &SettingsPanel::syncWriteFailure);
    connect(&ModelChoice::shared(), &ModelChoice::modelChanged, this, &SettingsPanel::syncModelFile);
    connect(m_more, &QToolButton::clicked, this, &SettingsPanel::moreRequested);
    Palette::onThemeChange(this, [this] { syncMoreLink(); });
    // The signals report changes only, so the state at the time of opening is fetched here, after
    // all the widgets exist.
    syncWriteFailure();
    syncModelFile();
    syncMoreLink();
}

// With room for the scroll bar, should it come.
int SettingsPanel::contentHeight(int width) const {
    // At a width of 600 with a bar 14 wide, the content is measured at 586. If no bar comes, the
    // content gets the full 600, where its text needs no more lines than were counted.
    const int contentWidth = width - m_scroller->verticalScrollBar()->sizeHint().width();
    const QWidget* content = m_scroller->widget();
    const int height = content->heightForWidth(contentWidth);
    // heightForWidth gives -1 when the content's height does not depend on its width; the plain
    // size hint then counts.
    return height >= 0 ? height : content->sizeHint().height();
}

QSize SettingsPanel::sizeHint() const {
    const QSize content = m_scroller->widget()->sizeHint();
    // Measured at the width the panel has now, since the wrapped captions make the height depend
    // on it. Only a panel without any width falls back to the width its content would like.
    return {content.width(), contentHeight(width() > 0 ? width() : content.width())};
}

QSize SettingsPanel::minimumSizeHint() const {
    return {m_scroller->widget()->minimumSizeHint().width(), fewestLines * fontMetrics().height()};
}

// The wanted height follows the width, as the lines wrap, and what the content holds.
void SettingsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The wanted height depends on the width alone, so a mere change of height needs no new
    // request; asking on each one would set off needless layout passes.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // When a control grows, shrinks or hides, the content gets a LayoutRequest, but the scroll
    // area keeps its own size hint apart from the panel's. Passing the news on here lets the
    // panel's height follow. The event itself is not swallowed and still reaches the content.
    if (watched == m_scroller->widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QString SettingsPanel::shownWriteFailure() const {
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // panel is not on screen, and a failure would then read as none.
    return m_writeFailure->isHidden() ? QString() : m_writeFailure->text();
}

QWidget* SettingsPanel::makeModelRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = Layouts::column(box, 4);
    column->setContentsMargins(0, 4, 0, 0);
    column->addWidget(caption(Lang::t(QStringLiteral("Sprachmodell (GGUF-Datei, wird sofort geladen)"),
                                      QStringLiteral("Language model (GGUF file, loaded at once)"),
                                      QStringLiteral("Språkmodell (GGUF-fil, laddas direkt)")),
                              box));
    auto* row = new QWidget(box);
    auto* rowLayout = Layouts::row(row, 10);
    // In a narrow window the file's name gives way (shortened, whole in its tooltip); the
    // button keeps its whole title.
    m_modelFile = new ElidedLabel(QString(), row);
    m_modelFile->setObjectName(QStringLiteral("modelFile"));
    m_modelFile->setTextFormat(Qt::PlainText);
    m_modelFile->setFont(Look::font(Look::TextStyle::callout));
    m_chooseModel = new ModelFileButton(row);
    m_chooseModel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The stretch gives the name all the room left over, while the button's fixed policy keeps it
    // at its own size.
    rowLayout->addWidget(m_modelFile, 1);
    rowLayout->addWidget(m_chooseModel);
    column->addWidget(row);
    return box;
}

void SettingsPanel::syncModelFile() {
    const std::optional<QString> path = ModelLocator::modelPath();
    // For "/models/a.gguf" the label reads "a.gguf" and the tooltip holds the whole path. Without
    // a path the tooltip becomes empty, so that the one of an earlier model does not linger.
    m_modelFile->setFullText(path ? QFileInfo(*path).fileName()
                                  : Lang::t(QStringLiteral("keine Modelldatei"), QStringLiteral("no model file"),
                                            QStringLiteral("ingen modellfil")));
    m_modelFile->setToolTip(path.value_or(QString()));
}

// A link in the accent of the theme chosen now.
void SettingsPanel::syncMoreLink() {
    // The colour is handed over as a value, so it has to be set again after each change of theme.
    Look::setForeground(m_more, Palette::accentText());
}

void SettingsPanel::syncWriteFailure() {
    // A hidden label takes no room in the column, so showing or hiding it changes the content's
    // height, and eventFilter passes that on.
    m_writeFailure->setVisible(AppSettings::shared().writeFailed());
}
