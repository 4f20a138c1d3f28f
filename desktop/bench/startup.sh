#!/usr/bin/env bash
# Start-up figures of the Linux desktop program against a bare WebKitGTK window loading the same
# index.html from the same table, on a private Xvfb display with openbox:
#  - time from process start to the main page's first contentful paint, for quillarby_desktop (its
#    test build, which only adds the probe that reads the paint time) and for the bare window;
#  - each one's resident memory 1 s after that paint (alone, and with its child processes: the
#    web-view processes, and for quillarby_desktop the sidecar);
#  - the 1-minute load average at each of those moments, since the machine is shared.
# The two programs take turns going first (desktop first in odd rounds, bare window first in even
# ones), so neither always meets a colder or warmer cache. Rounds go on until the ratio of the
# medians settles: at least MIN_ROUNDS, then until the ratio, recomputed after each of the last
# STARTUP_WINDOW rounds, moves by less than STARTUP_TOLERANCE of itself, or MAX_ROUNDS are done.
# The summary prints the ratio of medians, the spread of the per-round ratios with a 95 % interval
# of their median, and whether that interval lies under the goal ratio STARTUP_GOAL (1.15: at most
# 15 % slower than the bare window), over it, or across it.
# Builds the web UI and the Linux preset first.
# Usage: desktop/bench/startup.sh [MIN_ROUNDS [MAX_ROUNDS]]   (defaults 10 and 40)
#   environment: STARTUP_WINDOW (5), STARTUP_TOLERANCE (0.02), STARTUP_GOAL (1.15)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
min_rounds="${1:-10}"
max_rounds="${2:-40}"
window="${STARTUP_WINDOW:-5}"
tolerance="${STARTUP_TOLERANCE:-0.02}"
goal="${STARTUP_GOAL:-1.15}"
((max_rounds >= min_rounds)) || { echo "MAX_ROUNDS must be at least MIN_ROUNDS" >&2; exit 64; }
(cd "$root/web" && npm run build >/dev/null)
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" -j 3 --target quillarby_desktop_probe quillarby_bare_webkit_window >/dev/null

export QUILLARBY_DESKTOP="$root/build/linux/desktop/quillarby_desktop"
export QUILLARBY_DESKTOP_PROBE="$root/build/linux/desktop/quillarby_desktop_probe"
export QUILLARBY_ARTIFACTS="$root/build/linux/artifacts"
bare="$root/build/linux/desktop/quillarby_bare_webkit_window"
probe="$root/desktop/bench/first_paint_probe.js"
stats="$root/desktop/bench/startup_stats.py"
# shellcheck source=../tests/linux/e2e_lib.sh
source "$root/desktop/tests/linux/e2e_lib.sh"
e2e_setup
rounds_file="$E2E_DIR/rounds.tsv"
: >"$rounds_file"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
paint_of() { python3 -c 'import json,sys; v=json.load(open(sys.argv[1])); v=json.loads(v) if isinstance(v,str) else v; print(int(v["firstPaint"]))' "$1"; }
load_now() { cut -d' ' -f1 /proc/loadavg; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
tree_rss_kib() { # the process, its children and grandchildren
  local total=0 pid
  for pid in $1 $(pgrep -P "$1") $(for c in $(pgrep -P "$1"); do pgrep -P "$c"; done); do
    total=$((total + $(rss_kib "$pid" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
mib() { echo $(($1 / 1024)); }

# Each run sets its program's figures: <prefix>_ms, _rss, _tree (KiB) and _load.
run_desktop() {
  rm -rf "$XDG_RUNTIME_DIR/com.quillarby.desktop" "$E2E_DIR/host.json"
  export QUILLARBY_TEST_PAGE_PROBE="$probe" QUILLARBY_TEST_PAGE_PROBE_RESULT="$E2E_DIR/host.json"
  local start
  start="$(now_ms)"
  e2e_start "$QUILLARBY_DESKTOP_PROBE"
  e2e_wait_for 120 test -f "$E2E_DIR/host.json" || e2e_fail "no first paint from quillarby_desktop"
  host_ms=$(($(paint_of "$E2E_DIR/host.json") - start))
  host_load="$(load_now)"
  sleep 1
  host_rss="$(rss_kib "$E2E_PID")" host_tree="$(tree_rss_kib "$E2E_PID")"
  kill "$E2E_PID"; wait "$E2E_PID" 2>/dev/null || true
}

run_bare() {
  rm -f "$E2E_DIR/bare.json"
  local start bare_pid
  start="$(now_ms)"
  (cd "$E2E_DIR" && exec "$bare" "$probe" >"$E2E_DIR/bare.json" 2>/dev/null) &
  bare_pid=$!
  E2E_PIDS="$E2E_PIDS $bare_pid"
  e2e_wait_for 120 test -s "$E2E_DIR/bare.json" || e2e_fail "no first paint from the bare window"
  bare_ms=$(($(paint_of "$E2E_DIR/bare.json") - start))
  bare_load="$(load_now)"
  sleep 1
  bare_rss="$(rss_kib "$bare_pid")" bare_tree="$(tree_rss_kib "$bare_pid")"
  kill "$bare_pid"; wait "$bare_pid" 2>/dev/null || true
}

round=0
while ((round < max_rounds)); do
  round=$((round + 1))
  if ((round % 2)); then first=desktop; run_desktop; run_bare; else first=bare; run_bare; run_desktop; fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "$first" \
    "$host_ms" "$host_rss" "$host_tree" "$host_load" "$bare_ms" "$bare_rss" "$bare_tree" "$bare_load" >>"$rounds_file"
  echo "round $round ($first first): quillarby_desktop $host_ms ms, $(mib "$host_rss") MiB ($(mib "$host_tree") with children), load $host_load;" \
    "bare window $bare_ms ms, $(mib "$bare_rss") MiB ($(mib "$bare_tree") with children), load $bare_load;" \
    "ratio $(awk -v h="$host_ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", h / b }'), ratio of medians so far $(python3 "$stats" ratio "$rounds_file")"
  python3 "$stats" settled "$rounds_file" "$min_rounds" "$window" "$tolerance" && break
done
if python3 "$stats" settled "$rounds_file" "$min_rounds" "$window" "$tolerance"; then
  echo "settled: the ratio of medians moved by less than $tolerance of itself over the last $window rounds"
else
  echo "not settled after $max_rounds rounds (the ratio of medians still moved by $tolerance or more over the last $window rounds)"
fi
python3 "$stats" summary "$rounds_file" "$goal"
