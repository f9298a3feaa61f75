/*
 * Works out a fill from the current palette, with a tint weighted at 0.25 if given, and hands it
 * to the surface on construction.
 */
#include "ui/GlassTile.h"

#include "ui/theme/Palette.h"
#include "ui/brand/Brand.h"

GlassTile::GlassTile(qreal radius, std::optional<QColor> tint, QWidget* parent)
    : Surface(glass(tint), Corners::all(radius), parent) {}

QColor GlassTile::glass(std::optional<QColor> tint) {
    const QColor fill = Palette::aiBubble();
    return tint ? Brand::mix(fill, *tint, 0.25) : fill;
}
