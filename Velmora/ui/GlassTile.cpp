#include "ui/GlassTile.h"

#include "app/Palette.h"

GlassTile::GlassTile(qreal radius, std::optional<QColor> tint, QWidget* parent)
    : Surface(glass(tint), Corners::all(radius), parent) {}

QColor GlassTile::glass(std::optional<QColor> tint) {
    QColor fill = Palette::isDark() ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(1, 1, 1, 0.55f);
    if (tint) {
        const float share = 0.25f;
        fill = QColor::fromRgbF(fill.redF() * (1 - share) + tint->redF() * share, fill.greenF() * (1 - share) + tint->greenF() * share,
                                fill.blueF() * (1 - share) + tint->blueF() * share, fill.alphaF());
    }
    return fill;
}
