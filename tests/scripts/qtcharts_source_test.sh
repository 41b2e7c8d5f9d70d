#!/usr/bin/env bash
# Where the Windows build finds Qt Charts' source: without Debian's source package and without
# QTCHARTS_GIT it says what to set (and assumes no clone of any machine); with QTCHARTS_GIT it
# clones the tag of the installed Qt.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/scripts/qtcharts-source.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# apt-get finds no source.
mkdir -p "$work/bin" "$work/src"
printf '#!/bin/sh\nexit 100\n' > "$work/bin/apt-get"
chmod +x "$work/bin/apt-get"
export PATH="$work/bin:$PATH"

unset QTCHARTS_GIT
if out=$(qtcharts_source "$work/src" 6.4.2 2>"$work/err"); then fail "succeeded without a source: $out"; fi
grep -q "Set QTCHARTS_GIT" "$work/err" || fail "does not say to set QTCHARTS_GIT: $(cat "$work/err")"
grep -q "v6.4.2" "$work/err" || fail "does not name the tag: $(cat "$work/err")"

# A clone named by QTCHARTS_GIT, with the tag.
git init -q "$work/qtcharts" && (cd "$work/qtcharts" && git -c user.name=t -c user.email=t@t commit -q --allow-empty -m r &&
    git tag v6.4.2) || fail "cannot make a test repository"
export QTCHARTS_GIT="$work/qtcharts"
out=$(qtcharts_source "$work/src" 6.4.2 2>"$work/err") || fail "no clone: $(cat "$work/err")"
[ "$out" = "$work/src/qt6-charts-6.4.2" ] && [ -d "$out/.git" ] || fail "cloned to '$out'"
# A second run finds it without cloning again.
out2=$(QTCHARTS_GIT=/nonexistent qtcharts_source "$work/src" 6.4.2 2>/dev/null) || fail "not found again"
[ "$out2" = "$out" ] || fail "found '$out2'"
# A wrong address is an error, not a build from nothing.
rm -rf "$work/src/qt6-charts-6.4.2"
if QTCHARTS_GIT=/nonexistent qtcharts_source "$work/src" 6.4.2 2>/dev/null; then fail "cloned from nowhere"; fi
echo "ok"
