#!/bin/sh
# A modal dialog destroyed from outside (`xdotool windowclose`) counts as cancelled: the window
# goes on taking keys, nothing the dialog would have done is done, and closing the window still
# ends the app with the chat saved. The dialog kept waiting and blocked the window for good.
# Usage: dialog-destroyed-check.sh VELMORA_PROGRAM MODEL_FILE SECONDS_TO_END WM DIALOG
#   WM: none | openbox    DIALOG: attach | chats | delete-all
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
# The splash gives way to the chat.
sleep 3

# Types into the window's message field and sends.
ask() {
  xdotool mousemove --window "$window" 350 "$bottom_row" click 1
  sleep 0.5
  xdotool type --delay 10 "$1"
  xdotool key Return
}
# The window of that title, once it shows.
shown() {
  timeout 10 xdotool search --sync --onlyvisible --name "$1" | head -n1
}

# A question answered without the model, so there is a saved chat to delete.
first="What's on my calendar today?"
ask "$first"
sleep 2
case "$5" in
  attach)
    xdotool mousemove --window "$window" 34 "$bottom_row" click 1
    dialog="$(shown '^Open$')"
    ;;
  chats | delete-all)
    xdotool mousemove --window "$window" 590 54 click 1
    dialog="$(shown '^Chats$')"
    if [ "$5" = delete-all ] && [ -n "$dialog" ]; then
      sleep 0.5
      xdotool mousemove --window "$dialog" 321 35 click 1
      dialog="$(shown '^Delete all chats\?$')"
    fi
    ;;
esac
[ -n "$dialog" ] || fail "the $5 dialog did not show"
xdotool windowclose "$dialog"
sleep 0.5
# Whatever is still open over the window goes with Escape, as the user would do.
xdotool key Escape
sleep 0.5

second="Tell me about trees."
ask "$second"
sleep 1
xdotool windowclose "$window"
bound="$3"
tries=0
while kill -0 "$app" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -le $((bound * 10)) ] || fail "still running $bound s after its window was destroyed: the dialog blocks it"
  sleep 0.1
done
wait "$app"
status=$?
app=""
[ "$status" -eq 0 ] || fail "ended with $status"
grep -q "$second" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question typed after the dialog was not saved"
grep -q "$first" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the chat before the dialog is gone"
exit 0
