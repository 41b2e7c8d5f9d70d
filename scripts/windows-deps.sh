#!/usr/bin/env bash
# Builds what the Windows build of the program needs, once, into build/windows-deps: the
# MinGW-w64 cross compiler from Debian's packages, and the libraries from Debian's own source
# packages (the versions the Linux build uses), compiled for 64-bit Windows. A second run finds
# what is built and does nothing; the first takes an hour or more on two cores.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache="$top/build/windows-deps"
src="$cache/src"
prefix="$cache/prefix"
jobs=${JOBS:-$(nproc)}
mkdir -p "$src" "$prefix"

say() { printf 'windows-deps: %s\n' "$*"; }

# The cross compiler and the tools to fetch and build sources.
need=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 dpkg-dev ninja-build cmake)
missing=()
for p in "${need[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Source packages come from the machine's own Debian sources: each "deb" entry once more as
# "deb-src" (no host is named here).
srclist=/etc/apt/sources.list.d/kvarton-deb-src.sources
if [ ! -f "$srclist" ]; then
    say "adding deb-src entries made from the machine's apt sources"
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        sed -e 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$f" >>"$tmp"
        printf '\n' >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/kvarton-deb-src.list || true
    fi
    mv "$tmp" "$srclist"
    apt-get update -qq
fi

toolchain="$cache/mingw-w64.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# The unpacked source of a Debian source package, fetched once.
source_of() {
    local pkg=$1 dir
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${2}*" | head -n 1)
    if [ -z "$dir" ]; then
        (cd "$src" && apt-get source -qq "$pkg" >/dev/null)
        dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${2}*" | head -n 1)
    fi
    [ -n "$dir" ] || { say "no source for $pkg"; exit 1; }
    printf '%s\n' "$dir"
}

# Qt's base: Core, Gui, Widgets, PrintSupport and the Windows platform plugin. The host tools
# (moc, rcc, uic) are those of the installed Debian Qt of the same version.
if [ ! -f "$prefix/qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]; then
    qtbase=$(source_of qt6-base qt6-base-)
    say "building qtbase from $qtbase (about 35 minutes of two cores)"
    cmake -S "$qtbase" -B "$cache/build-qtbase" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix/qt" -DBUILD_SHARED_LIBS=ON \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DFEATURE_opengl_dynamic=ON \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        >"$cache/qtbase-configure.log" 2>&1 || { say "qtbase configure failed: $cache/qtbase-configure.log"; exit 1; }
    cmake --build "$cache/build-qtbase" -j "$jobs" >"$cache/qtbase-build.log" 2>&1 ||
        { say "qtbase build failed: $cache/qtbase-build.log"; exit 1; }
    cmake --install "$cache/build-qtbase" >"$cache/qtbase-install.log" 2>&1
fi
say "qtbase ready in $prefix/qt"
