#!/usr/bin/env bash
# Runs a Windows x64 program under wine64 in the project's private prefix.
# Calls the 64-bit loader directly: Debian's /usr/bin/wine wrapper may pick a 32-bit loader.
# Usage: wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
# shellcheck source=scripts/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
loader="$quillarby_wine_loader"
[[ -x "$loader" ]] || { echo "wine-run: $loader not found (install wine64)" >&2; exit 127; }
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot -i >/dev/null 2>&1 || true
fi
# Keep one wineserver alive across a test suite; starting it per run costs seconds. The suite
# ends it with wine-stop.sh.
"$quillarby_wineserver" -p >/dev/null 2>&1 || true
exec "$loader" "$@"
