#!/usr/bin/env bash
# Set-up and build, then the program. Its settings file is build/ui/tolv_conf.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/ui/tolv_conf "$@"
