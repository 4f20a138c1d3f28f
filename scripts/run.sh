#!/usr/bin/env bash
# Builds the desktop program and the stand-in sidecar, makes a small demo library and starts the
# desktop program (which starts the sidecar itself). Needs an X display; without one it starts
# Xvfb with openbox, prints which display, and stops both when the program ends.
# QUILLARBY_SOUND_LIBRARY_DIRS and QUILLARBY_PROJECT_LIBRARY_DIRS, when set, are the sound and
# project folders it starts with (instead of the demo library); QUILLARBY_APP_DIR is where
# everything the program keeps lives (default build/demo-app).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup.sh"
(cd web && npm run build)
cmake --preset linux >/dev/null
# Only the programs this command runs (the tests are scripts/test.sh's).
cmake --build --preset linux -j "$(nproc)" --target quillarby_desktop quillarby-sidecar \
  quillarby-demo-audio quillarby-demo-tools

app_dir="${QUILLARBY_APP_DIR:-$root/build/demo-app}"
# The sound library folders the stand-in sidecar indexes at start, one sound database each: the
# user's own when set, else the demo library. Folders imported in the program and project folders
# set in its preferences are kept in the app directory whatever these say.
if [[ -z "${QUILLARBY_SOUND_LIBRARY_DIRS:-}" ]]; then
  demo_library="$app_dir/demo-library"
  mkdir -p "$demo_library"
  if [[ -z "$(ls -A "$demo_library" 2>/dev/null)" ]]; then
    "$root/build/linux/sidecar/quillarby-demo-audio" "$demo_library"
  fi
  QUILLARBY_SOUND_LIBRARY_DIRS="$demo_library"
fi
echo "sound library folders: $QUILLARBY_SOUND_LIBRARY_DIRS"
echo "project library folders: ${QUILLARBY_PROJECT_LIBRARY_DIRS:-none (add them in Preferences)}"
demo_tools="$app_dir/demo-tools"
if [[ ! -f "$demo_tools/manifest.json" ]]; then
  "$root/build/linux/sidecar/quillarby-demo-tools" "$demo_tools"
fi

# The plug-in browser's demo: the test plug-ins of the Windows build in a plug-in folder, listed
# and captured by the plug-in host under wine. Without the win64 build or wine the stand-in's
# scan lists nothing and says why.
plugin_build="$root/build/win64/plugin_host"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && [[ -x /usr/lib/wine/wine64 ]]; then
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$(nproc)" --target quillarby_plugin_host capture_launcher \
    clap_fixture vst2_fixture vst3_fixture
fi
plugin_host="$plugin_build/src/windows/Quillarby Plugin Host.exe"
demo_plugins="$app_dir/demo-plugins"
if [[ -f "$plugin_host" && -x /usr/lib/wine/wine64 ]]; then
  mkdir -p "$demo_plugins/VST2"
  cp "$plugin_build/testplugins/clap_fixture.clap" "$demo_plugins/"
  cp -rT "$plugin_build/testplugins/Fixture.vst3" "$demo_plugins/Fixture.vst3"
  # The VST2 test plug-in behaves as its file name says: "Still" paints the fixed picture.
  cp "$plugin_build/testplugins/vst2_fixture.dll" "$demo_plugins/VST2/Still.dll"
  export QUILLARBY_PLUGIN_DIRS="$demo_plugins"
  export QUILLARBY_PLUGIN_HOST="$plugin_host"
  # shellcheck source=scripts/wine-prefix.sh
  source "$root/scripts/wine-prefix.sh"
  quillarby_prepare_wine_prefix
  echo "demo plug-ins: $demo_plugins (scan them in the plug-in browser)"
else
  echo "no demo plug-ins: build the win64 preset and install wine64 for them" \
    "(cmake --preset win64 && cmake --build --preset win64)"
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
export QUILLARBY_SOUND_LIBRARY_DIRS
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
