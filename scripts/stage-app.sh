#!/usr/bin/env bash
# Prepares the program's folder: the executable, the report templates, help.pdf,
# and a new empty baza.db only when none is there (an existing register is never touched).
set -euo pipefail
build="$1"; app="$2"
mkdir -p "$app"
cp -f "$build/kvarton" "$app/kvarton"
cp -f "$build/help.pdf" "$app/help.pdf"
if compgen -G "templates/*" >/dev/null; then
  cp -f templates/* "$app/"
fi
if [ ! -e "$app/baza.db" ]; then
  "$build/kvarton-newdb" "$app/baza.db"
  echo "Napravljena je nova prazna baza: $app/baza.db"
fi
