#pragma once

#include <optional>

// When a notice for a screen reader goes out. Orca reads the app's events from a queue in
// order; while more than about 50 wait it drops every notification in it, and it drops them
// too while it turns to a window just activated. A notice told into either is shown and never
// spoken: it waits until the window is active, has been so for a moment, and the app has been
// quiet for as long as Orca needs to read what it sent before.
namespace NoticeTiming {

struct Moment {
    bool windowActive = false;
    int sinceActivationMs = 0;  // since the window became active
    int recentEvents = 0;       // accessibility events the app sent in the last recentMs
    int quietMs = 0;            // since the last of them
    int waitedMs = 0;           // since the notice was asked for, the window being active
};

inline constexpr int recentMs = 3000;

// How much longer the notice waits: none when it goes now, nothing while the window is not
// active (it goes once it is).
std::optional<int> waitMs(const Moment& moment);

}
