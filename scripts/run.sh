#!/usr/bin/env bash
# Builds the desktop program and the stand-in sidecar, makes a small demo library and starts the
# desktop program (which starts the sidecar itself). Needs an X display; without one it starts
# Xvfb with openbox, prints which display, and stops both when the program ends.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup.sh"
(cd web && npm run build)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)"

app_dir="${QUILLARBY_APP_DIR:-$root/build/demo-app}"
demo_library="$app_dir/demo-library"
mkdir -p "$demo_library"
if [[ -z "$(ls -A "$demo_library" 2>/dev/null)" ]]; then
  "$root/build/linux/sidecar/quillarby-demo-audio" "$demo_library"
fi
echo "demo library: $demo_library"
demo_tools="$app_dir/demo-tools"
if [[ ! -f "$demo_tools/manifest.json" ]]; then
  "$root/build/linux/sidecar/quillarby-demo-tools" "$demo_tools"
fi

own_display=""
if [[ -z "${DISPLAY:-}" ]]; then
  # shellcheck source=scripts/display.sh
  source "$root/scripts/display.sh"
  start_test_display
  own_display=1
  # The frameless windows need a window manager to be maximized, minimized and focused: wait
  # until openbox has taken the display, starting it again should it give up (seen on a loaded
  # machine).
  window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  for attempt in 1 2 3; do
    for _ in $(seq 1 100); do
      window_manager_running && break 2
      sleep 0.1
    done
    kill "${QUILLARBY_WM_PID:-}" 2>/dev/null || true
    openbox >/dev/null 2>&1 &
    QUILLARBY_WM_PID=$!
  done
  window_manager_running || echo "warning: no window manager on $DISPLAY" >&2
  echo "no DISPLAY was set: running on Xvfb $DISPLAY with openbox"
fi

export QUILLARBY_APP_DIR="$app_dir"
# The stand-in sidecar indexes these folders, one sound database each.
export QUILLARBY_SOUND_LIBRARY_DIRS="$demo_library"
# The tools module installs from this local package catalogue.
export QUILLARBY_TOOLS_CATALOG_DIR="$demo_tools"
program="$root/build/linux/desktop/quillarby_desktop"
if [[ -z "$own_display" ]]; then
  exec "$program" "$@"
fi
# The display and window manager started here end with the program (display.sh's exit trap).
status=0
"$program" "$@" || status=$?
exit "$status"
