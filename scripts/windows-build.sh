#!/usr/bin/env bash
# make windows: cross-builds the program for 64-bit Windows with MinGW-w64 against the libraries
# of scripts/windows-deps.sh, and packs the folder a firm unpacks and runs:
#   build/windows/KVARTON-<version>-windows-x64.zip
# and the installer of the same folder:
#   build/windows/KVARTON-<version>-setup.exe
# The guide, the translation and the empty register are made by the Linux build's own tools.
# With TESTS=ON it also builds the test programs (for make test-windows).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
deps="$top/build/windows-deps"
prefix="$deps/prefix"
out="$top/build/windows"
jobs=${JOBS:-$(nproc)}
tests=${TESTS:-OFF}
say() { printf 'windows: %s\n' "$*"; }

scripts/windows-deps.sh

# The host's tools: help.pdf, kvarton_sr.qm and a new empty baza.db.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARTON_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" --target kvarton-newdb help_pdf translations >/dev/null

say "building kvarton.exe"
cmake -S . -B "$out/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$deps/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$prefix/qt;$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$top/scripts/wine-run.sh" \
    -DKVARTON_TESTS="$tests" >"$out-configure.log" 2>&1 || { say "configure failed: $out-configure.log"; exit 1; }
cmake --build "$out/build" -j "$jobs"

version=$(sed -n 's/^project(kvarton VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="KVARTON-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/KVARTON"
app="$stage/KVARTON"

cp "$out/build/kvarton.exe" "$app/"
x86_64-w64-mingw32-strip "$app/kvarton.exe"
cp templates/*.html "$app/"
cp build/release/help.pdf build/release/kvarton_sr.qm "$app/"
build/release/kvarton-newdb "$app/baza.db" >/dev/null

# The libraries, by an explicit list: Qt's modules and plugins, the C++ runtime, our libraries.
gccdir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
dlls=(
    "$prefix/qt/bin/Qt6Core.dll" "$prefix/qt/bin/Qt6Gui.dll" "$prefix/qt/bin/Qt6Widgets.dll"
    "$prefix/qt/bin/Qt6PrintSupport.dll" "$prefix/qt/bin/Qt6Charts.dll" "$prefix/qt/bin/Qt6OpenGL.dll"
    "$prefix/qt/bin/Qt6OpenGLWidgets.dll"
    "$prefix/bin/libsqlite3-0.dll" "$prefix/bin/libzip.dll" "$prefix/bin/libxlsxwriter.dll"
    /usr/x86_64-w64-mingw32/lib/zlib1.dll
    "$gccdir/libstdc++-6.dll" "$gccdir/libgcc_s_seh-1.dll"
    /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
)
for d in "${dlls[@]}"; do
    [ -f "$d" ] || { say "missing library $d"; exit 1; }
    cp "$d" "$app/"
done
# Qt's Windows platform and style plugins (Windows printing is part of Qt6PrintSupport itself).
mkdir -p "$app/platforms" "$app/styles"
cp "$prefix/qt/plugins/platforms/qwindows.dll" "$app/platforms/"
cp "$prefix/qt/plugins/styles/qwindowsvistastyle.dll" "$app/styles/"
# The windows' font where the system has neither Tahoma nor Arial, and the reports' face (DejaVu
# Sans, regular and bold), which Windows does not have and the program registers at start.
mkdir -p "$app/fonts"
cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf \
   /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf \
   /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf "$app/fonts/"

# Without their debugging symbols (libstdc++ alone carries 20 MB of them).
find "$app" -iname '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Every library the program and its plugins import is in the folder or is part of Windows.
"$top/scripts/windows-dll-check.sh" "$app"

(cd "$stage" && zip -qr -X "../$name.zip" KVARTON)
say "$out/$name.zip ($(du -h "$out/$name.zip" | cut -f1))"

# The installer of the same folder, for the user who runs it (see windows-installer.nsi).
setup="$out/KVARTON-$version-setup.exe"
"$top/scripts/windows-installer.sh" "$app" "$version" "$setup"
say "$setup ($(du -h "$setup" | cut -f1))"
