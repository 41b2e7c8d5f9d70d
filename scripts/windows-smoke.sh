#!/usr/bin/env bash
# Smoke run of the Windows zip under Wine in Xvfb: unpacked into a folder whose name has
# Serbian letters, kvarton.exe must show its main window with the caption, make the start-up
# backup in backups\, close on Alt+F4 and leave Opcije.ini behind.
# With SMOKE_APP (an installed folder) and SMOKE_COMMAND (what to start, a Windows path such as a
# shortcut's target), it runs that instead, in the caller's WINEPREFIX.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${SMOKE_APP:-}" ]; then
    app="$SMOKE_APP"
    command="$SMOKE_COMMAND"
else
    zip=$(ls -t "$top"/build/windows/KVARTON-*-windows-x64.zip | head -n 1)
    dest="$work/Čekovi firme"
    mkdir -p "$dest"
    unzip -q "$zip" -d "$dest"
    app="$dest/KVARTON"
    command=kvarton.exe
fi
say() { printf 'smoke: %s\n' "$*"; }
fail() { say "$*"; exit 1; }

export WINEPREFIX=${WINEPREFIX:-$top/build/windows/wineprefix-smoke}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
unset QT_QPA_PLATFORM
[ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1 || true; wineserver -w || true; }

display=:97
Xvfb $display -screen 0 1366x900x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1
(cd "$app" && wine "$command" >/dev/null 2>&1) &
prog=$!

window=
for _ in $(seq 1 60); do
    window=$(xdotool search --name '^KVARTON - v\.' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 1
done
[ -n "$window" ] || fail "the main window did not appear within 60 s"
caption=$(xdotool getwindowname "$window")
say "main window: $caption"
[[ $caption =~ ^KVARTON\ -\ v\.[0-9.]+\ \ \[.+\ \|\ 64-bit\]$ ]] || fail "unexpected caption"
ls "$app"/backups/baza-*.db >/dev/null 2>&1 || fail "no start-up backup in backups\\"
say "start-up backup: $(cd "$app/backups" && ls baza-*.db)"
if [ -n "${SMOKE_SHOT:-}" ]; then
    sleep 2
    import -display $display -window root "$SMOKE_SHOT"
fi

xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+F4
for _ in $(seq 1 30); do
    kill -0 $prog 2>/dev/null || break
    sleep 1
done
kill -0 $prog 2>/dev/null && fail "the program did not end within 30 s of Alt+F4"
[ -s "$app/Opcije.ini" ] || fail "Opcije.ini was not written"
say "Opcije.ini written; smoke run passed"
