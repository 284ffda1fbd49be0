#!/usr/bin/env bash
# Prepares Wine for the Settings app's tests and runs a command inside that session:
#   wine-setup.sh <launcher build dir> [command...]
# - creates the prefix once (WINEPREFIX, default <build dir>/wineprefix) without Mono and Gecko;
# - installs the test doubles of the build (bin/doubles): the powershell.exe double replaces Wine's
#   stub at system32\WindowsPowerShell\v1.0\powershell.exe, where the launcher runs it from, and
#   the xinput1_4.dll double replaces Wine's in system32 (the DLL override below makes Wine load
#   it), so tests can simulate Xbox-compatible controllers;
# - keeps a second prefix, <prefix>-dpi144, whose system DPI is 144 (a copy of the first, its files
#   hard-linked, its registry copied), for the window tests at that DPI;
# - tells Wine in both prefixes that no window manager runs (windows are not managed);
# - starts an Xvfb when there is no DISPLAY and, in each prefix, one persistent wineserver and one
#   program that holds Wine's desktop for the whole run (see below);
# - runs the command (when given) and then stops the wineserver and the Xvfb it started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: wine-setup.sh <launcher build dir> [command...]}" && pwd)
shift

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;xinput1_4=n,b"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# shellcheck source=lib/xvfb.sh
. "$root/scripts/lib/xvfb.sh"
server_started=0
teardown() {
  if [ "$server_started" -eq 1 ]; then
    "$wineserver" -k 2>/dev/null || true
    timeout 30 "$wineserver" -w 2>/dev/null || true
    WINEPREFIX=$WINEPREFIX-dpi144 "$wineserver" -k 2>/dev/null || true
    WINEPREFIX=$WINEPREFIX-dpi144 timeout 30 "$wineserver" -w 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    stop_xvfb
    rm -f "$WINEPREFIX/.tavo-display" "$WINEPREFIX-dpi144/.tavo-display"
  fi
}
trap teardown EXIT

# A headless X server when none is given; message boxes of a non-headless run then have somewhere
# to go instead of failing.
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb || { echo "wine-setup: no X server could be started" >&2; exit 1; }
fi

# The prefix, created once; an interrupted creation is started over.
if [ ! -f "$WINEPREFIX/.tavo-ready" ]; then
  echo "wine-setup: creating the Wine prefix $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout --kill-after=10 300 "$wine" wineboot -i >/dev/null 2>&1
  timeout 60 "$wineserver" -w
  touch "$WINEPREFIX/.tavo-ready"
fi

# The 144-DPI prefix, made once from the first one.
dpi_prefix=$WINEPREFIX-dpi144
if [ ! -f "$dpi_prefix/.tavo-ready" ]; then
  echo "wine-setup: creating the 144-DPI Wine prefix $dpi_prefix"
  rm -rf "$dpi_prefix"
  cp -al "$WINEPREFIX" "$dpi_prefix"
  rm -f "$dpi_prefix"/.tavo-display
  for reg in "$dpi_prefix"/*.reg; do
    rm -f "$reg"
    cp "$WINEPREFIX/$(basename "$reg")" "$reg"
  done
  for key in 'HKCU\Control Panel\Desktop' \
    'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    WINEPREFIX=$dpi_prefix timeout --kill-after=10 120 "$wine" reg add "$key" /v LogPixels \
      /t REG_DWORD /d 144 /f >/dev/null 2>&1
  done
  WINEPREFIX=$dpi_prefix timeout 60 "$wineserver" -w
  touch "$dpi_prefix/.tavo-ready"
fi
# No window manager runs on the test displays, so Wine must not hand windows to one: it would wait
# 2 s for the manager each time a shown window is hidden or destroyed.
for prefix in "$WINEPREFIX" "$dpi_prefix"; do
  if [ ! -f "$prefix/.tavo-unmanaged" ]; then
    WINEPREFIX=$prefix timeout --kill-after=10 120 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' \
      /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    WINEPREFIX=$prefix timeout 60 "$wineserver" -w
    touch "$prefix/.tavo-unmanaged"
  fi
done
if [ -n "$xvfb_pid" ]; then
  echo "$DISPLAY" >"$WINEPREFIX/.tavo-display"
  echo "$DISPLAY" >"$dpi_prefix/.tavo-display"
fi

# The doubles of this build, in both prefixes.
doubles=$build/bin/doubles
if [ -f "$doubles/powershell.exe" ]; then
  for prefix in "$WINEPREFIX" "$dpi_prefix"; do
    target=$prefix/drive_c/windows/system32/WindowsPowerShell/v1.0
    mkdir -p "$target"
    rm -f "$target/powershell.exe"
    cp "$doubles/powershell.exe" "$target/powershell.exe"
  done
fi
if [ -f "$doubles/xinput1_4.dll" ]; then
  for prefix in "$WINEPREFIX" "$dpi_prefix"; do
    rm -f "$prefix/drive_c/windows/system32/xinput1_4.dll"
    cp "$doubles/xinput1_4.dll" "$prefix/drive_c/windows/system32/xinput1_4.dll"
  done
fi

# Each prefix gets, before any test starts, one persistent wineserver and one Wine program that
# stays for the whole run (the linger.exe double, sleeping). Wine's desktop process (explorer.exe)
# is started by the first program that needs the desktop, on that program's DISPLAY, and ends a
# second after the last program leaves; left to the tests, it would start on the X server of
# whichever test came first (an own-display test stops its server when it ends, under every other
# program on the desktop) and would end and start again between tests, just as the next one
# starts. A server started on demand by the first of several tests has the same kind of race.
keeper=$doubles/linger.exe
for prefix in "$WINEPREFIX" "$dpi_prefix"; do
  WINEPREFIX=$prefix "$wineserver" -p
  server_started=1
  # Wine's own background processes, detached from the caller's output: started later by a test,
  # they would inherit that test's pipes and keep them open after the test ends.
  WINEPREFIX=$prefix timeout --kill-after=10 120 "$wine" cmd.exe /c exit </dev/null >/dev/null \
    2>&1 || true
  if [ -f "$keeper" ]; then
    ready=$(mktemp)
    env -u TAVO_DOUBLE_LOG WINEPREFIX="$prefix" "$wine" "$keeper" print ready sleep 0 </dev/null \
      >"$ready" 2>/dev/null &
    for _ in $(seq 1 600); do
      grep -q ready "$ready" && break
      sleep 0.1
    done
    grep -q ready "$ready" || echo "wine-setup: the desktop keeper did not start in $prefix" >&2
    rm -f "$ready"
  fi
done

status=0
[ $# -eq 0 ] || "$@" || status=$?
exit "$status"
