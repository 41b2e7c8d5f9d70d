# Sourced by windows-deps.sh (and its test): finds the source of Qt Charts for the Windows build.
# qtcharts_source SRC QTVER prints the folder of the source under SRC: one found there, Debian's
# source package (apt-get source), or a clone of tag vQTVER of QTCHARTS_GIT (a path or address of
# a clone of Qt's qtcharts repository). Without any of these it says what to set and fails.
qtcharts_source() {
    local src=$1 qtver=$2 charts repo
    charts=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-charts-*' | head -n 1)
    if [ -z "$charts" ]; then
        (cd "$src" && apt-get source -qq qt6-charts >/dev/null 2>&1) || true
        charts=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-charts-*' | head -n 1)
    fi
    if [ -z "$charts" ]; then
        if [ -z "${QTCHARTS_GIT:-}" ]; then
            echo "windows-deps: no source for qt6-charts: 'apt-get source qt6-charts' found none (is a deb-src" >&2
            echo "windows-deps: line for the archive enabled?). Set QTCHARTS_GIT to the path or address of a" >&2
            echo "windows-deps: clone of Qt's qtcharts repository (it needs the tag v$qtver) and run again." >&2
            return 1
        fi
        repo=$QTCHARTS_GIT
        echo "windows-deps: qt6-charts from $repo at v$qtver" >&2
        if [ -d "$repo" ]; then repo="file://$(cd "$repo" && pwd)"; fi
        git clone -q --depth 1 --branch "v$qtver" "$repo" "$src/qt6-charts-$qtver" >&2 ||
            { echo "windows-deps: cannot clone tag v$qtver of $QTCHARTS_GIT" >&2; return 1; }
        charts="$src/qt6-charts-$qtver"
    fi
    printf '%s\n' "$charts"
}
