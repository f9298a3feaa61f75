#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

// Layouts for pieces placed inside other pieces: they add no margin of their own.
namespace Layouts {
QHBoxLayout* row(QWidget* owner, int spacing);
QVBoxLayout* column(QWidget* owner, int spacing);
}
