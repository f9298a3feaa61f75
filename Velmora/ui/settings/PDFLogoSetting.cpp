/*
 * Builds the row for choosing, previewing and removing the PDF logo. A chosen file's bytes go from
 * chooseFrom() to use(), which saves them through PDFLogo and reads the stored image back into
 * m_preview. The members m_preview and m_failed hold the state; sync() carries them over to the
 * widgets and has to follow each change to either. The preview box is a plain widget whose
 * painting is taken over by an event filter.
 */
#include "ui/settings/PDFLogoSetting.h"

#include "documents/PDFLogo.h"
#include "engine/Lang.h"
#include "platform/photos/PhotoLibrary.h"
#include "ui/Accessibility.h"
#include "ui/GlassButton.h"
#include "ui/Layouts.h"
#include "ui/Look.h"
#include "ui/PaintedText.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr QSize boxSize(96, 44);
constexpr qreal boxRadius = 8;
// A grey that reads on the box's white in every look (6:1).
constexpr QColor emptyBoxInk(0x5f, 0x5f, 0x5f);

QString chooseImageWithDialog(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder,
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic)"));
}
}

// The stored logo is loaded here, so an earlier choice is in view from the start.
PDFLogoSetting::PDFLogoSetting(QWidget* parent)
    : QWidget(parent), m_choose(chooseImageWithDialog), m_preview(PDFLogo::image()) {
    auto* row = Layouts::row(this, 12);
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("logoPreview"));
    m_box->setFixedSize(boxSize);
    // Lets this class paint the box without a widget subclass for it. m_box has to be set by now,
    // since eventFilter() compares against it.
    m_box->installEventFilter(this);
    row->addWidget(m_box, 0, Qt::AlignVCenter);

    auto* controls = new QWidget(this);
    auto* column = Layouts::column(controls, 6);
    auto* buttons = new QWidget(controls);
    auto* buttonRow = Layouts::row(buttons, 6);
    using GlassButton::Shows;
    m_fromPhotos = GlassButton::make(Lang::t(QStringLiteral("Aus Fotos"), QStringLiteral("From Photos"),
                                             QStringLiteral("Från Bilder")),
                                     QStringLiteral("photo"), Shows::titleAndSymbol, buttons);
    m_fromFile = GlassButton::make(Lang::t(QStringLiteral("Aus Datei …"), QStringLiteral("From file …"),
                                           QStringLiteral("Från fil …")),
                                   QStringLiteral("folder"), Shows::titleAndSymbol, buttons);
    // Beside the other settings "Aus Fotos" says nothing of what comes from the photos.
    Accessibility::setName(m_fromPhotos, Lang::t(QStringLiteral("Logo aus Fotos wählen"), QStringLiteral("Choose logo from Photos"),
                                                 QStringLiteral("Välj logga från Bilder")));
    Accessibility::setName(m_fromFile, Lang::t(QStringLiteral("Logo aus Datei wählen …"), QStringLiteral("Choose logo from file …"),
                                               QStringLiteral("Välj logga från fil …")));
    buttonRow->addWidget(m_fromPhotos);
    buttonRow->addWidget(m_fromFile);
    // Takes up the spare width, so the two buttons stay together on the left.
    buttonRow->addStretch(1);
    column->addWidget(buttons);
    m_remove = GlassButton::destructive(Lang::t(QStringLiteral("Logo entfernen"), QStringLiteral("Remove logo"),
                                                QStringLiteral("Ta bort logga")),
                                        QStringLiteral("trash"), Shows::titleAndSymbol, controls);
    column->addWidget(m_remove, 0, Qt::AlignLeft);
    m_failure = new QLabel(Lang::t(QStringLiteral("Das Bild ließ sich nicht lesen."), QStringLiteral("Couldn't read the image."),
                                   QStringLiteral("Bilden kunde inte läsas.")),
                           controls);
    m_failure->setFont(Look::font(Look::TextStyle::caption));
    Look::setForeground(m_failure, Look::failure());
    column->addWidget(m_failure);
    row->addWidget(controls, 1);

    // The folder is looked up at the click, not when the row is built.
    connect(m_fromPhotos, &QToolButton::clicked, this, [this] { chooseFrom(PhotoLibrary().folder()); });
    connect(m_fromFile, &QToolButton::clicked, this, [this] { chooseFrom(QDir::homePath()); });
    connect(m_remove, &QToolButton::clicked, this, &PDFLogoSetting::remove);
    // Sets the first visibility: the failure line starts hidden, and the remove button shows only
    // if a logo is stored.
    sync();
}

bool PDFLogoSetting::showsFailure() const {
    // Asks for the explicit hidden flag, because isVisible() would also be false while the window
    // around the row is not on screen.
    return !m_failure->isHidden();
}

// A cancelled dialog or a file that cannot be read changes nothing.
void PDFLogoSetting::chooseFrom(const QString& folder) {
    const QString path = m_choose(this, folder);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        use(file.readAll());
}

// Bytes that are no image leave the earlier logo in place and in view.
void PDFLogoSetting::use(const QByteArray& imageFile) {
    // Save first, then read back: the preview shows what is stored, which after a failed save is
    // still the earlier logo.
    m_failed = !PDFLogo::save(imageFile);
    m_preview = PDFLogo::image();
    sync();
}

// The failure line, if shown, stays until a later save works.
void PDFLogoSetting::remove() {
    PDFLogo::remove();
    m_preview.reset();
    sync();
}

void PDFLogoSetting::sync() {
    m_remove->setVisible(m_preview.has_value());
    m_failure->setVisible(m_failed);
    // The preview is painted rather than held by a child widget, so it changes on screen only when
    // a repaint is requested.
    m_box->update();
}

bool PDFLogoSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box && event->type() == QEvent::Paint) {
        paintPreview(m_box);
        // Returning true ends the event here; otherwise the box would go on to handle the paint
        // event itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Call only while the box's paint event is being delivered, as eventFilter() does: Qt does not
// allow a QPainter on a widget at other times.
void PDFLogoSetting::paintPreview(QWidget* box) {
    QPainter painter(box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    // The half-pixel inset centres the 1-pixel outline on whole pixels, keeping it sharp and
    // inside the box. The 96 x 44 box gives an area of 95 x 43.
    const QRectF area = QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    shape.addRoundedRect(area, boxRadius, boxRadius);
    painter.fillPath(shape, Qt::white);
    if (m_preview) {
        const QRectF room = area.adjusted(4, 4, -4, -4);
        // Fits the image into 87 x 35 with its proportions kept, enlarging small ones too. A 200 x
        // 100 image is limited by the height: factor 0.35, so 70 x 35, centred with its left edge
        // at 13.
        const QSizeF fitted = QSizeF(m_preview->size()).scaled(room.size(), Qt::KeepAspectRatio);
        const QRectF target(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.drawImage(target, *m_preview);
    } else {
        painter.setFont(Look::font(Look::TextStyle::caption2));
        PaintedText::draw(painter, box, area, Qt::AlignCenter,
                          Lang::t(QStringLiteral("kein Logo"), QStringLiteral("no logo"), QStringLiteral("ingen logga")),
                          emptyBoxInk);
    }
    // Taken from the palette's text colour, so the outline follows a light or dark look although
    // the fill stays white. It is drawn last, to lie over the edge of the fill.
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.18f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}
