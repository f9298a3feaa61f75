#!/bin/sh
# On an X server with no window manager, the window destroyed from outside (`xdotool
# windowclose`) ends the app as closing it does: the question asked before is saved and the
# instance lock is free within a few seconds. The app ran on without a window, holding it.
# Usage: window-destroyed-check.sh VELMORA_PROGRAM MODEL_FILE [SECONDS_TO_END]
set -u
state="$(mktemp -d)"
server=""
app=""
cleanup() {
  [ -n "$app" ] && kill -9 "$app" 2>/dev/null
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

HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
  XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=xcb LANGUAGE=en \
  VELMORA_MODEL="$2" "$1" >/dev/null 2>"$state/errors" &
app=$!
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n1)"
[ -n "$window" ] || fail "no window showed"
# The input row lies 37 px above the window's lower edge, whatever height the screen allows.
eval "$(xdotool getwindowgeometry --shell "$window")"
bottom_row=$((HEIGHT - 37))
# The splash gives way to the chat; a click in its message field gives it the keys.
sleep 3
question="Tell me a long story about trees."
xdotool mousemove --window "$window" 350 "$bottom_row" click 1
sleep 0.5
xdotool type --delay 10 "$question"
xdotool key Return
sleep 2

xdotool windowclose "$window"
bound="${3:-5}"
tries=0
while kill -0 "$app" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -le $((bound * 10)) ] || fail "still running $bound s after its window was destroyed"
  sleep 0.1
done
wait "$app"
status=$?
app=""
[ "$status" -eq 0 ] || fail "ended with $status"
[ ! -e "$state/runtime/velmora/instance" ] || fail "the instance socket is left behind"
grep -q "$question" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question was not saved"
exit 0
