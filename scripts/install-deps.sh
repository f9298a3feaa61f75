#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: it only asks apt
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache git pkg-config
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qcoro-qt6-dev libgl-dev
  libicu-dev libexttextcat-dev libexttextcat-data hunspell-de-de hunspell-sv
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core
  libtesseract-dev tesseract-ocr-deu tesseract-ocr-eng tesseract-ocr-swe
  libpoppler-qt6-dev libpoppler-private-dev liblcms2-dev zlib1g-dev libzip-dev antiword
  libgmime-3.0-dev libexiv2-dev libical-dev tzdata
  libxcb1-dev xdotool
  orca python3-pyatspi at-spi2-core dbus-daemon openbox
  tesseract-ocr poppler-utils
  desktop-file-utils appstream fonts-noto-color-emoji fonts-symbola
  xvfb xauth imagemagick hyperfine libreoffice-calc-nogui
  xdg-utils libsane-dev qt6-multimedia-dev libespeak-ng-dev espeak-ng-data espeak-ng qt6-translations-l10n
  libpocketsphinx-dev pocketsphinx-en-us pocketsphinx-testdata
  python3-icalendar python3-recurring-ical-events todoman khal
  file python3-pandas valgrind
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm ships with some Node.js builds (nodesource's nodejs conflicts with Debian's npm), so
# Debian's nodejs and npm are asked for only where no npm is on the PATH.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
