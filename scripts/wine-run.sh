#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, with the folders of its libraries on Wine's
# path, in a Wine prefix of the build's own (made on first use).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix="$top/build/windows-deps/prefix"
export WINEPREFIX=${WINEPREFIX:-$top/build/windows/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
gccdir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr '/' '\\')"; }
export WINEPATH="$(winpath "$prefix/qt/bin");$(winpath "$prefix/bin");$(winpath /usr/x86_64-w64-mingw32/lib);$(winpath "$gccdir")"
export QT_PLUGIN_PATH=${QT_PLUGIN_PATH:-$(winpath "$prefix/qt/plugins")}
if [ ! -d "$WINEPREFIX" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
fi
exec wine "$@"
