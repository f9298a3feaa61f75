#pragma once

#include <QColor>
#include <QList>
#include <functional>

class QObject;

// The chat colours of the stored theme on the system's light or dark palette: every colour
// is worked out afresh at each read, so a change of theme or palette shows at the next
// redraw.
namespace Palette {
inline constexpr qreal bubbleRadius = 22;

QColor user();        // the accent of names, links and the send button
QColor ai();          // the same accent, for the assistant
QColor userBubble();  // fill of the user's bubble, under white text
// The colour darkened as far as white text on it needs to read.
QColor underWhiteText(const QColor& colour);
QColor aiBubble();    // the frosted fill of the assistant's bubble, of tiles and of chips
QList<QColor> aiGradient();  // the assistant avatar's two colours: the theme's first two glows
QColor partner();            // the theme's third glow: the translator's second speaker
// Runs `recolour` after every change of theme, for as long as `context` lives.
void onThemeChange(QObject* context, std::function<void()> recolour);
// The accent as text on the frosted fill (names, links), deepened or lightened to read.
QColor accentText();
// Whether the system palette is a dark one.
bool isDark();
}
