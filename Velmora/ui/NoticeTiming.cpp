#include "ui/NoticeTiming.h"

#include <algorithm>

namespace {
// Orca turns to a window just activated: its focus, its children, the app's script.
constexpr int settleAfterActivationMs = 700;
// Fewer recent events than this Orca reads at once.
constexpr int calmEvents = 20;
// What reading one queued event costs Orca on a busy machine.
constexpr int readingMsPerEvent = 12;
// Past this the notice goes whatever the app sends: a steady stream never ends otherwise.
constexpr int longestWaitMs = 5000;
}

namespace NoticeTiming {

std::optional<int> waitMs(const Moment& moment) {
    if (!moment.windowActive)
        return std::nullopt;
    const int settling = settleAfterActivationMs - moment.sinceActivationMs;
    const int reading = moment.recentEvents < calmEvents ? 0 : moment.recentEvents * readingMsPerEvent - moment.quietMs;
    const int wait = std::max({0, settling, reading});
    return std::min(wait, std::max(0, longestWaitMs - moment.waitedMs));
}

}
