#pragma once

#include <functional>

// Qt's X11 platform ends the process with exit(1) when the display connection breaks (xkill,
// the X server ending at a log-out): the event loop never returns to main, and the exit
// handlers tear down what threads still at work use. It warns on the interface thread first;
// there the connection is checked, and the app leaves its own way while everything is whole.
namespace DisplayLoss {
// From now on, a broken display connection noticed on this (the interface) thread runs
// `leave`, which is expected to end the process itself.
void onLoss(std::function<void()> leave);
// The orderly way out has begun.
void forget();
}
