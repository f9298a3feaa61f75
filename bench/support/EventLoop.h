#pragma once

#include <QApplication>
#include <QElapsedTimer>

// Lets a shown window lay out and draw for a while, in slices short enough to keep a watch of
// the window's thread fine-grained.
namespace EventLoop {

inline void runFor(int milliseconds, int sliceMilliseconds = 5) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, sliceMilliseconds);
}

}  // namespace EventLoop
