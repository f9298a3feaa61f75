#!/bin/sh
# The display connection lost while the window shows (`xdotool windowkill`, which `xkill`
# does, or the X server ending as at a log-out) ends the app as closing it does: no crash, the
# question asked before is saved with what the answer had, and the instance socket is gone.
# The app may end with a non-zero code. Qt's X11 platform ends the process from inside the event
# loop there; it crashed in the exit handlers and lost the chat.
# Usage: display-lost-check.sh VELMORA_PROGRAM MODEL_FILE SECONDS_TO_END WM HOW WHEN
#   WM: none | openbox    HOW: windowkill | server-ends    WHEN: splash | answer
set -u
state="$(mktemp -d)"
server=""
manager=""
app=""
cleanup() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT
mkdir -m 700 "$state/runtime"
fail() {
  printf '%s\n' "$1"
  cat "$state/errors" 2>/dev/null
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$state/display" 2>/dev/null &
server=$!
tries=0
until [ -s "$state/display" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "Xvfb did not start"
  sleep 0.1
done
DISPLAY=":$(cat "$state/display")"
export DISPLAY
if [ "$4" = openbox ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  manager=$!
  sleep 1
fi

HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
  XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=xcb LANGUAGE=en \
  VELMORA_MODEL="$2" "$1" >/dev/null 2>"$state/errors" &
app=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n1)"
[ -n "$window" ] || fail "no window showed"
# The input row lies 37 px above the window's lower edge, whatever height the screen allows.
eval "$(xdotool getwindowgeometry --shell "$window")"
bottom_row=$((HEIGHT - 37))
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
bound="$3"
tries=0
while kill -0 "$app" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -le $((bound * 10)) ] || fail "still running $bound s after the display went"
  sleep 0.1
done
wait "$app"
status=$?
app=""
[ "$status" -lt 128 ] || fail "ended by signal $((status - 128))"
[ ! -e "$state/runtime/velmora/instance" ] || fail "the instance socket is left behind"
if [ -n "$question" ]; then
  grep -q "$question" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question was not saved"
fi
exit 0
