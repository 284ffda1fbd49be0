#!/usr/bin/env bash
# Runs a command with a headless X server: with-xvfb.sh <command...>. When DISPLAY is already set
# the command runs on that display; otherwise an Xvfb is started on a free display number and
# stopped after the command.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

display=""
for n in $(seq 90 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
[ -n "$display" ] || { echo "with-xvfb: no free display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.05
done
export DISPLAY=$display
status=0
"$@" || status=$?
exit "$status"
