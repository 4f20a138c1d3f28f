# shellcheck shell=bash
# Sourced by the test and run scripts: gives the session an X display with a window manager.
# Uses the caller's DISPLAY when one is set and reachable; otherwise starts Xvfb and openbox.
quillarby_scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
start_test_display() {
  if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 130); do
    [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] || break
  done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  QUILLARBY_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  QUILLARBY_WM_PID=$!
  trap stop_test_display EXIT
}

stop_test_display() {
  # Wine programs of the project's prefix go with the display they drew on.
  "$quillarby_scripts/wine-stop.sh" || true
  [[ -n "${QUILLARBY_WM_PID:-}" ]] && kill "$QUILLARBY_WM_PID" 2>/dev/null || true
  [[ -n "${QUILLARBY_XVFB_PID:-}" ]] && kill "$QUILLARBY_XVFB_PID" 2>/dev/null || true
}
