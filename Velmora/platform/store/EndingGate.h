#pragma once

#include <QtGlobal>
#include <functional>

// The changes a turn makes for the user (a calendar item written or checked off) are put in
// place only while the app is not ending. A quit closes the gate: a change still on its way is
// then never made, and one made before can be told apart, so its answer is waited for and saved
// with the chat. Without it, a write finishing during the quit was done and never reported, and
// asking again did it twice.
namespace EndingGate {
// Runs `commit` (the step that makes the change visible) unless the gate is closed; false
// when closed or when `commit` failed.
bool commit(const std::function<bool()>& commit);
// Closes the gate once a commit running now is through. Returns how many commits were made
// before.
quint64 close();
// How many commits were made so far.
quint64 commits();
// A test's app starts anew.
void reopenForTesting();
}
