#pragma once

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// Layouts for pieces placed inside other pieces: they add no margin of their own.
namespace Layouts {
QHBoxLayout* row(QWidget* owner, int spacing);
QVBoxLayout* column(QWidget* owner, int spacing);
// A frameless scroller without bars that lets what lies behind it show through.
QScrollArea* clearScroller(QWidget* content, QWidget* owner);
}
