#!/bin/sh
# Every program the tests, benchmarks and scripts call must come from a package that
# scripts/install-deps.sh installs (or from an essential package every Debian has): a
# program installed by hand makes this machine green and a fresh one red.
# Usage: installed-programs-check.sh SOURCE_DIR
set -u
root="$1"

# program: where it is called
programs="
cmake:scripts/build
ninja:scripts/build
ccache:scripts/build-llama.sh
git:scripts/build-llama.sh
npm:scripts/build-llama.sh
sha256sum:scripts/build
tar:scripts/build-llama.sh
Xvfb:scripts/screenshots
import:scripts/screenshots
xdotool:tests/app/window-destroyed-check.sh
openbox:tests/app/display-lost-check.sh
desktop-file-validate:tests/app/desktop-install-check.sh
appstreamcli:tests/app/desktop-install-check.sh
antiword:Velmora/platform/richtext
tesseract:bench/AttachmentLoading.cpp
pdftotext:bench/AttachmentLoading.cpp
espeak-ng:bench/SpeechSynthesis.cpp
"

# The package names of the install script's list, one a line.
listed="$(sed -n '/^packages=(/,/^)/p' "$root/scripts/install-deps.sh" | sed '1d;$d' | tr ' ' '\n' | sed '/^$/d')"

missing=""
for entry in $programs; do
  program="${entry%%:*}"
  caller="${entry#*:}"
  path="$(command -v "$program" 2>/dev/null)"
  if [ -z "$path" ]; then
    missing="$missing\n$program (called by $caller): not installed"
    continue
  fi
  # npm may come with a Node.js build outside Debian; the install script checks for it itself.
  [ "$program" = npm ] && grep -q 'command -v npm' "$root/scripts/install-deps.sh" && continue
  package=""
  # Merged /usr: dpkg may know the file under /bin rather than /usr/bin.
  for candidate in "$(readlink -f "$path")" "$path" "${path#/usr}"; do
    [ -n "$package" ] || package="$(dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1)"
  done
  if [ -z "$package" ]; then
    missing="$missing\n$program (called by $caller): $path belongs to no Debian package"
    continue
  fi
  [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ] && continue
  echo "$listed" | grep -qx "$package" && continue
  # A listed package that depends on it directly (imagemagick on imagemagick-6.q16) counts.
  pulled=""
  for name in $listed; do
    dpkg-query -W -f='${Depends}\n' "$name" 2>/dev/null | tr ',|' '\n\n' | sed 's/^ *//;s/[ (].*//' | grep -qx "$package" \
      && pulled="$name" && break
  done
  [ -n "$pulled" ] && continue
  missing="$missing\n$program (called by $caller): package $package is not in scripts/install-deps.sh"
done

if [ -n "$missing" ]; then
  printf 'Programs that scripts/install-deps.sh does not install:%b\n' "$missing" >&2
  exit 1
fi
