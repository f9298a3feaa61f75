/*
 * Lays out one row for a generated file: a symbol for its format, its name, and buttons to open,
 * save and perhaps mail it. The chip does no file work itself; each click emits a signal with the
 * file, and the receiver acts on it. Mail support is asked for once, at construction, so a chip
 * keeps the buttons it was made with.
 */
#include "ui/chat/FileChip.h"

#include "ui/theme/Palette.h"
#include "documents/Mailer.h"
#include "engine/Lang.h"
#include "ui/Look.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int widestChip = 420;
constexpr int iconSize = 16;
}

FileChip::FileChip(const GeneratedFile& file, QWidget* parent) : Surface(Palette::aiBubble(), Corners::all(10), parent) {
    setMaximumWidth(widestChip);
    // Set on the chip, so child widgets without a font of their own take it over.
    setFont(Look::font(Look::TextStyle::callout));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(Symbols::pixmap(icon(file.format), iconSize, Palette::ai(), devicePixelRatioF()));
    layout->addWidget(symbol);
    auto* name = new QLabel(file.name, this);
    name->setObjectName(QStringLiteral("fileName"));
    // By default a QLabel guesses the format, and a name like "<b>a</b>.txt" would be drawn as
    // rich text instead of literally.
    name->setTextFormat(Qt::PlainText);
    Look::setForeground(name, Look::text());
    // The stretch gives the name all spare width, which keeps the buttons at the right end.
    layout->addWidget(name, 1);
    layout->addSpacing(8);

    auto* open = new QPushButton(Lang::t(QStringLiteral("Öffnen"), QStringLiteral("Open"), QStringLiteral("Öppna")), this);
    auto* save = new QPushButton(
        Lang::t(QStringLiteral("Sichern …"), QStringLiteral("Save …"), QStringLiteral("Spara …")), this);
    // Covers only the two buttons that are always there; the mail button below repeats these
    // settings for itself.
    for (QPushButton* button : {open, save}) {
        button->setFlat(true);
        Look::setForeground(button, Palette::accentText());
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }
    open->setObjectName(QStringLiteral("openFile"));
    save->setObjectName(QStringLiteral("saveFile"));
    // Each button names its file: a screen reader hears the button, not the row beside it.
    open->setAccessibleName(Lang::t(file.name + QStringLiteral(" öffnen"), QStringLiteral("Open ") + file.name,
                                    QStringLiteral("Öppna ") + file.name));
    save->setAccessibleName(Lang::t(file.name + QStringLiteral(" sichern …"), QStringLiteral("Save ") + file.name + QStringLiteral(" …"),
                                    QStringLiteral("Spara ") + file.name + QStringLiteral(" …")));
    // Each lambda keeps its own copy of the file, because the constructor's reference may be gone
    // when the button is clicked.
    connect(open, &QPushButton::clicked, this, [this, file] { emit openRequested(file); });
    connect(save, &QPushButton::clicked, this, [this, file] { emit saveRequested(file); });
    // Ends the constructor early, so whatever every chip needs has to stand above this line.
    if (!Mailer::isAvailable())
        return;
    auto* mail = new QPushButton(Lang::t(QStringLiteral("Als Mail"), QStringLiteral("Email"), QStringLiteral("Mejla")), this);
    mail->setObjectName(QStringLiteral("mailFile"));
    mail->setAccessibleName(Lang::t(file.name + QStringLiteral(" als Mail senden"), QStringLiteral("Email ") + file.name,
                                    QStringLiteral("Mejla ") + file.name));
    mail->setIcon(Symbols::icon(QStringLiteral("envelope"), iconSize, Palette::ai(), devicePixelRatioF()));
    mail->setFlat(true);
    Look::setForeground(mail, Palette::accentText());
    mail->setCursor(Qt::PointingHandCursor);
    layout->addWidget(mail);
    connect(mail, &QPushButton::clicked, this, [this, file] { emit mailRequested(file); });
}
