#!/usr/bin/env bash
# Builds the .deb into build-pkg/: a Release build of both programs and the simulator, then CPack.
# dpkg-shlibdeps (dpkg-dev) names the runtime packages; CPack finds the programs with file.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
scripts/install-packages.sh dpkg-dev file
# Only the installed programs are built; tests and tools stay out of the package's build.
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-pkg -j"$(nproc)" --target tolv_conf tolv-conf-cli tolv-sim
(cd build-pkg && cpack)
ls build-pkg/*.deb
