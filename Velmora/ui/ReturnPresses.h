#pragma once

// Return and Enter press the focused button as Space does: the style presses push buttons
// only in dialogs, and tool buttons never. Check boxes and radio buttons are left alone,
// since Return there belongs to the dialog. One filter for the application.
namespace ReturnPresses {
// Starts it for the whole application; later calls change nothing.
void install();
}
