#pragma once

#include "ui/Surface.h"

#include <optional>

// A glass background: a translucent rounded surface that lets the backdrop glow through,
// lighter on a light palette, optionally tinted.
class GlassTile : public Surface {
    Q_OBJECT
public:
    explicit GlassTile(qreal radius = 24, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);

    // The glass's fill for the current palette.
    static QColor glass(std::optional<QColor> tint = std::nullopt);
};
