#pragma once

class QWidget;

// A padded, softly filled card around a piece of a screen.
namespace Card {
inline constexpr int padding = 10;
inline constexpr int radius = 12;

// A new card holding the content; the card takes the content's place in the caller's layout.
QWidget* around(QWidget* content);
}
