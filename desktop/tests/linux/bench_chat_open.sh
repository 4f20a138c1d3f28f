#!/usr/bin/env bash
# Benchmark: the time from opening a 300-message chat to its last message painted, in the Linux
# program under Xvfb (the main window's chat module, its own sidecar). Prints the first open (read
# from the sidecar) and the median of RUNS opens. Usage: bench_chat_open.sh [RUNS]
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$here/../../.." && pwd)/build/linux"
export QUILLARBY_DESKTOP="${QUILLARBY_DESKTOP:-$build/desktop/quillarby_desktop}"
export QUILLARBY_DESKTOP_PROBE="${QUILLARBY_DESKTOP_PROBE:-$build/desktop/quillarby_desktop_probe}"
export QUILLARBY_ARTIFACTS="${QUILLARBY_ARTIFACTS:-$build/artifacts}"
source "$here/e2e_lib.sh"
e2e_setup

runs="${1:-10}"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || e2e_fail "RUNS must be a positive number"
sed "s/__RUNS__/$runs/" "$here/chat_open_bench_probe.js" >"$E2E_DIR/probe.js"
e2e_start_probe "$E2E_DIR/probe.js"
e2e_wait_for 240 test -f "$E2E_PROBE_RESULT" || e2e_fail "the benchmark probe did not finish"

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, statistics, sys
raw = json.load(open(sys.argv[1]))
seen = json.loads(raw) if isinstance(raw, str) else raw
if "timings" not in seen:
    sys.exit(f"benchmark failed: {seen!r}")
timings = seen["timings"]
print("Linux program: open a 300-message chat, last message painted")
print(f"  first (from the sidecar)   {timings[0]:.1f} ms")
print(f"  median of {len(timings)} runs         {statistics.median(timings):.1f} ms   (max {max(timings):.1f} ms)")
PY
