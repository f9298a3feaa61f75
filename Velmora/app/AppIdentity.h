#pragma once

// The app's name, maker, version and desktop entry, which settings, data folders and the
// window manager go by; set once the application object exists, on every path.
namespace AppIdentity {
void apply();
}
