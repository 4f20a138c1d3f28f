#!/usr/bin/env bash
# Prints the capture run's wall time against its floor (plug-in load plus one frame grab) for
# the still test plug-in at the shortest settle time, under wine, and against that floor plus the
# least settle the stable-frame rule forces on a still editor (the first grab after the shortest
# settle time that completes the run of agreeing grabs; taken from the capture code's constants).
# Usage: plugin_host/bench/capture_floor.sh [RUNS]   (after building the win64 preset)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/win64"
# shellcheck source=scripts/display.sh
source "$root/scripts/display.sh"
start_test_display
work="$build/plugin_host/bench_work"
mkdir -p "$work"
win() { printf 'Z:%s' "${1//\//\\}"; }
# Warm the wine prefix and server first so the figures measure the host, not wine's start-up.
"$root/scripts/wine-run.sh" "$build/plugin_host/src/windows/Quillarby Plugin Host.exe" >/dev/null 2>&1 || true
"$root/scripts/wine-run.sh" "$build/plugin_host/bench/capture_floor_bench.exe" \
  "$(win "$build/plugin_host/src/windows/Quillarby Plugin Host.exe")" \
  "$(win "$build/plugin_host/testplugins/clap_fixture.clap")" \
  "$(win "$work")" "${1:-5}" </dev/null >"$work/figures.txt" 2>&1 || { cat "$work/figures.txt"; exit 1; }
cat "$work/figures.txt"
