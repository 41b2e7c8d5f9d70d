#!/usr/bin/env bash
# The installer under Wine, as a firm's IT and a bookkeeper meet it:
#   scripts/windows-installer-test.sh <the program's folder> <version>
# In a fresh Wine prefix: a silent install into the default folder (%LOCALAPPDATA%\Programs\KVARTON),
# the program started from its shortcut's target and closed (caption, start-up backup,
# Opcije.ini); a register with cheques and an adapted template; a silent install of a newer build
# over it (the cheques, Opcije.ini and backups\ stay, the template is kept beside the new one);
# a silent uninstall that leaves the data; a silent install into a folder named with Serbian
# letters, and an uninstall with "Obriši i bazu podataka" that removes the data too.
# NO_PROGRAM=1 skips starting the program (for a folder without a real kvarton.exe).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd)
version="$2"
newer="${version%.*}.$(( ${version##*.} + 1 ))"
work=$(mktemp -d)
say() { printf 'installer: %s\n' "$*"; }
fail() { say "FAILED: $*"; exit 1; }

# A prefix of its own, and a home of its own: Wine puts the desktop in the home folder.
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
unset QT_QPA_PLATFORM
mkdir -p "$HOME"
cleanup() { wineserver -k 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

"$top/scripts/windows-installer.sh" "$stage" "$version" "$work/setup-old.exe"
"$top/scripts/windows-installer.sh" "$stage" "$newer" "$work/setup-new.exe"
wineboot -i >/dev/null 2>&1 || true
wineserver -w

user=$(wine cmd /c echo %USERNAME% 2>/dev/null | tr -d '\r')
local="$WINEPREFIX/drive_c/users/$user/AppData/Local"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KVARTON'
run() { wine "$@" >/dev/null 2>&1 || true; wineserver -w; }
# A value of the entry in the list of programs, read from an export (the console would turn
# letters beyond ASCII into others).
regValue() {
    rm -f "$WINEPREFIX/drive_c/kljuc.reg"
    wine reg export "$key" 'C:\kljuc.reg' >/dev/null 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/kljuc.reg" | tr -d '\r' |
        sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" | sed 's/\\\\/\\/g'
}
cheques() { sqlite3 "$1/baza.db" 'select count(*) from cekovi'; }

# 1. A silent install into the default folder.
run "$work/setup-old.exe" /S
app="$local/Programs/KVARTON"
[ -x "$app/kvarton.exe" ] || [ -f "$app/kvarton.exe" ] || fail "kvarton.exe is not in $app"
[ -f "$app/baza.db" ] || fail "no register was installed"
[ -f "$app/uninstall.exe" ] || fail "no uninstaller"
lnk=$(find "$WINEPREFIX/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs" -name 'KVARTON.lnk')
[ -n "$lnk" ] || fail "no entry in the Start menu"
[ -f "$HOME/KVARTON.lnk" ] || [ -f "$WINEPREFIX/drive_c/users/$user/Desktop/KVARTON.lnk" ] || fail "no shortcut on the desktop"
[ "$(regValue DisplayVersion)" = "$version" ] || fail "the list of programs shows version '$(regValue DisplayVersion)'"
[ "$(regValue Publisher)" = "Brelix" ] || fail "no publisher in the list of programs"
say "installed $version into $(regValue InstallLocation)"

# 2. The program from the shortcut's target: started, shown, closed.
if [ "${NO_PROGRAM:-0}" != 1 ]; then
    # The shortcut's target: the full path the .lnk holds (in UTF-16, beside a relative one).
    target=$(strings -el "$lnk" | grep -io '[a-z]:\\.*kvarton\.exe$' | head -n 1) || true
    [ -n "$target" ] || fail "the shortcut names no kvarton.exe by its full path"
    say "the shortcut starts $target"
    SMOKE_APP="$app" SMOKE_COMMAND="$target" "$top/scripts/windows-smoke.sh"
fi

# 3. A register with cheques, the person's settings, and a template the firm adapted.
sqlite3 "$app/baza.db" "insert into cekovi (iznos, ser_br) values (1500, 'A1'), (2500.5, 'A2'), (99, 'A3')"
[ -f "$app/Opcije.ini" ] || printf '[Opcije]\nproba=1\n' >"$app/Opcije.ini"
mkdir -p "$app/backups" && [ -n "$(ls "$app/backups")" ] || echo x >"$app/backups/baza-20260101-000000.db"
template=$(cd "$stage" && ls ./*.html | head -n 1 | sed 's|^\./||')
echo '<!-- prilagođeno -->' >>"$app/$template"
before=$(cheques "$app")
settings=$(md5sum <"$app/Opcije.ini")
backups=$(ls "$app/backups")

# 4. A newer build over it.
run "$work/setup-new.exe" /S
[ "$(cheques "$app")" = "$before" ] || fail "the upgrade changed the register ($before cheques before, $(cheques "$app") after)"
[ "$(md5sum <"$app/Opcije.ini")" = "$settings" ] || fail "the upgrade changed Opcije.ini"
[ "$(ls "$app/backups")" = "$backups" ] || fail "the upgrade changed backups\\"
cmp -s "$stage/$template" "$app/$template" || fail "the upgrade did not install the new $template"
kept=$(ls "$app/$template".sacuvan-* 2>/dev/null | head -n 1)
[ -n "$kept" ] && grep -q prilagođeno "$kept" || fail "the adapted $template was not kept beside the new one"
[ "$(regValue DisplayVersion)" = "$newer" ] || fail "the list of programs shows version '$(regValue DisplayVersion)' after the upgrade"
say "upgraded to $newer: $before cheques, Opcije.ini, backups\\ and the adapted template kept"

# 5. A silent uninstall keeps the data.
run "$app/uninstall.exe" /S
[ ! -e "$app/kvarton.exe" ] || fail "the uninstall left kvarton.exe"
[ ! -e "$app/$template" ] || fail "the uninstall left $template"
[ -f "$app/baza.db" ] && [ "$(cheques "$app")" = "$before" ] || fail "the uninstall did not keep baza.db"
[ -f "$app/Opcije.ini" ] && [ -n "$(ls "$app/backups")" ] || fail "the uninstall did not keep Opcije.ini and backups\\"
[ ! -e "$lnk" ] || fail "the uninstall left the Start menu entry"
[ -z "$(regValue DisplayName)" ] || fail "the uninstall left the entry in the list of programs"
say "uninstalled; baza.db, Opcije.ini and backups\\ kept"

# 6. Into a folder named with Serbian letters, then an uninstall with "Obriši i bazu podataka".
folder='C:\users\'"$user"'\AppData\Local\Programs\Čekovi firme\KVARTON'
# (/D= takes the rest of the command line as it stands, blanks and all, without quotes.)
cp "$work/setup-new.exe" "$WINEPREFIX/drive_c/setup-new.exe"
run cmd /c "C:\setup-new.exe /S /D=$folder"
serbian="$local/Programs/Čekovi firme/KVARTON"
[ -f "$serbian/kvarton.exe" ] && [ -f "$serbian/baza.db" ] || fail "nothing was installed into $folder"
[ "$(regValue InstallLocation)" = "$folder" ] || fail "the list of programs names '$(regValue InstallLocation)'"
if [ "${NO_PROGRAM:-0}" != 1 ]; then
    SMOKE_APP="$serbian" SMOKE_COMMAND="$folder\\kvarton.exe" "$top/scripts/windows-smoke.sh"
fi
run "$serbian/uninstall.exe" /S /OBRISIBAZU
[ ! -e "$serbian" ] || fail "the uninstall with the register left $(ls -A "$serbian" | tr '\n' ' ')"
say "installed into $folder and uninstalled with the register; the installer passed"
