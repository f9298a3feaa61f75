#pragma once

// Counts the accessibility events the app sends to a screen reader. Orca reads them one by one
// from a queue, and while more than about 50 wait it drops every notification in it: a notice
// is best told once the app has been quiet for long enough for that queue to empty.
namespace AccessibleTraffic {
// Starts counting; safe to call more than once. Any update handler installed later (a
// NewWidgetScope) runs in front of the count and passes events on to it.
void install();
// The events sent in the last `milliseconds`.
int eventsWithin(int milliseconds);
// Milliseconds since the last event sent; a large number when none was.
int quietFor();
// Whether an event is being handed to the screen reader's bridge now: what the bridge asks
// meanwhile is its own question, not the screen reader's.
bool sending();
}
