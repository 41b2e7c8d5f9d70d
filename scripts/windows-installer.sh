#!/usr/bin/env bash
# Makes the Windows installer from the program's folder as the zip has it:
#   scripts/windows-installer.sh <folder> <version> <setup.exe>
# Every file of the folder is installed (the templates through the installer's check for a
# template the firm adapted, baza.db only where there is none) and removed again by the
# uninstaller, by name: the uninstaller never removes anything it did not install.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd)
version="$2"
out="$3"
command -v makensis >/dev/null || { echo "windows-installer: makensis is not installed (nsis)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files="$work/files.nsh"
unfiles="$work/unfiles.nsh"
: >"$files"
: >"$unfiles"
win() { printf '%s' "$1" | sed 's|/|\\|g'; }
# The program's files, folder by folder (not the register, not the templates).
(cd "$stage" && find . -type f ! -name baza.db ! -name '*.html' | sed 's|^\./||' | LC_ALL=C sort) >"$work/list"
current=
while IFS= read -r f; do
    dir=$(dirname "$f")
    if [ "$dir" != "$current" ]; then
        if [ "$dir" = . ]; then
            printf 'SetOutPath "$INSTDIR"\n' >>"$files"
        else
            printf 'SetOutPath "$INSTDIR\\%s"\n' "$(win "$dir")" >>"$files"
        fi
        current=$dir
    fi
    printf 'File "%s/%s"\n' "$stage" "$f" >>"$files"
    printf 'Delete "$INSTDIR\\%s"\n' "$(win "$f")" >>"$unfiles"
done <"$work/list"
# Their folders, deepest first, each removed only when empty.
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while IFS= read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "$(win "$d")" >>"$unfiles"
done
# The templates: unpacked aside, then each put in place by InstallTemplate.
printf 'SetOutPath "$PLUGINSDIR\\sabloni"\n' >>"$files"
for t in "$stage"/*.html; do
    [ -e "$t" ] || continue
    name=$(basename "$t")
    printf 'File "%s"\nPush "%s"\nCall InstallTemplate\n' "$t" "$name" >>"$files"
    printf 'Delete "$INSTDIR\\%s"\n' "$name" >>"$unfiles"
done
printf 'SetOutPath "$INSTDIR"\n' >>"$files"

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$files" -DUNFILES="$unfiles" \
    -DOUTFILE="$(realpath -m "$out")" -DICON="$top/assets/kvarton.ico" "$top/scripts/windows-installer.nsi"
