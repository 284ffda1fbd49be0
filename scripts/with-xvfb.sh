#!/usr/bin/env bash
# Runs a command with a headless X server: with-xvfb.sh <command...>. When DISPLAY is already set
# the command runs on that display; otherwise an Xvfb is started for it and stopped afterwards.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"
start_xvfb || { echo "with-xvfb: no X server could be started" >&2; exit 1; }
trap stop_xvfb EXIT
status=0
"$@" || status=$?
exit "$status"
