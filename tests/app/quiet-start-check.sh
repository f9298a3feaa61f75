#!/bin/sh
# Starts the window once with Qt's and the sound library's chatter turned up: none of it may
# reach the terminal, which keeps only the app's own messages.
# Usage: quiet-start-check.sh VELMORA_PROGRAM
set -u
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
mkdir -m 700 "$state/runtime"
errors="$(HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
  XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=offscreen \
  QT_LOGGING_RULES='*.debug=true' PULSE_LOG=4 "$1" --quit-after-start 2>&1 >/dev/null)"
status=$?
if [ -n "$errors" ]; then
  printf 'reached the terminal:\n%s\n' "$errors"
  exit 1
fi
exit "$status"
