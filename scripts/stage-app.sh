#!/usr/bin/env bash
# Prepares the program's folder: the executable, the report templates, help.pdf,
# and a new empty baza.db only when none is there (an existing register is never touched).
set -euo pipefail
build="$1"; app="$2"
mkdir -p "$app"
cp -f "$build/kvarton" "$app/kvarton"
cp -f "$build/help.pdf" "$app/help.pdf"
cp -f "$build/kvarton_sr.qm" "$app/kvarton_sr.qm"
# The reports' face (DejaVu Sans, regular and bold), registered by the program at start.
mkdir -p "$app/fonts"
cp -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$app/fonts/"
# The icon and a desktop entry, in the folder and in the user's menu of programs.
cp -f assets/kvarton.png "$app/kvarton.png"
appdir=$(cd "$app" && pwd)
cat >"$app/kvarton.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=KVARTON
Comment=Evidencija čekova građana
Exec="$appdir/kvarton"
Path=$appdir
Icon=$appdir/kvarton.png
Terminal=false
Categories=Office;Finance;
DESKTOP
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps" && cp -f "$app/kvarton.desktop" "$apps/kvarton.desktop"
# A template the firm has adapted is kept beside the new one as <name>.sacuvan-<date>.
stamp="$(date +%Y%m%d-%H%M%S)"
for t in templates/*.html; do
  [ -e "$t" ] || continue
  target="$app/$(basename "$t")"
  if [ -e "$target" ] && ! cmp -s "$t" "$target"; then
    cp -p "$target" "$target.sacuvan-$stamp"
    echo "Izmenjeni šablon je sačuvan kao $target.sacuvan-$stamp"
  fi
  cp -f "$t" "$target"
done
if [ ! -e "$app/baza.db" ]; then
  "$build/kvarton-newdb" "$app/baza.db"
  echo "Napravljena je nova prazna baza: $app/baza.db"
fi
