#!/bin/sh
# Installs the project into a scratch prefix and checks that the desktop entries (the handler
# of velmora: URLs and of files), the AppStream metadata and the icons are in place and valid.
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
for size in 16 24 32 48 64 128 256 512; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/app.velmora.Velmora.png" | grep -q "PNG image data, $size x $size,"
done
# The desktop's ways in: the entry's actions and the "Open with" entries for files.
grep -qx 'Actions=summarize;translate;send;' "$entry"
for service in summarize translate send; do
  grep -qx "Exec=velmora --$service %F" "$entry"
done
for service in Summarize Translate Send; do
  handler="$prefix/share/applications/app.velmora.Velmora.$service.desktop"
  desktop-file-validate "$handler"
  grep -q '^MimeType=.*text/plain;.*application/pdf;' "$handler"
  grep -qx "Exec=velmora --$(echo "$service" | tr 'A-Z' 'a-z') %F" "$handler"
done
test -x "$prefix/bin/velmora"
# Pages of scanned PDFs are drawn by a helper the installed app finds from its own folder.
test -x "$prefix/libexec/velmora/velmora-render-page"
# The optional parts, the network, the calendar's files and the window are modules the installed app loads from the library folder of its prefix.
for module in text-recognition mail scanner speech speech-recognition photo-metadata multimedia zip network calendar window; do
  ls "$prefix"/lib*/velmora/velmora-$module.so "$prefix"/lib/*/velmora/velmora-$module.so 2>/dev/null | grep -q .
done
widget="$prefix/share/applications/app.velmora.VelmoraWidget.desktop"
desktop-file-validate "$widget"
grep -qx 'Exec=velmora-widget' "$widget"
test -x "$prefix/bin/velmora-widget"
