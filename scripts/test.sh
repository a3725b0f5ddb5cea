#!/usr/bin/env bash
# Set-up, build, then every test, in the Russian locale.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
# In the users' locale: no test may lean on the system's English messages.
LC_ALL= LANGUAGE= LANG=ru_RU.UTF-8 ctest --test-dir build --output-on-failure -j2 --timeout 300
