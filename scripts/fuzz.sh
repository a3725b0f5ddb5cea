#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given time.
#   scripts/fuzz.sh [seconds per target] [target ...]      (FUZZ_FORK=0: stop at the first finding)
# Seeds come from fuzz/corpus/<target>/ and what the run finds grows in build-fuzz/corpus/<target>/,
# so the tree stays clean; crashes land in build-fuzz/crashes/<target>/; a summary line per
# target goes to build-fuzz/fuzz-summary.txt. BUILD_DIR names a build already configured with
# -DTOLV_FUZZ=ON (as .ci/run's): the targets are built in it and used from there.
# Fails when a target fails or leaves a new finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_config_file fuzz_rdfile_hex fuzz_command_chunks fuzz_received_lines)

scripts/setup.sh --packages-only
# clang's libFuzzer and sanitizer runtimes are only recommended by clang, so named here.
scripts/install-packages.sh clang ninja-build libclang-rt-14-dev

build=${BUILD_DIR:-build-fuzz}
if [ -z "${BUILD_DIR:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DTOLV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$build" --target "${targets[@]}" -j"${JOBS:-2}"

# Qt's own leaks at exit are no finding of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  crashes=$build/crashes/$target
  mkdir -p "$corpus" "$crashes"
  # Findings of earlier runs stay in the folder; only those of this run fail it.
  touch "$build/$target.started"
  started=$(date +%s)
  set +e
  # One child at a time that is restarted after a crash, so one finding does not end the run;
  # FUZZ_FORK=0 stops at the first finding instead, with its stack trace in the log.
  fork=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  [ "${FUZZ_FORK:-1}" = 0 ] && fork=()
  "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" "${fork[@]}" \
      -max_total_time="$seconds" -max_len=4096 -timeout=20 \
      -artifact_prefix="$crashes/" >"$build/$target.log" 2>&1
  rc=$?
  set -e
  ended=$(date +%s)
  # Fork mode keeps no stack trace; one plain run per finding writes it beside the input.
  for input in "$crashes"/crash-* "$crashes"/timeout-* "$crashes"/oom-*; do
    [ -f "$input" ] && [ ! -f "$input.log" ] && { "$build/fuzz/$target" "$input" >"$input.log" 2>&1 || true; }
  done
  found=$(find "$crashes" -type f ! -name '*.log' | wc -l)
  new=$(find "$crashes" -type f ! -name '*.log' -newer "$build/$target.started")
  for input in $new; do
    echo "$target found $input:" >&2
    head -40 "$input.log" >&2
  done
  runs=$(grep -o '^#[0-9]*' "$build/$target.log" | tail -1 | tr -d '#' || true)
  line="$(date -u +%FT%TZ) $target: $((ended - started)) s, ${runs:-0} runs, exit $rc, $found artifact(s) in $crashes"
  echo "$line" | tee -a "$build/fuzz-summary.txt"
  [ "$rc" -ne 0 ] || [ -n "$new" ] && status=1
done
exit $status
