#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test: the normal build, the tests of
# every layer but the game's again under AddressSanitizer and UndefinedBehaviorSanitizer, one short
# benchmark pass that checks the benchmarks still run, and the Settings app's MinGW-w64 build with
# its tests under Wine.
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

# Both native builds treat a warning as an error (a new warning fails the run); the sanitizer build
# needs the same flags to take the game's objects from the compiler cache.
echo "== build (RelWithDebInfo)"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_WARNINGS_AS_ERRORS=ON
# In every test stage a test that fails is run once more, and fails the run only when it fails
# again (a child program started under the shared X server can miss its display on a loaded
# machine); the tests that passed only on their second try are listed, with what their failed try
# printed, so that a retry that hides an intermittent fault is seen.
run_stage() {
  local build=$1
  shift
  local status=0
  "$@" --repeat until-pass:2 || status=$?
  "$root/scripts/retried-tests.sh" "$build"
  return "$status"
}

echo "== tests"
run_stage "$root/build" "$root/scripts/with-xvfb.sh" \
  ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 120

# Every benchmark once, briefly, in one process; the results and the log stay in files under the
# build folder. A benchmark that reports an error (its sides disagree, its set-up failed) fails
# the stage by name, as does a run that does not end normally.
echo "== benchmarks (smoke run)"
bench_results="$root/build/bench/smoke-results.txt"
bench_log="$root/build/bench/smoke-log.txt"
bench_status=0
"$root/build/bench/tavo_bench" --benchmark_min_time=0.01 --benchmark_format=console \
  --benchmark_color=false >"$bench_results" 2>"$bench_log" || bench_status=$?
bench_errors=$(sed -n "s/^\([^ ]*\) .*ERROR OCCURRED: \(.*\)$/  \1: \2/p" "$bench_results")
if [ -n "$bench_errors" ]; then
  echo "benchmarks that reported an error (results in $bench_results, log in $bench_log):"
  echo "$bench_errors"
  exit 1
fi
if [ "$bench_status" -ne 0 ]; then
  echo "the benchmark run ended with status $bench_status (results in $bench_results, log in $bench_log); its last lines:"
  tail -n 5 "$bench_results" "$bench_log"
  exit 1
fi

# A finished stage's test programs are removed (they are relinked from their objects on the next
# run): the two native trees' programs, a few hundred of 50 to 130 MB each, would otherwise need
# some 35 GB at once and have filled a CI machine's disk. TAVO_KEEP_TEST_PROGRAMS=1 keeps them.
# Shared objects stay: the plugin copies beside the test programs are made only when a plugin is
# linked, so a removed copy would be missing on the next run.
remove_test_programs() {
  local tree=$1
  [ "${TAVO_KEEP_TEST_PROGRAMS:-0}" = 1 ] && return 0
  local freed=0 file
  while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
      freed=$((freed + $(stat -c %s "$file")))
      rm -f "$file"
    fi
  done < <(find "$tree/tests" -type f -perm -u+x ! -name '*.so' -print0)
  echo "removed the test programs of $tree ($((freed / 1000000)) MB)"
}

remove_test_programs "$root/build"

# The runtime, the platform layer, the SDK, the shell (with every parser of outside data) and the
# programs' start-up under the sanitizers; the game's files come unchanged from the build above
# through the compiler cache, and the game's own test programs ran there (docs/building-fast.md).
echo "== build (sanitizers)"
"$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_SANITIZE=ON \
  -DTAVO_WARNINGS_AS_ERRORS=ON \
  -DTAVO_SANITIZE_GAME=OFF -DTAVO_BUILD_GAME_TESTS=OFF -DTAVO_BUILD_BENCH=OFF
echo "== tests (sanitizers)"
run_stage "$root/build-sanitize" "$root/scripts/with-xvfb.sh" \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs" --timeout 300
remove_test_programs "$root/build-sanitize"

echo "== launcher (MinGW-w64 build, tests under Wine)"
cmake -S "$root/launcher" -B "$root/build-launcher" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$root/build-launcher" --parallel "$jobs"
run_stage "$root/build-launcher" "$root/scripts/wine-setup.sh" "$root/build-launcher" \
  ctest --test-dir "$root/build-launcher" --output-on-failure --parallel "$jobs" --timeout 180

echo "all tests passed"
