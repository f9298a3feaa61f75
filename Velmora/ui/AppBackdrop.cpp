/*
 * Paints a backdrop from an image kept between paints and rendered anew only when the size, the
 * stored theme or the dark setting differs. Glows are drawn into a small layer, blurred, scaled up
 * smoothly and veiled; the brand look is a mesh and a veil. On a theme change the kept image moves
 * to m_previous, and paintEvent lays the new one over it with growing opacity until the fade ends
 * and the old one is dropped.
 */
#include "ui/AppBackdrop.h"

#include "ui/theme/AppTheme.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeChanges.h"
#include "ui/Animations.h"
#include "ui/Blur.h"
#include "ui/brand/Brand.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr double brandPhase = 0.6;
// Halved for the sigma and divided by glowScale: 90 / 2 / 8 = 5.625 pixels of the small layer.
constexpr qreal glowBlurRadius = 90;
// The glows hold no detail: they are drawn this many times smaller and scaled up.
constexpr qreal glowScale = 8;
constexpr int themeFadeMilliseconds = 400;

void paintVeil(QPainter& painter, const QRectF& area, const QColor& veil) {
    painter.fillRect(area, veil);
}

void paintCircle(QPainter& painter, const QColor& fill, qreal diameter, const QPointF& centre, qreal opacity) {
    painter.setOpacity(opacity);
    painter.setBrush(fill);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// The base fill and three circles, blurred; diameters follow the width only.
QImage glowLayer(AppTheme theme, bool dark, QSizeF size) {
    // A size of 1600 × 800 gives a layer of 200 × 100; a very small one still gets one pixel, as
    // an image without any could not be painted on.
    const QSize small(std::max(1, qRound(size.width() / glowScale)), std::max(1, qRound(size.height() / glowScale)));
    QImage layer(small, QImage::Format_ARGB32_Premultiplied);
    layer.fill(dark ? Brand::sRGB(0.06, 0.05, 0.05) : Brand::sRGB(0.97, 0.95, 0.93));
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Lets the circles be placed in full-size coordinates: at 1600 × 800 the first is 1760 wide
    // around (1520, 96), partly beyond the edge.
    painter.scale(1 / glowScale, 1 / glowScale);
    const qreal w = size.width(), h = size.height();
    const std::array<QColor, 3> glows = theme.glows();
    paintCircle(painter, glows[0], 1.1 * w, {0.95 * w, 0.12 * h}, 0.55);
    paintCircle(painter, glows[1], 0.95 * w, {0.05 * w, 0.52 * h}, dark ? 0.45 : 0.42);
    paintCircle(painter, glows[2], 1.2 * w, {0.75 * w, 0.98 * h}, dark ? 0.55 : 0.48);
    painter.end();
    // The blur's own fading edge would let the window show through: keep the base underneath.
    QImage blurred = Blur::gaussian(layer, glowBlurRadius / 2 / glowScale);
    QImage result(small, QImage::Format_ARGB32_Premultiplied);
    result.fill(dark ? Brand::sRGB(0.06, 0.05, 0.05) : Brand::sRGB(0.97, 0.95, 0.93));
    QPainter(&result).drawImage(0, 0, blurred);
    return result;
}
}

AppBackdrop::AppBackdrop(QWidget* parent)
    : QWidget(parent), m_fade(Animations::easedInOut(this, themeFadeMilliseconds)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_fade, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_fade, &QVariantAnimation::finished, this, [this] { m_previous = QImage(); });
    connect(&ThemeChanges::shared(), &ThemeChanges::changed, this, &AppBackdrop::fadeFromCurrentLook);
}

void AppBackdrop::fadeFromCurrentLook() {
    // Taken before the next paint renders the new look into m_cache; if nothing was painted yet it
    // is null, and no fade shows.
    m_previous = m_cache;
    // start() does nothing on a running animation, so a change during a fade has to stop it first
    // to begin at 0 again.
    m_fade->stop();
    m_fade->start();
    update();
}

QImage AppBackdrop::render(const QString& themeRaw, bool dark, QSize size) {
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    const std::optional<AppTheme> theme = AppTheme::fromRaw(themeRaw);
    if (!theme || *theme == AppTheme::brand) {
        Brand::paintMesh(painter, area, brandPhase);
        paintVeil(painter, area, dark ? Brand::sRGB(0, 0, 0, 0.38) : Brand::sRGB(1, 1, 1, 0.22));
        return image;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, glowLayer(*theme, dark, area.size()));
    paintVeil(painter, area, dark ? Brand::sRGB(0, 0, 0, 0.25) : Brand::sRGB(1, 1, 1, 0.06));
    return image;
}

void AppBackdrop::paintEvent(QPaintEvent*) {
    const QString theme = AppTheme::storedRaw();
    const bool dark = Palette::isDark();
    // Logical pixels are enough: the backdrop holds no sharp detail to blur on a 2× screen.
    if (m_cache.size() != size() || theme != m_cachedTheme || dark != m_cachedDark) {
        m_cache = render(theme, dark, size());
        m_cachedTheme = theme;
        m_cachedDark = dark;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_previous.isNull()) {
        // The old look is drawn at full strength below the new one, which is half opaque after 200
        // ms; on a resize meanwhile the old image is stretched to fit.
        painter.drawImage(rect(), m_previous);
        painter.setOpacity(m_fade->currentValue().toReal());
    }
    painter.drawImage(rect(), m_cache);
}
