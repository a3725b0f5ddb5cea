#!/usr/bin/env bash
# Builds, starts the simulator on a pty, and takes pictures under Xvfb into docs/screenshots/:
# the main window's two pages, the terminal log's menu, the connection dialog with its port
# list, the window on the demo controller, every page of the configuration editor, the
# calibration table dialog, the window with unsaved edits and the question before a write.
# BUILD_DIR names a build that is already made: only the picture programs are built in it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
if [ -n "${BUILD_DIR:-}" ]; then scripts/setup.sh --packages-only; else scripts/setup.sh; fi
# The picture programs are tools, left out of the product's build unless asked for.
cmake -S . -B "$build" -DTOLV_SCREENSHOTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tolv-sim tolv_conf_screenshots editor_screenshots \
  calibration_screenshots write_screenshots
out=docs/screenshots
mkdir -p "$out"

work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/sim/tolv-sim" --state "$work/state" --link "$work/com7" >"$work/sim.out" &
sim_pid=$!
for _ in $(seq 50); do
  [ -e "$work/com7" ] && break
  sleep 0.1
done
[ -e "$work/com7" ] || { echo "the simulator did not start" >&2; cat "$work/sim.out" >&2; exit 1; }

printf '[conn]\nport=7\n\n[ports]\nCOM7=%s\n' "$work/com7" >"$work/tolv_conf.ini"
# The demo controller's pictures start from the seeded station, never from the user's own.
mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$build/tools/tolv_conf_screenshots" "$work/tolv_conf.ini" "$out"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$build/tools/editor_screenshots" "$out"
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$build/tools/calibration_screenshots" "$out"
# These two are taken from the screen with a window manager, so that the title bar shows.
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh -c "twm >/dev/null 2>&1 & sleep 1; '$build/tools/write_screenshots' '$out'"
