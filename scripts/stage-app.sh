#!/usr/bin/env bash
# Prepares the program's folder: the executable, the report templates, help.pdf,
# and a new empty baza.db only when none is there (an existing register is never touched).
set -euo pipefail
build="$1"; app="$2"
mkdir -p "$app"
cp -f "$build/kvarton" "$app/kvarton"
cp -f "$build/help.pdf" "$app/help.pdf"
cp -f "$build/kvarton_sr.qm" "$app/kvarton_sr.qm"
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
