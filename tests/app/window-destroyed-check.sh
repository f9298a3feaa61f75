#!/bin/sh
# On an X server with no window manager, the window destroyed from outside (`xdotool
# windowclose`) ends the app as closing it does: the question asked before is saved and the
# instance lock is free within a few seconds. The app ran on without a window, holding it.
# Usage: window-destroyed-check.sh VELMORA_PROGRAM MODEL_FILE [SECONDS_TO_END]
set -u
. "$(dirname "$0")/x-session.sh"
start_display none
start_app "$1" "$2"
# The splash gives way to the chat; a click in its message field gives it the keys.
sleep 3
question="Tell me a long story about trees."
xdotool mousemove --window "$window" 350 "$bottom_row" click 1
sleep 0.5
xdotool type --delay 10 "$question"
xdotool key Return
sleep 2

xdotool windowclose "$window"
wait_for_end "${3:-5}" "its window was destroyed"
[ "$status" -eq 0 ] || fail "ended with $status"
[ ! -e "$state/runtime/velmora/instance" ] || fail "the instance socket is left behind"
grep -q "$question" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question was not saved"
exit 0
