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
# Root is needed only to install packages and to add the source entries: a developer's normal
# user runs this, and sudo asks where it must.
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
# shellcheck source=qtcharts-source.sh
. "$top/scripts/qtcharts-source.sh"

# The cross compiler and the tools to fetch and build sources.
need=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev
      ninja-build cmake tcl git zip unzip wine wine64 xvfb xdotool imagemagick fonts-liberation nsis sqlite3)
missing=()
for p in "${need[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    $SUDO apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Source packages come from the machine's own Debian sources: each "deb" entry once more as
# "deb-src" (no host is named here).
# The files are readable by everyone (0644), as apt expects of its sources.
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
        list=$(mktemp)
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$list" || true
        $SUDO install -m 0644 "$list" /etc/apt/sources.list.d/kvarton-deb-src.list
        rm -f "$list"
    fi
    $SUDO install -m 0644 "$tmp" "$srclist"
    rm -f "$tmp"
    $SUDO apt-get update -qq
fi
# An earlier run wrote them 0600, which makes every apt command of a normal user warn.
for f in "$srclist" /etc/apt/sources.list.d/kvarton-deb-src.list; do
    if [ -f "$f" ] && [ "$(stat -c %a "$f")" != 644 ]; then $SUDO chmod 0644 "$f"; fi
done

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

# Every source is fetched before the first long build, so that a missing one is found in
# seconds and not after qtbase's hour.
qtver=$(dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+~-].*//')
[ -f "$prefix/qt/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] || source_of qt6-base qt6-base- >/dev/null
if [ ! -f "$prefix/qt/lib/cmake/Qt6Charts/Qt6ChartsConfig.cmake" ]; then
    qtcharts_source "$src" "$qtver" >/dev/null || exit 1
fi
[ -f "$prefix/lib/libsqlite3.dll.a" ] || source_of sqlite3 sqlite3- >/dev/null
[ -f "$prefix/lib/libSQLiteCpp.a" ] || source_of sqlitecpp sqlitecpp- >/dev/null
[ -f "$prefix/lib/libzip.dll.a" ] || source_of libzip libzip- >/dev/null
source_of libxlsxwriter libxlsxwriter- >/dev/null
[ -f "$prefix/lib/libgtest.a" ] || source_of googletest googletest- >/dev/null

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

# A CMake project from its source folder into the prefix: configure, build, install.
cmake_project() {
    local name=$1 dir=$2
    shift 2
    say "building $name"
    cmake -S "$dir" -B "$cache/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" \
        >"$cache/$name-configure.log" 2>&1 || { say "$name configure failed: $cache/$name-configure.log"; exit 1; }
    cmake --build "$cache/build-$name" -j "$jobs" >"$cache/$name-build.log" 2>&1 ||
        { say "$name build failed: $cache/$name-build.log"; exit 1; }
    cmake --install "$cache/build-$name" >"$cache/$name-install.log" 2>&1
}

# Qt Charts, for the overview's chart. Debian's source package when the archive has it; some
# mirrors lack it, and then the same release from a git clone of Qt's qtcharts repository
# (QTCHARTS_GIT, a path or address of such a clone), at the tag of the installed Qt.
if [ ! -f "$prefix/qt/lib/cmake/Qt6Charts/Qt6ChartsConfig.cmake" ]; then
    charts=$(qtcharts_source "$src" "$qtver") || exit 1
    say "building qtcharts from $charts (about 10 minutes)"
    "$prefix/qt/bin/qt-cmake" -S "$charts" -B "$cache/build-qtcharts" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        >"$cache/qtcharts-configure.log" 2>&1 || { say "qtcharts configure failed: $cache/qtcharts-configure.log"; exit 1; }
    cmake --build "$cache/build-qtcharts" -j "$jobs" >"$cache/qtcharts-build.log" 2>&1 ||
        { say "qtcharts build failed: $cache/qtcharts-build.log"; exit 1; }
    cmake --install "$cache/build-qtcharts" >"$cache/qtcharts-install.log" 2>&1
fi

# SQLite: Debian's source holds the whole tree; its amalgamation is made with the host's tools
# and compiled as a DLL with the options of Debian's own build.
if [ ! -f "$prefix/lib/libsqlite3.dll.a" ]; then
    sqlite=$(source_of sqlite3 sqlite3-)
    say "building sqlite3 from $sqlite"
    mkdir -p "$cache/build-sqlite3" "$prefix/bin" "$prefix/lib" "$prefix/include"
    (cd "$cache/build-sqlite3" && "$sqlite/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) ||
        { say "sqlite3 amalgamation failed: $cache/build-sqlite3"; exit 1; }
    x86_64-w64-mingw32-gcc-posix -O2 -shared -o "$prefix/bin/libsqlite3-0.dll" "$cache/build-sqlite3/sqlite3.c" \
        -DSQLITE_API='__declspec(dllexport)' -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA \
        -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS3_PARENTHESIS \
        -DSQLITE_ENABLE_JSON1 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY \
        -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_MAX_SCHEMA_RETRY=25 \
        -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_SECURE_DELETE -DSQLITE_SOUNDEX=1 -DSQLITE_USE_URI=1 \
        -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a"
    cp "$cache/build-sqlite3/sqlite3.h" "$cache/build-sqlite3/sqlite3ext.h" "$prefix/include/"
fi

[ -f "$prefix/lib/libSQLiteCpp.a" ] || cmake_project sqlitecpp "$(source_of sqlitecpp sqlitecpp-)" \
    -DSQLITECPP_INTERNAL_SQLITE=OFF -DSQLITECPP_RUN_CPPLINT=OFF -DSQLITECPP_RUN_CPPCHECK=OFF \
    -DSQLITECPP_BUILD_EXAMPLES=OFF -DSQLITECPP_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=OFF \
    -DSQLite3_INCLUDE_DIR="$prefix/include" -DSQLite3_LIBRARY="$prefix/lib/libsqlite3.dll.a"

[ -f "$prefix/lib/libzip.dll.a" ] || cmake_project libzip "$(source_of libzip libzip-)" \
    -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# libxlsxwriter takes file names in UTF-8 and opens them with the wide Windows calls, except
# under MinGW, where it falls back to the ANSI fopen and a folder such as "Čekovi" fails. The
# two guards that do so are taken out, and MinGW compiles minizip's Win32 file layer too.
xlsxwriter=$(source_of libxlsxwriter libxlsxwriter-)
if ! grep -q 'kvarton: wide file names' "$xlsxwriter/CMakeLists.txt"; then
    for f in src/packager.c src/utility.c; do
        perl -0pi -e 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//g' "$xlsxwriter/$f"
    done
    perl -0pi -e 's/    if\(MSVC\)\n        list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32.c\)/    if(MSVC OR MINGW) # kvarton: wide file names\n        list(APPEND LXW_SOURCES third_party\/minizip\/iowin32.c)/' \
        "$xlsxwriter/CMakeLists.txt"
    grep -q 'kvarton: wide file names' "$xlsxwriter/CMakeLists.txt" || { say "libxlsxwriter: patch did not apply"; exit 1; }
fi
[ -f "$prefix/lib/libxlsxwriter.dll.a" ] || cmake_project libxlsxwriter "$xlsxwriter" \
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF

[ -f "$prefix/lib/libgtest.a" ] || cmake_project googletest "$(source_of googletest googletest-)" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# kainjow's mustache is one header: the Linux build's own copy (Debian's package).
if [ ! -f "$prefix/include/kainjow/mustache.hpp" ]; then
    mkdir -p "$prefix/include"
    cp -r /usr/include/kainjow "$prefix/include/"
fi

say "all libraries ready in $prefix"
