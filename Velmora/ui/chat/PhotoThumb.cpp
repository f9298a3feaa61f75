/*
 * Paints a square photo tile and fetches its picture the first time the tile is shown. showEvent
 * starts the read, the result lands in m_image, and the repaint it asks for draws the photo over
 * the tinted placeholder.
 */
#include "ui/chat/PhotoThumb.h"

#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotoThumbnail.h"

#include <QPainter>
#include <QPainterPath>
#include <qcoro/qcorotask.h>

namespace {
constexpr qreal cornerRadius = 8;
const QSize thumbnailSize(200, 200);

// The id comes by value, so that the coroutine's frame owns it across the suspension; a reference
// could outlive the caller's string.
QCoro::Task<std::optional<QImage>> thumbnail(QString id) {
    auto reading = PhotoThumbnail::of(PhotoLibrary(), id, thumbnailSize);
    std::optional<QImage> image = co_await reading;
    co_return image;
}
}

PhotoThumb::PhotoThumb(const QString& id, QWidget* parent) : QWidget(parent), m_id(id) {
    setFixedSize(side, side);
}

void PhotoThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Never reset, so a tile whose read gave no image keeps its placeholder when it is shown
    // again.
    if (m_loading)
        return;
    m_loading = true;
    QCoro::connect(thumbnail(m_id), this, [this](const std::optional<QImage>& image) {
        if (!image)
            return;
        m_image = *image;
        update();
        emit loaded();
    });
}

void PhotoThumb::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(tile);
    QColor placeholder = palette().color(QPalette::WindowText);
    placeholder.setAlphaF(0.08f);
    painter.fillPath(tile, placeholder);
    if (m_image.isNull())
        return;
    // Aspect fill: the shorter side fits the tile, the longer one is cut off.
    const QSize filled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 400 × 300 image scales to 104 × 78 and starts at x = -13; the clip path cuts off both
    // sides.
    const QRect target(QPoint((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}
