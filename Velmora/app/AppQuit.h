#pragma once

class RootView;
class SingleInstance;

// The window's app ends one way, however it is asked to: its window closed (or destroyed from
// outside), the desktop's log-out or a signal (QuitSignals), or a test's quit.
namespace AppQuit {
// On the way out, before main returns: later starts are turned away (they take over once this
// process has gone), attachments being read and the model stop, so the process ends within a
// moment; the chat view keeps the chat as it stands. Call once, after the window is made.
void prepare(RootView& root, SingleInstance& instance);
}
