#!/usr/bin/env bash
# Start-up figures of the Linux desktop program, on a private Xvfb display with openbox:
#  - time from process start to the main page's first contentful paint, for quillarby_desktop
#    (its test build, which only adds the probe that reads the paint time) and, in the same run,
#    for a bare WebKitGTK window loading the same index.html from the same table, with the ratio;
#  - the host's resident memory once the page has painted (and with its web-view processes).
# Builds the web UI and the Linux preset first. Usage: desktop/bench/startup.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-5}"
(cd "$root/web" && npm run build >/dev/null)
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" -j 4 --target quillarby_desktop_probe quillarby_bare_webkit_window >/dev/null

export QUILLARBY_DESKTOP="$root/build/linux/desktop/quillarby_desktop"
export QUILLARBY_DESKTOP_PROBE="$root/build/linux/desktop/quillarby_desktop_probe"
export QUILLARBY_ARTIFACTS="$root/build/linux/artifacts"
bare="$root/build/linux/desktop/quillarby_bare_webkit_window"
probe="$root/desktop/bench/first_paint_probe.js"
# shellcheck source=../tests/linux/e2e_lib.sh
source "$root/desktop/tests/linux/e2e_lib.sh"
e2e_setup

now_ms() { echo $(($(date +%s%N) / 1000000)); }
paint_of() { python3 -c 'import json,sys; v=json.load(open(sys.argv[1])); v=json.loads(v) if isinstance(v,str) else v; print(int(v["firstPaint"]))' "$1"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
tree_rss_kib() { # the process and its descendants
  local total=0 pid
  for pid in $1 $(pgrep -P "$1") $(for c in $(pgrep -P "$1"); do pgrep -P "$c"; done); do
    total=$((total + $(rss_kib "$pid" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

host_ms=() bare_ms=() host_rss=() tree_rss=() bare_rss=() bare_tree_rss=()
for run in $(seq 1 "$runs"); do
  rm -rf "$XDG_RUNTIME_DIR/com.quillarby.desktop" "$E2E_DIR/host.json"
  export QUILLARBY_TEST_PAGE_PROBE="$probe" QUILLARBY_TEST_PAGE_PROBE_RESULT="$E2E_DIR/host.json"
  start="$(now_ms)"
  e2e_start "$QUILLARBY_DESKTOP_PROBE"
  e2e_wait_for 120 test -f "$E2E_DIR/host.json" || e2e_fail "no first paint from quillarby_desktop"
  host_ms+=($(($(paint_of "$E2E_DIR/host.json") - start)))
  sleep 1
  host_rss+=("$(rss_kib "$E2E_PID")") tree_rss+=("$(tree_rss_kib "$E2E_PID")")
  kill "$E2E_PID"; wait "$E2E_PID" 2>/dev/null || true

  rm -f "$E2E_DIR/bare.json"
  start="$(now_ms)"
  (cd "$E2E_DIR" && exec "$bare" "$probe" >"$E2E_DIR/bare.json" 2>/dev/null) &
  bare_pid=$!
  e2e_wait_for 120 test -s "$E2E_DIR/bare.json" || e2e_fail "no first paint from the bare window"
  bare_ms+=($(($(paint_of "$E2E_DIR/bare.json") - start)))
  sleep 1
  bare_rss+=("$(rss_kib "$bare_pid")") bare_tree_rss+=("$(tree_rss_kib "$bare_pid")")
  kill "$bare_pid"; wait "$bare_pid" 2>/dev/null || true
  echo "run $run: quillarby_desktop ${host_ms[-1]} ms, bare window ${bare_ms[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
host_median="$(median "${host_ms[@]}")"
bare_median="$(median "${bare_ms[@]}")"
echo "process start to first paint, median of $runs: quillarby_desktop $host_median ms, bare WebKitGTK window $bare_median ms, ratio $(awk -v h="$host_median" -v b="$bare_median" 'BEGIN { printf "%.2f", h / b }')"
mib() { echo $(($(median "$@") / 1024)); }
echo "resident memory 1 s after first paint, median (MiB): quillarby_desktop $(mib "${host_rss[@]}"), with its web-view processes $(mib "${tree_rss[@]}"); bare window $(mib "${bare_rss[@]}"), with its web-view processes $(mib "${bare_tree_rss[@]}")"
