/*
 * Assembles the settings dialog as a scrolling column of titled tiles over a painted backdrop. The
 * constructor makes each content widget without a parent and passes it to section(), which frames
 * it and takes it over. Edits go straight to the settings objects, so there is no apply or cancel
 * step. The instructions and their restore button work on the settings passed in, while the
 * switches work on the shared ones. Signals from the settings keep the field and the restore
 * button up to date.
 */
#include "ui/settings/SettingsView.h"

#include "ui/settings/AppInfo.h"
#include "ui/AvailabilityBanner.h"
#include "ui/settings/Donation.h"
#include "engine/AppSettings.h"
#include "engine/Lang.h"
#include "ui/AppBackdrop.h"
#include "ui/GlassButton.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/Surface.h"
#include "ui/settings/InstructionsField.h"
#include "ui/settings/PDFLogoSetting.h"
#include "ui/settings/SettingsToggles.h"

#include <QDesktopServices>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Used as the dialog's minimum size; it can be made larger, and the form scrolls when its content
// is taller.
constexpr int formWidth = 520;
constexpr int formHeight = 560;
constexpr qreal sectionRadius = 16;

// Small secondary text that wraps, so a long translation grows downwards instead of widening the
// form.
QLabel* footnote(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Look::font(Look::TextStyle::footnote));
    Look::setForeground(label, Look::secondary());
    return label;
}
}

SettingsView::SettingsView(AppSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("settingsForm"));
    setWindowTitle(Lang::t(QStringLiteral("Einstellungen"), QStringLiteral("Settings"), QStringLiteral("Inställningar")));
    setMinimumSize(formWidth, formHeight);
    // Made first, so it lies under everything else.
    m_backdrop = new AppBackdrop(this);
    // Has no parent yet; it is handed to the scroller once its sections are in place.
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    // The switches bind the shared settings, as the chat's panel does.
    column->addWidget(section(Lang::t(QStringLiteral("Chat"), QStringLiteral("Chat"), QStringLiteral("Chatt")),
                              new SettingsToggles(AppSettings::shared()),
                              Lang::t(QStringLiteral("Änderungen gelten ab dem nächsten neuen Chat."),
                                      QStringLiteral("Changes apply from the next new chat."),
                                      QStringLiteral("Ändringar gäller från nästa nya chatt."))));
    // Kept in a variable because the same words serve as the visible header and as the field's
    // accessible name.
    const QString instructions =
        Lang::t(QStringLiteral("System-Prompt"), QStringLiteral("System prompt"), QStringLiteral("Systemprompt"));
    column->addWidget(section(instructions, makeInstructions()));
    // Has to come after makeInstructions(), which creates the field and sets m_instructions.
    m_instructions->setAccessibleName(instructions);
    column->addWidget(section(
        Lang::t(QStringLiteral("Logo für PDFs"), QStringLiteral("Logo for PDFs"), QStringLiteral("Logga för PDF")),
        new PDFLogoSetting,
        Lang::t(QStringLiteral("Erscheint oben links auf Briefen und Dokumenten, die Velmora erstellt. Ohne Logo bleiben "
                               "sie neutral."),
                QStringLiteral("Appears top left on letters and documents Velmora creates. Without a logo they stay "
                               "neutral."),
                QStringLiteral("Visas uppe till vänster på brev och dokument som Velmora skapar. Utan logga förblir de "
                               "neutrala."))));
    column->addWidget(section(
        Lang::t(QStringLiteral("Über Velmora"), QStringLiteral("About Velmora"), QStringLiteral("Om Velmora")), makeAbout(),
        Lang::t(QStringLiteral("Velmora arbeitet auf deinem Gerät. Fragen, Dokumente und Notizen verlassen es nicht."),
                QStringLiteral("Velmora works on your device. Questions, documents and notes never leave it."),
                QStringLiteral("Velmora arbetar på din enhet. Frågor, dokument och anteckningar lämnar den aldrig."))));
    // Collects spare height at the bottom, so the tiles keep their natural height in a tall
    // window.
    column->addStretch(1);
    QScrollArea* scroller = Layouts::clearScroller(form, this);
    // Reuses the title set at the top of the constructor, so that call must stay ahead of this
    // one.
    scroller->setAccessibleName(windowTitle());
    // Makes the form follow the width of the viewport, which the wrapping footnotes need to reflow
    // when the dialog is resized.
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Layouts::column(this, 0)->addWidget(scroller);
}

void SettingsView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The backdrop is in no layout, as it must lie behind the scroller rather than beside it, so
    // its size is kept up by hand.
    m_backdrop->setGeometry(rect());
}

QString SettingsView::versionText() {
    // With version 0.1.0 and build 1 this gives "0.1.0 (1)", without the word "Build" that
    // AppInfo::label() adds.
    return AppInfo::version() + QStringLiteral(" (") + AppInfo::build() + u')';
}

// Header, rows and footer on one frosted tile: the backdrop alone is too busy to read on.
QWidget* SettingsView::section(const QString& header, QWidget* content, const QString& footer) {
    // Made without a parent; the caller's addWidget() puts it under the form.
    auto* box = new Surface(Look::frost(), Surface::Corners::all(sectionRadius));
    auto* column = Layouts::column(box, 6);
    // Replaces the margins the layout helper has set, to keep the text clear of the tile's rounded
    // corners.
    column->setContentsMargins(14, 12, 14, 12);
    auto* title = new QLabel(header, box);
    title->setFont(Look::font(Look::TextStyle::body, QFont::DemiBold));
    Look::setForeground(title, Look::text());
    column->addWidget(title);
    // From here the tile owns the content and deletes it along with itself.
    content->setParent(box);
    column->addWidget(content);
    // Without a footer no label is made, so no empty line or extra spacing is left under the
    // content.
    if (!footer.isEmpty())
        column->addWidget(footnote(footer, box));
    return box;
}

QWidget* SettingsView::makeInstructions() {
    auto* box = new QWidget;
    auto* column = Layouts::column(box, 8);
    m_instructions = new InstructionsField(m_settings, 3, 10, box);
    column->addWidget(m_instructions);
    m_restore = GlassButton::make(Lang::t(QStringLiteral("Standard wiederherstellen"), QStringLiteral("Restore default"),
                                          QStringLiteral("Återställ standard")),
                                  QString(), GlassButton::Shows::titleAndSymbol, box);
    // The button is made with an empty symbol name, so it is switched to text alone.
    m_restore->setToolButtonStyle(Qt::ToolButtonTextOnly);
    column->addWidget(m_restore, 0, Qt::AlignLeft);

    // Listening to the setting rather than to the field also catches changes made outside this
    // dialog.
    connect(&m_settings, &AppSettings::instructionsChanged, this, &SettingsView::syncRestoreButton);
    // The click writes the setting and nothing else; the field's text and the button's state
    // follow through instructionsChanged.
    connect(m_restore, &QToolButton::clicked, this,
            [this] { m_settings.setInstructions(AppSettings::defaultInstructions); });
    // No change signal has arrived yet, so the first state is set by hand. It needs m_restore,
    // created above.
    syncRestoreButton();
    return box;
}

QWidget* SettingsView::makeAbout() {
    auto* box = new QWidget;
    auto* column = Layouts::column(box, 10);
    auto* versionRow = new QWidget(box);
    auto* row = Layouts::row(versionRow, 8);
    // Not passed through Lang::t because the word is the same in German, English and Swedish.
    row->addWidget(new QLabel(QStringLiteral("Version"), versionRow));
    row->addStretch(1);
    auto* version = new QLabel(versionText(), versionRow);
    version->setObjectName(QStringLiteral("version"));
    Look::setForeground(version, Look::secondary());
    row->addWidget(version);
    column->addWidget(versionRow);
    column->addWidget(new AvailabilityBanner(box));

    using GlassButton::Shows;
    m_donation = GlassButton::make(Donation::label(), QStringLiteral("cup.and.saucer.fill"), Shows::titleAndSymbol, box);
    m_donation->setObjectName(QStringLiteral("donation"));
    m_donation->setToolTip(Donation::help());
    // The page is chosen at the click, so the UI language and system region of that moment decide
    // between kronor and euros.
    connect(m_donation, &QToolButton::clicked, this, [] { QDesktopServices::openUrl(Donation::url()); });
    column->addWidget(m_donation, 0, Qt::AlignLeft);
    // Shows just the host name, while the click opens the full address.
    m_makerSite = GlassButton::make(Donation::makerDomain(), QStringLiteral("globe"), Shows::titleAndSymbol, box);
    m_makerSite->setObjectName(QStringLiteral("makerSite"));
    connect(m_makerSite, &QToolButton::clicked, this, [] { QDesktopServices::openUrl(Donation::makerSite()); });
    column->addWidget(m_makerSite, 0, Qt::AlignLeft);
    return box;
}

void SettingsView::syncRestoreButton() {
    // An exact comparison: a single added space enables the button, and typing the default text
    // back in disables it again.
    m_restore->setEnabled(m_settings.instructions() != AppSettings::defaultInstructions);
}
