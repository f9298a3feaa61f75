#pragma once

#include "ui/ClearScroller.h"

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// Layouts for pieces placed inside other pieces: they add no margin of their own.
namespace Layouts {
QHBoxLayout* row(QWidget* owner, int spacing);
QVBoxLayout* column(QWidget* owner, int spacing);
// A frameless scroller without bars that lets what lies behind it show through; content
// wider than it scrolls sideways with the wheel and fades out at the edges it goes on past.
ClearScroller* clearScroller(QWidget* content, QWidget* owner,
                             ClearScroller::SidewaysWheel wheel = ClearScroller::SidewaysWheel::tiltOrShift);
}
