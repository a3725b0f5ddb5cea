#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then builds into build/.
#   scripts/setup.sh [--packages-only]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake g++ make pkg-config qt6-base-dev qt6-serialport-dev qt6-svg-dev \
  libqt6svg6 libpugixml-dev libgit2-dev zlib1g-dev libgl-dev xvfb xauth fonts-dejavu-core twm qt6-translations-l10n locales \
  ser2net ninja-build python3
# The tests run in the users' own locale.
if ! locale -a | grep -qix 'ru_RU.utf-\?8'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
[ "${1:-}" = --packages-only ] && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
