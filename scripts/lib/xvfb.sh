# Starting and stopping a headless X server, for scripts that source this file.
#   start_xvfb   starts an Xvfb on a display number it picks itself, exports DISPLAY and sets
#                xvfb_pid; returns non-zero (DISPLAY unchanged) when none could be started.
#   stop_xvfb    stops the Xvfb that start_xvfb started, if any.
# Xvfb writes its display number to fd 3 once it accepts connections; binding the display's
# socket is what claims the number, so servers started at the same moment never share a display.

xvfb_pid=""

start_xvfb() {
  local display_file display_number
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 200); do
    [ -s "$display_file" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  display_number=$(head -n 1 "$display_file")
  rm -f "$display_file"
  if [ -n "$display_number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    export DISPLAY=":$display_number"
    return 0
  fi
  stop_xvfb
  return 1
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
