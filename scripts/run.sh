#!/usr/bin/env bash
# Set-up and build, then the program. Its settings file is build/ui/tolv_conf.ini when that
# exists, else ~/.config/tolv-conf/tolv_conf.ini; while neither exists (a fresh machine) the
# program starts on its built-in demo controller.
set -euo pipefail
cd "$(dirname "$0")/.."

beside=build/ui/tolv_conf.ini
user="${XDG_CONFIG_HOME:-$HOME/.config}/tolv-conf/tolv_conf.ini"
demo=()
if [ ! -e "$beside" ] && [ ! -e "$user" ]; then
  echo "No settings file yet ($user): starting on the built-in demo controller (--demo)." \
    "Choose a real port in \"Связь\" and press OK to keep it."
  demo=(--demo)
fi
scripts/setup.sh
exec build/ui/tolv_conf "${demo[@]}" "$@"
