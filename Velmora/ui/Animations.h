#pragma once

class QObject;
class QVariantAnimation;

// Shared shapes of the small animations of the look.
namespace Animations {
// A value going from 0 to 1 over `milliseconds`, eased in and out; not started.
QVariantAnimation* easedInOut(QObject* parent, int milliseconds);
}
