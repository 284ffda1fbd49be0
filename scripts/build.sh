#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: build.sh <build-dir> [--target <target>]... [-j<jobs> | -j <jobs>] [cmake options...]
#   build.sh build --target game_motion_tests -j4   # one test program, four jobs
#   build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo # everything, one job per core
# Targets and the job count go to the build step; every other argument configures the tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ]; then
  echo "usage: $0 <build-dir> [--target <target>]... [-j<jobs>] [cmake options...]" >&2
  exit 2
fi
dir=$1
shift
jobs=$(nproc)
targets=()
options=()
while [ $# -gt 0 ]; do
  case $1 in
    --target | -t)
      [ $# -ge 2 ] || { echo "$0: $1 needs a target" >&2; exit 2; }
      targets+=(--target "$2")
      shift 2
      ;;
    --target=*)
      targets+=(--target "${1#--target=}")
      shift
      ;;
    -j | --parallel)
      [ $# -ge 2 ] || { echo "$0: $1 needs a job count" >&2; exit 2; }
      jobs=$2
      shift 2
      ;;
    -j*)
      jobs=${1#-j}
      shift
      ;;
    *)
      options+=("$1")
      shift
      ;;
  esac
done
case $jobs in
  '' | *[!0-9]* | 0) echo "$0: the job count must be a positive number, not '$jobs'" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja ${options[@]+"${options[@]}"} >/dev/null
cmake --build "$dir" --parallel "$jobs" ${targets[@]+"${targets[@]}"}
