#!/bin/sh
# app/ is the top floor: the program's start, its window and its ways in from outside.
# Nothing under it may reach up into it, or every screen drags the whole program along.
# Usage: app-floor-check.sh SOURCE_DIR
set -u
root="$1"

offenders="$(cd "$root" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([./]*/)?app/' \
  --include='*.h' --include='*.cpp' Velmora VelmoraWidget | grep -v '^Velmora/app/')"

if [ -n "$offenders" ]; then
  printf 'Files outside Velmora/app/ that include an app/ header:\n%s\n' "$offenders" >&2
  exit 1
fi
