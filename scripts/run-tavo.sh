#!/usr/bin/env bash
# Installs what is needed, builds tavo and runs it with the given arguments, for example:
#   scripts/run-tavo.sh --game_data_root=/path/to/game
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/src/tavo" "$@"
