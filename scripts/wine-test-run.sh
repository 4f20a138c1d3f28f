#!/usr/bin/env bash
# Runs a Windows test program under wine64 (wine-run.sh) for CTest, with its output passed
# through a file: the helper processes that wine starts for a program with windows (the desktop
# process, device services) outlive it and would hold a pipe to CTest open until they end.
# Usage: wine-test-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
log="$(mktemp "${TMPDIR:-/tmp}/quillarby-wine-test.XXXXXX")"
trap 'rm -f "$log"' EXIT
rc=0
"$(dirname "${BASH_SOURCE[0]}")/wine-run.sh" "$@" >"$log" 2>&1 </dev/null || rc=$?
cat "$log"
exit "$rc"
