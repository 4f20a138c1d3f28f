#!/usr/bin/env bash
# The display helper's clean-up ends the wine programs of the project's prefix: a wine run leaves
# the server and wine's own services running, and stop_test_display must leave none of them.
# Usage: wine_cleanup_test.sh WINDOWS_PROGRAM   (run alone: it ends the prefix's wine server)
set -uo pipefail
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$1"
# shellcheck source=scripts/wine-prefix.sh
source "$scripts/wine-prefix.sh"

"$scripts/wine-run.sh" "$program" >/dev/null 2>&1
running="$(quillarby_wine_processes | wc -l)"
echo "wine processes after a run: $running"
if ((running == 0)); then
  echo "FAIL: a wine run left no process to clean up; the check below would prove nothing" >&2
  exit 1
fi

# As the test and run scripts call it: with no WINEPREFIX of their own.
env -u WINEPREFIX bash -c "source '$scripts/display.sh'; stop_test_display"
left="$(quillarby_wine_processes)"
if [[ -n "$left" ]]; then
  echo "FAIL: still running after stop_test_display:" >&2
  for pid in $left; do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)" >&2
  done
  exit 1
fi
echo "nothing left running in $WINEPREFIX"
