/*
 * Computes how far each part of the splash has come from nothing but the elapsed milliseconds, so
 * the same time gives the same picture. Title and subtitle follow an easing curve, the column and
 * the status a damped spring, and the stars a triangle wave smoothed at its ends.
 */
#include "app/SplashTimeline.h"

#include <QEasingCurve>
#include <cmath>

namespace {
qreal seconds(qint64 milliseconds) {
    return milliseconds / 1000.0;
}

// An eased reveal of `duration` ms that starts at `start`.
qreal eased(qint64 elapsed, qint64 start, qint64 duration, QEasingCurve::Type curve) {
    // The cap holds the reveal at 1 after its end. The title, 450 ms into its 900, has come 0.75
    // of the way on OutQuad.
    if (elapsed < start)
        return 0;
    return QEasingCurve(curve).valueForProgress(std::min(1.0, qreal(elapsed - start) / duration));
}
}

namespace SplashTimeline {

Flags flagsAt(qint64 elapsed) {
    return {.appear = elapsed >= 0,
            .twinkle = elapsed >= 0,
            .showTitle = elapsed >= titleAt,
            .showSubtitle = elapsed >= subtitleAt,
            .showStatus = elapsed >= statusAt};
}

qreal spring(qreal t, qreal response, qreal dampingFraction) {
    if (t <= 0)
        return 0;
    // `response` is the undamped period in seconds. dampingFraction must stay below 1, or the
    // division by `damped` fails. With 1.0 and 0.6 the value peaks near 1.09 after about 625 ms.
    const qreal omega = 2 * M_PI / response;
    const qreal decay = dampingFraction * omega;
    const qreal damped = omega * std::sqrt(1 - dampingFraction * dampingFraction);
    return 1 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

qreal appear(qint64 elapsed) {
    return spring(seconds(elapsed), 1.0, 0.6);
}

qreal title(qint64 elapsed) {
    return eased(elapsed, titleAt, 900, QEasingCurve::OutQuad);
}

qreal subtitle(qint64 elapsed) {
    return eased(elapsed, subtitleAt, 800, QEasingCurve::OutQuad);
}

qreal status(qint64 elapsed) {
    return elapsed < statusAt ? 0 : spring(seconds(elapsed - statusAt), 0.6, 0.7);
}

qreal twinkle(qint64 elapsed) {
    if (elapsed <= 0)
        return 0;
    // At 1500 ms the swing is on its way back: progress is 2 - 1.25 = 0.75, eased to 0.875.
    const qint64 inSwing = elapsed % (2 * twinkleMilliseconds);
    const qreal progress = inSwing < twinkleMilliseconds ? qreal(inSwing) / twinkleMilliseconds
                                                         : 2 - qreal(inSwing) / twinkleMilliseconds;
    return QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(progress);
}

}
