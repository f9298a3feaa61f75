#pragma once

#include <QtGlobal>

// When the splash reveals what, as pure functions of the milliseconds since it was first
// shown: the flags turn on at fixed times and each reveal eases in from there.
namespace SplashTimeline {
inline constexpr qint64 titleAt = 600;
inline constexpr qint64 subtitleAt = 1300;
inline constexpr qint64 statusAt = 2000;
inline constexpr qint64 finishAt = 6500;
inline constexpr qint64 twinkleMilliseconds = 1200;  // one swing of the stars, each way

struct Flags {
    bool appear = false;
    bool twinkle = false;
    bool showTitle = false;
    bool showSubtitle = false;
    bool showStatus = false;

    bool operator==(const Flags&) const = default;
};

Flags flagsAt(qint64 elapsed);

// How far each reveal has come, from 0 (hidden) to 1 (shown); a spring may pass 1 a little.
qreal appear(qint64 elapsed);
qreal title(qint64 elapsed);
qreal subtitle(qint64 elapsed);
qreal status(qint64 elapsed);
// The stars' swing between their first (0) and second (1) look, back and forth for ever.
qreal twinkle(qint64 elapsed);

// A damped spring released at 0 towards 1, after `seconds`.
qreal spring(qreal seconds, qreal response, qreal dampingFraction);
}
