#!/usr/bin/env bash
# Installs what is needed, builds tavo (and the GPU plugin it loads, nothing else: no test
# program) and runs it with the given arguments, for example:
#   scripts/run-tavo.sh --game_data_root=/path/to/game
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  --target tavo --target vdk_gpu_sdl_renderer
exec "$root/build/src/tavo" "$@"
