#!/usr/bin/env bash
# Builds the desktop program and the stand-in sidecar, makes a small demo library and starts the
# desktop program (which starts the sidecar itself). Needs an X display; without one it starts
# Xvfb and prints how to look at it.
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

if [[ -z "${DISPLAY:-}" ]]; then
  # shellcheck source=scripts/display.sh
  source "$root/scripts/display.sh"
  start_test_display
  echo "no DISPLAY was set: running on Xvfb $DISPLAY"
fi

export QUILLARBY_APP_DIR="$app_dir"
# The stand-in sidecar indexes these folders, one sound database each.
export QUILLARBY_SOUND_LIBRARY_DIRS="$demo_library"
exec "$root/build/linux/desktop/quillarby_desktop" "$@"
