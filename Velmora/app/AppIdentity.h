#pragma once

// The app's name, maker and version, which settings and data folders go by; set once the
// application object exists, on every path. The window names its desktop entry itself.
namespace AppIdentity {
void apply();
}
