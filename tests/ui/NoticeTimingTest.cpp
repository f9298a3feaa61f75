#include "ui/NoticeTiming.h"

#include <gtest/gtest.h>

// A notice told while Orca turns to a window just activated, or with its queue still full of
// the events a file dialog sent while a path was typed, was shown and never spoken: it waits
// for the window, for a moment after its activation, and for the app's quiet, never for good.
TEST(NoticeTiming, ANoticeWaitsForTheWindowItsActivationAndTheQuietAfterAFlood) {
    struct Case {
        const char* what;
        NoticeTiming::Moment moment;
        std::optional<int> wait;
    };
    const Case cases[] = {
        {"calm, long active: now", {true, 60000, 3, 2000, 0}, 0},
        {"no recent event at all: now", {true, 60000, 0, 1 << 30, 0}, 0},
        {"a few events just sent, as typing makes: now", {true, 60000, 19, 0, 0}, 0},
        {"window elsewhere (a dialog over it): until it is active", {false, 60000, 0, 5000, 0}, std::nullopt},
        {"window active again after a dialog: its activation settles first", {true, 100, 0, 5000, 0}, 600},
        {"after a flood of 200 events: as long as Orca reads them", {true, 60000, 200, 0, 0}, 2400},
        {"after a flood, partly quiet already", {true, 60000, 200, 1400, 0}, 1000},
        {"after a flood, quiet long enough: now", {true, 60000, 200, 2500, 0}, 0},
        {"activation and flood together: the longer", {true, 0, 100, 0, 0}, 1200},
        {"a flood that never ends: not past the longest wait", {true, 60000, 250, 0, 4000}, 1000},
        {"waited the longest: now, whatever comes", {true, 60000, 250, 0, 6000}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticeTiming::waitMs(c.moment), c.wait) << c.what;
}
