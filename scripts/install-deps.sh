#!/usr/bin/env bash
# Installs every Debian package the build, the program, the tests and the
# benchmarks need. Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build make pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-charts-dev libqt6opengl6-dev qt6-l10n-tools
  libsqlite3-dev libsqlitecpp-dev sqlite3
  libxlsxwriter-dev libzip-dev libkainjow-mustache-dev libcups2-dev cups-daemon cups-client
  libgtest-dev libgmock-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth imagemagick poppler-utils qpdf python3-openpyxl python3-xlsxwriter
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Instaliram pakete: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
