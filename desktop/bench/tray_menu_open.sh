#!/usr/bin/env bash
# Tray menu figures of the Linux desktop program, on a private Xvfb display with openbox and
# Debian's trayer as the system tray: the time from a right click on the tray icon (just before
# xdotool sends it) to the menu's first paint (two animation frames after its page heard
# `tray-menu-open`, as the tray probe records it), for the first opening after start-up and as
# the median of RUNS later openings (each closed again with a left click on the icon).
# Builds the web UI and the Linux preset's probe build first. Usage: desktop/bench/tray_menu_open.sh [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
runs="${1:-20}"
(cd "$root/web" && npm run build >/dev/null)
cmake --preset linux -S "$root" >/dev/null
cmake --build "$root/build/linux" -j 3 --target quillarby_desktop_probe >/dev/null

export QUILLARBY_DESKTOP="$root/build/linux/desktop/quillarby_desktop"
export QUILLARBY_DESKTOP_PROBE="$root/build/linux/desktop/quillarby_desktop_probe"
export QUILLARBY_ARTIFACTS="$root/build/linux/artifacts"
# shellcheck source=../tests/linux/e2e_lib.sh
source "$root/desktop/tests/linux/e2e_lib.sh"
# shellcheck source=../tests/linux/tray_lib.sh
source "$root/desktop/tests/linux/tray_lib.sh"
e2e_setup
tray_start_system_tray
tray_start_program
e2e_wait_for 90 tray_page_ready || e2e_fail "the tray menu's page did not report its height"
e2e_wait_for 30 tray_icon_window || e2e_fail "no tray icon in the system tray"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
# Let the start-up settle (the main page's loader, the other pages' loads).
sleep 3

now_ms() { echo $(($(date +%s%N) / 1000000)); }
painted_at() { tray_log "log['opens'][$1]['painted']"; }
heard_at() { tray_log "log['opens'][$1]['heard']"; }
read -r icon_x icon_y < <(tray_icon_centre)
xdotool mousemove "$icon_x" "$icon_y"
sleep 0.2

# open_once INDEX: right click, wait for the INDEXth painted opening; prints the times in ms from
# the click to the page hearing `tray-menu-open` and to its first paint.
open_once() {
  local start
  start="$(now_ms)"
  xdotool click 3
  e2e_wait_for 10 tray_output_is "$(($1 + 1))" tray_opens || e2e_fail "opening $1 was not painted"
  echo "$(($(heard_at "$1") - start)) $(($(painted_at "$1") - start))"
}
close_menu() {
  xdotool click 1
  e2e_wait_for 10 tray_menu_hidden || e2e_fail "the menu did not close"
  sleep 0.3
}

read -r first_heard first < <(open_once 0)
close_menu
later=() later_heard=()
for run in $(seq 1 "$runs"); do
  read -r heard painted < <(open_once "$run")
  later+=("$painted") later_heard+=("$heard")
  close_menu
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
echo "right click to the tray menu's first paint:"
echo "  first opening:                 $first ms (the page heard tray-menu-open after $first_heard ms)"
echo "  later openings (median of $runs): $(median "${later[@]}") ms (min $(printf '%s\n' "${later[@]}" | sort -n | head -1), max $(printf '%s\n' "${later[@]}" | sort -n | tail -1); heard after $(median "${later_heard[@]}") ms)"
