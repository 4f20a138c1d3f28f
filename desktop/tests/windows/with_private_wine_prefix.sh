#!/usr/bin/env bash
# Runs a Windows test program under wine64 in a wine prefix of its own (made on first use), for a
# test that changes what every program of its prefix sees (the installed web-view runtime), and
# ends that prefix's wine programs afterwards; the project's own prefix is left alone.
# Usage: with_private_wine_prefix.sh PREFIX PROGRAM.exe [ARGS...]
set -euo pipefail
export QUILLARBY_WINEPREFIX="$1"
shift
scripts="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../scripts" && pwd)"
trap '"$scripts/wine-stop.sh" >&2 || true' EXIT
"$scripts/wine-test-run.sh" "$@"
