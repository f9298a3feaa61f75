/*
 * Shows a PNG as a rounded preview, with a button below whose menu saves or opens the picture. The
 * bytes stay as they came in m_png and the preview is a separate scaled copy, so a saved file
 * holds the full picture, not the preview. saveWithDialog() asks for a path and leaves the writing
 * to saveTo(), which reports failure through its result and an optional error text.
 */
#include "ui/chat/GeneratedImageView.h"

#include "ui/theme/Palette.h"
#include "documents/ImageMaker.h"
#include "documents/PngPicture.h"
#include "engine/Lang.h"
#include "platform/store/AtomicFile.h"
#include "ui/Look.h"
#include "ui/Symbols.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = 14;

QPixmap rounded(const QImage& image, qreal devicePixelRatio) {
    // Fits the picture into a square of side `largest` and keeps its proportions: one twice as
    // wide as high gets the full width and half the height. A smaller picture is scaled up.
    const QSize shown =
        image.size().scaled(GeneratedImageView::largest, GeneratedImageView::largest, Qt::KeepAspectRatio);
    // The pixmap is sized in device pixels: 300 x 200 at a ratio of 2 takes 600 x 400. Setting the
    // ratio before the painter starts lets the drawing below keep using 300 x 200.
    QPixmap pixmap(shown * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined pixels; this makes the area outside the rounded corners
    // see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(shown)), cornerRadius, cornerRadius);
    // The clip has to be set before the image is drawn, since it affects only later painting.
    painter.setClipPath(clip);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(shown)), image);
    return pixmap;
}
}

GeneratedImageView::GeneratedImageView(const QByteArray& png, QWidget* parent)
    : QWidget(parent), m_png(png), m_menu(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Bytes that hold no picture show none, only the button.
    if (const std::optional<QImage> image = PngPicture::decoded(png)) {
        auto* picture = new QLabel(this);
        picture->setObjectName(QStringLiteral("picture"));
        picture->setPixmap(rounded(*image, devicePixelRatioF()));
        layout->addWidget(picture, 0, Qt::AlignLeft);
    }

    m_menu->addAction(Lang::t(QStringLiteral("Sichern …"), QStringLiteral("Save …"), QStringLiteral("Spara …")), this,
                      &GeneratedImageView::saveWithDialog);
    m_menu->addAction(Lang::t(QStringLiteral("Öffnen"), QStringLiteral("Open"), QStringLiteral("Öppna")), this,
                      &GeneratedImageView::openWithDefaultProgram);
    auto* share = new QToolButton(this);
    share->setObjectName(QStringLiteral("share"));
    share->setText(Lang::t(QStringLiteral("Teilen / Sichern"), QStringLiteral("Share / Save"),
                           QStringLiteral("Dela / Spara")));
    share->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    share->setFont(Look::font(Look::TextStyle::caption));
    // The icon is as tall as a line of the button's font, so the two grow together.
    const int size = QFontMetrics(share->font()).height();
    share->setIcon(Symbols::icon(QStringLiteral("square.and.arrow.up"), size, Palette::ai(), devicePixelRatioF()));
    // The button has no action of its own: a press opens the menu at once.
    share->setPopupMode(QToolButton::InstantPopup);
    // A tool button does not take ownership of its menu, so the menu belongs to this view instead.
    share->setMenu(m_menu);
    layout->addWidget(share, 0, Qt::AlignLeft);
}

bool GeneratedImageView::saveTo(const QString& path, QString* error) const {
    const FileOutcome outcome = AtomicFile::write(path, m_png, AtomicFile::Access::userDocument);
    // The caller may pass null for the error. It is written only on failure, so after a success it
    // keeps its old value.
    if (!outcome.ok && error)
        *error = outcome.error;
    return outcome.ok;
}

void GeneratedImageView::openWithDefaultProgram() const {
    QDesktopServices::openUrl(QUrl::fromLocalFile(ImageMaker::tempPath(m_png)));
}

void GeneratedImageView::saveWithDialog() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Only the file name of the temporary path is used, as the suggested name in the pictures
    // folder.
    const QString name = QFileInfo(ImageMaker::tempPath(m_png)).fileName();
    const QString path = QFileDialog::getSaveFileName(this, QString(), folder + u'/' + name, QStringLiteral("*.png"));
    QString error;
    // An empty path means the dialog was cancelled, which ends quietly and never reaches saveTo().
    // Otherwise saveTo() runs here, and the warning below follows only if it returned false, with
    // the error already filled in.
    if (path.isEmpty() || saveTo(path, &error))
        return;
    // A save that failed must not pass for one that worked.
    QMessageBox::warning(this, QString(),
                         Lang::t(QStringLiteral("Datei nicht gesichert: "), QStringLiteral("File not saved: "),
                                 QStringLiteral("Filen sparades inte: ")) +
                             error);
}
