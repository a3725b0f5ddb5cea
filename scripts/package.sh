#!/usr/bin/env bash
# Builds the .deb into build-pkg/: a Release build of both programs and the simulator, their
# manual pages, then CPack; then lintian, whose errors fail the script.
# dpkg-shlibdeps (dpkg-dev) names the runtime packages; CPack finds the programs with file;
# help2man makes the manual pages from --help.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --packages-only
scripts/install-packages.sh dpkg-dev file help2man lintian
# Only the installed programs are built; tests and tools stay out of the package's build.
cmake -S . -B build-pkg -DCMAKE_BUILD_TYPE=Release -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-pkg -j"$(nproc)" --target tolv_conf tolv-conf-cli tolv-sim package_files
rm -f build-pkg/*.deb
(cd build-pkg && cpack)
deb=$(ls build-pkg/*.deb)
echo "$deb"
# Errors fail the package; warnings and notes are printed for whoever reads the log.
lintian --fail-on error --display-info "$deb"
echo "lintian: no errors in $deb"
