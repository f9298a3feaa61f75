#!/bin/sh
# Starts the window with a model and quits as soon as it shows, while the model may still be
# loading, again and again: every run must end with 0, never in a crash on the way out.
# Usage: quit-while-loading-check.sh VELMORA_PROGRAM MODEL_FILE [RUNS]
set -u
state="$(mktemp -d)"
trap 'rm -rf "$state"' EXIT
mkdir -m 700 "$state/runtime"
runs="${3:-5}"
run=1
while [ "$run" -le "$runs" ]; do
  HOME="$state" XDG_CONFIG_HOME="$state/config" XDG_DATA_HOME="$state/data" \
    XDG_CACHE_HOME="$state/cache" XDG_RUNTIME_DIR="$state/runtime" QT_QPA_PLATFORM=offscreen \
    VELMORA_MODEL="$2" "$1" --quit-after-start >/dev/null 2>"$state/errors"
  status=$?
  if [ "$status" -ne 0 ]; then
    printf 'run %s of %s ended with %s\n' "$run" "$runs" "$status"
    cat "$state/errors"
    exit 1
  fi
  run=$((run + 1))
done
