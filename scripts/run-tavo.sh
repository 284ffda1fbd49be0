#!/usr/bin/env bash
# Installs what is needed, builds tavo (and the GPU plugin it loads, nothing else: no test
# program) and runs it with the given arguments, for example:
#   scripts/run-tavo.sh --game_data_root=/path/to/game
# Without game data: --generated-data=<dir> as the first argument also builds the generator of the
# end-to-end run's data set, writes the console image and the data set into <dir> (a new or empty
# folder, or one an earlier such run wrote) and starts tavo on them with the data set's launch line
# (game_data::kLaunchLine of tests/process/game_data/game_data_layout.h); the other arguments
# follow, e.g.
#   scripts/run-tavo.sh --generated-data=/tmp/tavo-data --gpu_plugin=sdl_renderer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
generated=
case ${1:-} in
  --generated-data=?*)
    generated=$(realpath -m -- "${1#--generated-data=}")
    shift
    ;;
  --generated-data | --generated-data=)
    echo "$0: --generated-data needs a folder: --generated-data=<dir>" >&2
    exit 2
    ;;
esac
# Another folder is left alone: the generator would write its files among the folder's own.
if [ -n "$generated" ] && [ -d "$generated" ] && [ ! -f "$generated/default.xex" ] &&
  [ -n "$(ls -A -- "$generated")" ]; then
  echo "$0: $generated holds other files; name a new or empty folder" >&2
  exit 2
fi
"$root/scripts/install-deps.sh"
targets=(--target tavo --target vdk_gpu_sdl_renderer)
[ -z "$generated" ] || targets+=(--target tavo_make_game_data)
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${targets[@]}"
if [ -z "$generated" ]; then
  exec "$root/build/src/tavo" "$@"
fi
"$root/build/tests/process_host/tavo_make_game_data" "$generated"
exec "$root/build/src/tavo" --game_data_root="$generated" \
  --launch_line="default.xex -level meadow" "$@"
