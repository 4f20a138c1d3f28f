#!/usr/bin/env bash
# Ends the wine server of the project's private prefix with every wine program in that prefix
# (the services wine starts itself included), waits until they are gone, and fails if any is
# still running then. Touches no other prefix. Does nothing when no server runs.
set -euo pipefail
# shellcheck source=scripts/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
server="$quillarby_wineserver"
[[ -x "$server" && -d "$WINEPREFIX" ]] || exit 0
"$server" -k >/dev/null 2>&1 || true
"$server" -w >/dev/null 2>&1 || true
for _ in $(seq 1 50); do
  [[ -z "$(quillarby_wine_processes)" ]] && exit 0
  sleep 0.1
done
echo "wine-stop: still running in $WINEPREFIX:" >&2
for pid in $(quillarby_wine_processes); do
  echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
done
exit 1
