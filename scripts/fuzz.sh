#!/usr/bin/env bash
# Builds the libFuzzer program of every fuzz target (tests/fuzz) and runs each for the given number
# of seconds from its seed corpus, one after the other, each on one core; then prints a table of
# each run's inputs (in all and a second), its coverage (libFuzzer's edges and features) and its
# findings (the inputs libFuzzer saved: crash-, timeout-, oom-). Not part of the test command.
#   scripts/fuzz.sh <seconds> [target...]      (targets: the names in tests/fuzz/CMakeLists.txt)
# FUZZ_BUILD names the build folder (default build-fuzz; clang 16, TAVO_FUZZ and the sanitizers),
# FUZZ_JOBS the build's parallel jobs (default 4). Each run's log, grown corpus and findings are
# kept in <build>/fuzz-runs/<target>/ until the next run of that target.
# Exits non-zero when a run found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh <seconds> [target...]}
shift
build=${FUZZ_BUILD:-$root/build-fuzz}
jobs=${FUZZ_JOBS:-4}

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

rows=()
found=0
for target in "${targets[@]}"; do
  run=$build/fuzz-runs/$target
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
  runs=$(field 'stat::number_of_executed_units' "$run/log")
  rate=$(field 'stat::average_exec_per_sec' "$run/log")
  findings=$(find "$run/findings" -type f | wc -l)
  first=$(find "$run/findings" -type f | head -n 1)
  [ "$findings" -eq 0 ] || found=1
  rows+=("$(printf '%-26s %10s %8s %7s %8s %8s  %s' "$target" "${runs:--}" "${rate:--}" \
    "$(field 'cov' "$run/log")" "$(field 'ft' "$run/log")" "$findings" "${first#"$build/"}")")
done

echo
printf '%-26s %10s %8s %7s %8s %8s  %s\n' target runs runs/s cov ft findings first
printf '%s\n' "${rows[@]}"
exit "$found"
