#!/usr/bin/env bash
# Runs one Windows program under Wine (the cross-compiling emulator of the Settings app's build):
#   wine-run.sh <program.exe> [arguments...]
# Every run has a time-out, so an unexpected message box or a hung program cannot block a test run
# for ever. The prefix comes from WINEPREFIX (default: build-launcher/wineprefix, made by
# wine-setup.sh); TAVO_WINE_TIMEOUT sets the time-out in seconds (default 120). TAVO_WINE_SESSION
# holds words that change the session of the run:
#   own-display  an X server of its own (a new Xvfb on a free display, stopped afterwards), so
#                window tests running side by side do not share a screen;
#   dpi144       the prefix whose system DPI is 144 (<prefix>-dpi144, made by wine-setup.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build-launcher/wineprefix}
session=" ${TAVO_WINE_SESSION:-} "
[[ "$session" == *" dpi144 "* ]] && export WINEPREFIX=$WINEPREFIX-dpi144
export WINEDEBUG=-all
# Never offer to install Mono or Gecko; prefer the xinput1_4.dll double that wine-setup.sh installs.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;xinput1_4=n,b}
if [ -z "${DISPLAY:-}" ] && [ -f "$WINEPREFIX/.tavo-display" ]; then
  DISPLAY=$(cat "$WINEPREFIX/.tavo-display")
  export DISPLAY
fi
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# shellcheck source=lib/xvfb.sh
. "$(dirname "$0")/lib/xvfb.sh"
if [[ "$session" == *" own-display "* ]]; then
  # An X server of its own, so that window tests running side by side never share a screen.
  start_xvfb || echo "wine-run: no X server of its own could be started" >&2
fi

# The program's output goes through files: Wine's helper processes (a headless console host, for
# one) inherit the program's standard handles and may outlive it, and holding the caller's pipes
# open they would keep CTest waiting after the program has ended.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"; stop_xvfb' EXIT
status=0
timeout --kill-after=10 "${TAVO_WINE_TIMEOUT:-120}" "$wine" "$@" </dev/null >"$out" 2>"$err" ||
  status=$?
cat "$out"
cat "$err" >&2
exit "$status"
