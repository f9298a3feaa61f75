#!/bin/sh
# A modal dialog destroyed (`xdotool windowclose`) or withdrawn (`xdotool windowunmap`, as a
# window manager withdraws a window) from outside counts as cancelled: the window goes on
# taking keys, nothing the dialog would have done is done, and closing the window still ends
# the app with the chat saved. The dialog kept waiting and blocked the window for good.
# With THEN close-request the window is instead asked to close as a window manager asks
# (WM_DELETE_WINDOW) while what the dialog came from, or the dialog itself, is still open over
# it: the app ends promptly with the chat saved, though Qt drops a close request for a window
# a dialog blocks.
# Usage: dialog-destroyed-check.sh VELMORA_PROGRAM MODEL_FILE SECONDS_TO_END WM DIALOG [WAY [THEN]]
#   WM: none | openbox    DIALOG: attach | chats | delete-all    WAY: close (default) | unmap |
#   minimize (the near miss: a dialog the window manager minimised stays open, and comes back) |
#   stay (left open)    THEN: type (default: Escape, a question typed, the window destroyed) |
#   close-request
set -u
. "$(dirname "$0")/x-session.sh"
start_display "$4"
start_app "$1" "$2"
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
case "${6:-close}" in
  close) xdotool windowclose "$dialog" ;;
  unmap) xdotool windowunmap "$dialog" ;;
  minimize)
    xdotool windowminimize "$dialog"
    sleep 1
    xdotool windowactivate "$dialog" 2>/dev/null
    [ -n "$(shown "$(xdotool getwindowname "$dialog")")" ] || fail "the minimised $5 dialog was taken for withdrawn"
    ;;
  stay) ;;
esac
sleep 0.5
if [ "${7:-type}" = close-request ]; then
  "$(dirname "$0")/ask-to-close.py" "$window"
  wait_for_end "$3" "it was asked to close over the $5 dialog"
  [ "$status" -eq 0 ] || fail "ended with $status"
  grep -q "$first" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the chat before the dialog is gone"
  exit 0
fi
# Whatever is still open over the window goes with Escape, as the user would do.
xdotool key Escape
sleep 0.5

second="Tell me about trees."
ask "$second"
sleep 1
xdotool windowclose "$window"
wait_for_end "$3" "its window was destroyed: the dialog blocks it"
[ "$status" -eq 0 ] || fail "ended with $status"
grep -q "$second" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the question typed after the dialog was not saved"
grep -q "$first" "$state/data/Velmora/chats.json" 2>/dev/null || fail "the chat before the dialog is gone"
exit 0
