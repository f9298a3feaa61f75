# Sourced by the window checks: a private state folder removed at the end, an Xvfb display
# (with openbox when asked), and the app started on it with a private HOME.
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

# start_display WM: WM is none or openbox.
start_display() {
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
  if [ "$1" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    manager=$!
    sleep 1
  fi
}

# start_app PROGRAM MODEL: sets app, window and bottom_row, the height of the input row.
start_app() {
  HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
    XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=xcb LANGUAGE=en \
    VELMORA_MODEL="$2" "$1" >/dev/null 2>"$state/errors" &
  app=$!
  window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Velmora$' | head -n1)"
  [ -n "$window" ] || fail "no window showed"
  # The input row lies 37 px above the window's lower edge, whatever height the screen allows.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  bottom_row=$((HEIGHT - 37))
}

# wait_for_end BOUND WHAT: waits at most BOUND seconds for the app to end (failing with
# "still running BOUND s after WHAT") and sets status to its exit code.
wait_for_end() {
  tries=0
  while kill -0 "$app" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le $(($1 * 10)) ] || fail "still running $1 s after $2"
    sleep 0.1
  done
  wait "$app"
  status=$?
  app=""
}
