# Shared by the end-to-end tests of the Linux desktop program. Each test gets its own X display
# (Xvfb with openbox), its own HOME, XDG folders, runtime folder and QUILLARBY_APP_DIR, so tests
# can run side by side and never meet a running user instance.
#
# Expects: QUILLARBY_DESKTOP (the program), QUILLARBY_DESKTOP_PROBE (the test build with the page
# probe), QUILLARBY_ARTIFACTS (folder for screenshots).
set -euo pipefail

e2e_fail() {
  echo "FAIL: $*" >&2
  [[ -n "${E2E_DIR:-}" && -f "$E2E_DIR/stderr" ]] && { echo "--- program stderr:" >&2; cat "$E2E_DIR/stderr" >&2; }
  exit 1
}

e2e_cleanup() {
  local pid
  for pid in ${E2E_PIDS:-}; do kill "$pid" 2>/dev/null || true; done
  [[ -n "${E2E_WM_PID:-}" ]] && kill "$E2E_WM_PID" 2>/dev/null || true
  [[ -n "${E2E_XVFB_PID:-}" ]] && kill "$E2E_XVFB_PID" 2>/dev/null || true
  # The program's web processes end a moment after it and may still write their caches: retry,
  # and never let the clean-up decide the test's result.
  if [[ -n "${E2E_DIR:-}" ]]; then
    local attempt
    for attempt in 1 2 3 4 5; do
      rm -rf "$E2E_DIR" 2>/dev/null && break
      sleep 1
    done
  fi
  return 0
}

# e2e_setup: private folders and a private display.
e2e_setup() {
  E2E_DIR="$(mktemp -d)"
  mkdir -p "$E2E_DIR/home" "$E2E_DIR/runtime" "$E2E_DIR/app"
  chmod 700 "$E2E_DIR/runtime"
  export HOME="$E2E_DIR/home"
  export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
  export XDG_DATA_HOME="$E2E_DIR/home/data"
  export XDG_CACHE_HOME="$E2E_DIR/home/cache"
  export XDG_CONFIG_HOME="$E2E_DIR/home/config"
  export QUILLARBY_APP_DIR="$E2E_DIR/app"
  E2E_STATE_FILE="$XDG_DATA_HOME/com.quillarby.desktop/main-window-state.json"
  E2E_PIDS=""
  trap e2e_cleanup EXIT
  e2e_start_display
  mkdir -p "$QUILLARBY_ARTIFACTS"
}

# e2e_start_display: a display of this test's own, at a free number in a range that other
# programs do not pick by default; the server's lock file (made atomically) tells whether the
# number was really ours.
e2e_start_display() {
  local attempt number
  for attempt in $(seq 1 30); do
    number=$((200 + RANDOM % 800))
    [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]] && continue
    Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    E2E_XVFB_PID=$!
    if e2e_wait_for 30 e2e_display_started "$number"; then
      export DISPLAY=":$number"
      break
    fi
    kill "$E2E_XVFB_PID" 2>/dev/null || true
    E2E_XVFB_PID=""
  done
  [[ -n "${E2E_XVFB_PID:-}" ]] || e2e_fail "no free X display"
  e2e_wait_for 30 xdpyinfo || e2e_fail "display $DISPLAY not reachable"
  # On a loaded machine the window manager has been seen to give up on a display that had just
  # answered: start it again a few times before calling the display broken.
  for attempt in 1 2 3; do
    openbox >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_WM_PID=$!
    e2e_wait_for 30 e2e_window_manager_running && return 0
    kill "$E2E_WM_PID" 2>/dev/null || true
    sleep 1
  done
  e2e_fail "openbox did not start: $(cat "$E2E_DIR/openbox.log")"
}

# e2e_display_started NUMBER: our server holds the display's lock, or has ended (then fails fast).
e2e_display_started() {
  kill -0 "$E2E_XVFB_PID" 2>/dev/null || return 2
  [[ "$(tr -d '[:space:]' <"/tmp/.X$1-lock" 2>/dev/null)" == "$E2E_XVFB_PID" ]] &&
    DISPLAY=":$1" xdpyinfo >/dev/null 2>&1
}

e2e_window_manager_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# e2e_wait_for SECONDS COMMAND...: polls until the command succeeds.
e2e_wait_for() {
  local limit="$1"; shift
  local waited=0
  until "$@" >/dev/null 2>&1; do
    sleep 0.2
    waited=$((waited + 1))
    ((waited < limit * 5)) || return 1
  done
}

# e2e_start [PROGRAM]: starts the program in the background; sets E2E_PID.
e2e_start() {
  local program="${1:-$QUILLARBY_DESKTOP}"
  (cd "$E2E_DIR" && exec "$program" >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr") &
  E2E_PID=$!
  E2E_PIDS="$E2E_PIDS $E2E_PID"
}

# e2e_start_probe PROBE_JS: starts the test build with the page probe; its result (the JSON text
# of what the probe resolves to) will be in E2E_PROBE_RESULT.
e2e_start_probe() {
  export QUILLARBY_TEST_PAGE_PROBE="$1"
  export QUILLARBY_TEST_PAGE_PROBE_RESULT="$E2E_DIR/probe-result.json"
  E2E_PROBE_RESULT="$QUILLARBY_TEST_PAGE_PROBE_RESULT"
  e2e_start "$QUILLARBY_DESKTOP_PROBE"
}

e2e_page_loaded() {
  [[ "$(cat "$QUILLARBY_APP_DIR/desktop-ui-load.txt" 2>/dev/null)" == "Desktop UI loaded from quillarby://localhost" ]]
}

# e2e_main_window: the X window of the visible main window of E2E_PID (title "Quillarby", the
# size of a main window, not the 288-wide tray menu).
e2e_main_window() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Quillarby$' 2>/dev/null); do
    if [[ "$(e2e_geometry "$window" | cut -d' ' -f3)" -ge 640 ]]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

# e2e_geometry WINDOW: "x y width height" of the window's frame on the screen; fails when the
# window is gone (or was never there).
e2e_geometry() {
  local shell X="" Y="" WIDTH="" HEIGHT="" SCREEN="" WINDOW=""
  shell="$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  eval "$shell"
  [[ -n "$X" && -n "$WIDTH" ]] || return 1
  echo "$X $Y $WIDTH $HEIGHT"
}

# e2e_wait_exit SECONDS: waits for E2E_PID to end; sets E2E_RC.
e2e_wait_exit() {
  local limit="$1" waited=0
  while kill -0 "$E2E_PID" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    ((waited < limit * 5)) || return 1
  done
  E2E_RC=0
  wait "$E2E_PID" || E2E_RC=$?
}

# e2e_close_window WINDOW: asks the window to close the way the user does (the window manager's
# close key, which sends the close request).
e2e_close_window() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}
