#!/usr/bin/env bash
# The tray menu's Exit in the real program: the main window's geometry is written to
# main-window-state.json, the sidecar is stopped, and the program ends with exit code 0.
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
e2e_setup
tray_start_system_tray
tray_start_program
e2e_wait_for 90 tray_page_ready || e2e_fail "the tray menu's page did not report its height"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
sidecar_pid=""
e2e_wait_for 30 pgrep -P "$E2E_PID" -f quillarby-sidecar || e2e_fail "no sidecar child process"
sidecar_pid="$(pgrep -P "$E2E_PID" -f quillarby-sidecar)"
rm -f "$E2E_STATE_FILE"

main_position() { e2e_geometry "$main" | cut -d' ' -f1-2; }
xdotool windowmove --sync "$main" 210 120
e2e_wait_for 10 tray_output_is "210 120" main_position || e2e_fail "main did not move"
read -r _ _ main_width main_height < <(e2e_geometry "$main")
tray_click_icon 3
e2e_wait_for 10 tray_menu_window || e2e_fail "the menu did not open"
# The rows are clicked where the probe's panel puts them once the menu has its height.
read -r menu_x menu_y < <(tray_expected_menu 200)
e2e_wait_for 10 tray_menu_at "$menu_x" "$menu_y" 288 200 ||
  e2e_fail "menu at $(e2e_geometry "$(tray_menu_window)" 2>/dev/null), expected $menu_x $menu_y 288 200"
tray_click_row 3
e2e_wait_exit 30 || e2e_fail "the program did not end after Exit"
[[ "$E2E_RC" == 0 ]] || e2e_fail "exit code $E2E_RC"
! kill -0 "$sidecar_pid" 2>/dev/null || e2e_fail "the sidecar outlived the program"
expected=$'{\n  "x": 210,\n  "y": 120,\n  "width": '"$main_width"$',\n  "height": '"$main_height"$',\n  "maximized": false\n}'
[[ "$(cat "$E2E_STATE_FILE" 2>/dev/null)" == "$expected" ]] || e2e_fail "state file: $(cat "$E2E_STATE_FILE" 2>/dev/null)"
echo "PASS"
