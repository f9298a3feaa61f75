#!/bin/sh
# The display connection lost while the window shows (`xdotool windowkill`, which `xkill`
# does, or the X server ending as at a log-out) ends the app as closing it does: no crash, the
# question asked before is saved with what the answer had, and the instance socket is gone.
# The app may end with a non-zero code. Qt's X11 platform ends the process from inside the event
# loop there; it crashed in the exit handlers and lost the chat.
# Usage: display-lost-check.sh VELMORA_PROGRAM MODEL_FILE SECONDS_TO_END WM HOW WHEN
#   WM: none | openbox    HOW: windowkill | server-ends    WHEN: splash | answer
set -u
. "$(dirname "$0")/x-session.sh"
start_display "$4"
start_app "$1" "$2"
question=""
if [ "$6" = answer ]; then
  # The splash gives way to the chat; a click in its message field gives it the keys.
  sleep 3
  question="Tell me a long story about trees."
  xdotool mousemove --window "$window" 350 "$bottom_row" click 1
  sleep 0.5
  xdotool type --delay 10 "$question"
  xdotool key Return
  sleep 0.3
else
  sleep 0.2
fi

if [ "$5" = windowkill ]; then
  xdotool windowkill "$window"
else
  kill "$server"
  server=""
fi
wait_for_end "$3" "the display went"
[ "$status" -lt 128 ] || fail "ended by signal $((status - 128))"
[ ! -e "$state/runtime/velmora/instance" ] || fail "the instance socket is left behind"
if [ -n "$question" ]; then
  grep -q "$question" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question was not saved"
fi
exit 0
