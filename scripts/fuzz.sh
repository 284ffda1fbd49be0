#!/usr/bin/env bash
# Builds the libFuzzer program of every fuzz target (tests/fuzz) and runs each for the given number
# of seconds from its seed corpus, each on one core, FUZZ_RUN_JOBS of them side by side; then prints
# a table of each run's inputs (in all and a second), its coverage (libFuzzer's edges and features)
# and its findings (the inputs libFuzzer saved: crash-, timeout-, oom-). Not part of the test
# command.
#   scripts/fuzz.sh <seconds> [target...]      (targets: the names in tests/fuzz/CMakeLists.txt)
# FUZZ_BUILD names the build folder (default build-fuzz; clang 16, TAVO_FUZZ and the sanitizers),
# FUZZ_JOBS the build's parallel jobs (default 4), FUZZ_RUN_JOBS the runs made at once (default 1).
# Each run's log, grown corpus and findings are kept in <build>/fuzz-runs/<target>/ until the next
# run of that target.
# A target walks the whole heap only now and then (tests/fuzz/fuzz_heap_checks.h), so the input a
# failed walk stops at need not be the one that did the damage: such a run is made again with the
# same seed from the same corpus and a walk after every input (TAVO_FUZZ_WALK_EVERY_INPUT=1), and
# the input that run stops at is the finding named (its artifacts in findings/walk/).
# Exits non-zero when a run found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh <seconds> [target...]}
shift
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-4}
run_jobs=${FUZZ_RUN_JOBS:-1}

"$root/scripts/install-deps.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVO_FUZZ=ON -DTAVO_SANITIZE=ON -DTAVO_BUILD_BENCH=OFF >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$build" -t targets all |
    sed -n 's/^fuzz_\([a-z0-9_]*\): phony$/\1/p' | grep -v '^replay_' | sort)
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no libFuzzer programs (is -fsanitize=fuzzer there?)" >&2; exit 1; }
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"

# The last value of `key` (a "key: value" field of libFuzzer's status lines or a stat:: line).
field() { grep -oE "(^| )$1: *[0-9]+" "$2" | tail -n 1 | grep -oE '[0-9]+$' || true; }

# One target's run, its log and findings in <build>/fuzz-runs/<target>/, and the row of the table
# in its file row.
fuzz_one() {
  local target=$1 run=$build/fuzz-runs/$1
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/findings"
  echo "fuzz: $target for ${seconds}s"
  # No per-input leak check: the checking heap's quarantine keeps host records from one input to
  # the next, which would make libFuzzer scan the whole process for leaks after most inputs (25
  # times the time of a run); the targets check that every guest block is freed.
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -detect_leaks=0 \
    -print_final_stats=1 \
    -artifact_prefix="$run/findings/" "$run/corpus" "$root/tests/fuzz/corpus/$target" \
    >"$run/log" 2>&1 || true
  local first
  first=$(find "$run/findings" -maxdepth 1 -type f | head -n 1)
  if grep -q 'fuzz invariant broken: heap walk: ' "$run/log"; then
    # The periodic walk reported: the same inputs again, the walk after each.
    local seed
    seed=$(grep -oE 'Seed: [0-9]+' "$run/log" | head -n 1 | grep -oE '[0-9]+$' || true)
    local units
    units=$(field 'stat::number_of_executed_units' "$run/log")
    mkdir -p "$run/walk-corpus" "$run/findings/walk"
    echo "fuzz: $target: the heap walk reported; again with a walk after every input"
    TAVO_FUZZ_WALK_EVERY_INPUT=1 "$build/tests/fuzz/fuzz_$target" -seed="${seed:-1}" \
      -runs=$(( ${units:-0} + 1 )) -timeout=30 -detect_leaks=0 \
      -artifact_prefix="$run/findings/walk/" "$run/walk-corpus" \
      "$root/tests/fuzz/corpus/$target" >"$run/walk-log" 2>&1 || true
    local named
    named=$(find "$run/findings/walk" -type f | head -n 1)
    [ -z "$named" ] || first=$named
  fi
  local findings
  findings=$(find "$run/findings" -maxdepth 1 -type f | wc -l)
  printf '%-26s %10s %8s %7s %8s %8s  %s\n' "$target" \
    "$(field 'stat::number_of_executed_units' "$run/log" | grep . || echo -)" \
    "$(field 'stat::average_exec_per_sec' "$run/log" | grep . || echo -)" \
    "$(field 'cov' "$run/log")" "$(field 'ft' "$run/log")" "$findings" "${first#"$build/"}" \
    >"$run/row"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$run_jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

found=0
echo
printf '%-26s %10s %8s %7s %8s %8s  %s\n' target runs runs/s cov ft findings first
for target in "${targets[@]}"; do
  row=$build/fuzz-runs/$target/row
  if [ ! -f "$row" ]; then
    printf '%-26s  (no run)\n' "$target"
    found=1
    continue
  fi
  cat "$row"
  [ "$(awk '{print $6}' "$row")" = 0 ] || found=1
done
exit "$found"
