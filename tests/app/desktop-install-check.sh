#!/bin/sh
# Installs the project into a scratch prefix and checks that the desktop entry (the handler
# of velmora: URLs), the AppStream metadata and the icon are in place and valid.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/app.velmora.Velmora.desktop"
desktop-file-validate "$entry"
grep -qx 'MimeType=x-scheme-handler/velmora;' "$entry"
grep -qx 'Exec=velmora %u' "$entry"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/app.velmora.Velmora.metainfo.xml" >/dev/null
test -s "$prefix/share/icons/hicolor/scalable/apps/app.velmora.Velmora.svg"
test -x "$prefix/bin/velmora"
widget="$prefix/share/applications/app.velmora.VelmoraWidget.desktop"
desktop-file-validate "$widget"
grep -qx 'Exec=velmora-widget' "$widget"
test -x "$prefix/bin/velmora-widget"
