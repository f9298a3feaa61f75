/*
 * Builds a timed value for the caller to start and follow; `parent` owns it and deletes it with
 * itself.
 */
#include "ui/Animations.h"

#include <QVariantAnimation>

namespace Animations {

QVariantAnimation* easedInOut(QObject* parent, int milliseconds) {
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    return animation;
}

}
