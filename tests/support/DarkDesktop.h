/*
 * Builds a dark palette with near-white text. Base is darker than Window, so text fields stand out
 * from their surroundings. Without a colour group, setColor sets the active, inactive and disabled
 * groups alike, so disabled text has the same colour as enabled text.
 */
#pragma once

#include <QColor>
#include <QPalette>

// The palette a dark desktop theme hands to Qt applications.
inline QPalette darkDesktopPalette() {
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor text(0xec, 0xec, 0xee);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x22));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    dark.setColor(QPalette::Highlight, QColor(0x8a, 0x4f, 0xc4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Mid, QColor(0x3a, 0x3a, 0x3e));
    dark.setColor(QPalette::Light, QColor(0x45, 0x45, 0x4a));
    return dark;
}
