#!/usr/bin/env bash
# Runs a GoogleTest program under wine64 (scripts/wine-run.sh) for CTest and prints its output.
# The output goes through a file: wine's helper processes, kept alive across the suite, inherit
# the program's standard output, so a pipe would stay open after the program has ended.
# Usage: wine_gtest.sh WINE_RUN PROGRAM.exe [ARGS...]
set -uo pipefail
wine_run="$1"
shift
log="$(mktemp "${PWD}/wine_gtest.XXXXXX")"
trap 'rm -f "$log"' EXIT
"$wine_run" "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
exit "$status"
