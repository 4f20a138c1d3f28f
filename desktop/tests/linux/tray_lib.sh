# Shared by the tray menu's end-to-end tests and its benchmark (source after e2e_lib.sh and
# e2e_setup): an XEmbed system tray on the test's display, the probes of the tray menu's page and
# of the main page, and finding and clicking the program's tray icon and menu.
TRAY_TESTS_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# tray_start_system_tray: Debian's trayer as a dock along the bottom edge, right-aligned, its
# 32-pixel strip taken from the work area.
tray_start_system_tray() {
  trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
    --SetPartialStrut true --transparent false --tint 0x303030 >"$E2E_DIR/trayer.log" 2>&1 &
  E2E_PIDS="$E2E_PIDS $!"
  e2e_wait_for 30 tray_system_tray_running || e2e_fail "trayer did not start: $(cat "$E2E_DIR/trayer.log")"
}

tray_system_tray_running() {
  xprop -root _NET_WORKAREA | grep -q '1920, 1048'
}

# tray_start_program: the test build with the tray probe in the tray menu's page and the main
# probe in the main page, each writing what it saw to its log (TRAY_LOG, MAIN_LOG).
tray_start_program() {
  TRAY_LOG="$E2E_DIR/tray-log.json"
  MAIN_LOG="$E2E_DIR/main-log.json"
  { echo "const LOG_PATH = '$TRAY_LOG';"; cat "$TRAY_TESTS_DIR/tray_menu_probe.js"; } >"$E2E_DIR/tray_probe.js"
  { echo "const LOG_PATH = '$MAIN_LOG';"; cat "$TRAY_TESTS_DIR/tray_main_probe.js"; } >"$E2E_DIR/main_probe.js"
  export QUILLARBY_TEST_TRAY_PROBE="$E2E_DIR/tray_probe.js"
  e2e_start_probe "$E2E_DIR/main_probe.js"
}

# tray_log FIELD...: a value of the tray page's log (python expression on `log`).
tray_log() { python3 -c "import json,sys; log=json.load(open(sys.argv[1])); print($1)" "$TRAY_LOG" 2>/dev/null; }
main_log() { python3 -c "import json,sys; log=json.load(open(sys.argv[1])); print($1)" "$MAIN_LOG" 2>/dev/null; }

tray_page_ready() { [[ "$(tray_log 'log["readyAt"] is not None')" == True ]]; }

# tray_icon_window: the status icon's window inside the tray (its class is the icon's id "main").
tray_icon_window() {
  local window
  window="$(xdotool search --onlyvisible --classname '^main$' 2>/dev/null | head -1)"
  [[ -n "$window" ]] && echo "$window"
}

# tray_icon_centre: "x y" of the icon's middle on the screen.
tray_icon_centre() {
  local x y w h
  read -r x y w h < <(e2e_geometry "$(tray_icon_window)")
  echo "$((x + w / 2)) $((y + h / 2))"
}

# tray_click_icon BUTTON: clicks the icon (1 left, 3 right).
tray_click_icon() {
  local x y
  read -r x y < <(tray_icon_centre)
  # No --sync: it waits for a motion event, of which there is none when the pointer is there already.
  xdotool mousemove "$x" "$y" sleep 0.05 click "$1"
}

# tray_menu_window: the visible 288-wide window of the program titled "Quillarby".
tray_menu_window() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Quillarby$' 2>/dev/null); do
    if [[ "$(e2e_geometry "$window" | cut -d' ' -f3)" == 288 ]]; then
      echo "$window"
      return 0
    fi
  done
  return 1
}

tray_menu_hidden() { ! tray_menu_window >/dev/null; }

# tray_opens: how many times the tray page has painted an opened menu.
tray_opens() { tray_log 'len(log["opens"])'; }

# tray_expected_menu HEIGHT: "x y" where a menu HEIGHT pixels high belongs for a click at the
# icon's middle (scale 1): centred on the point, 8 pixels above it, inside the work area.
tray_expected_menu() {
  local cx cy
  read -r cx cy < <(tray_icon_centre)
  python3 - "$cx" "$cy" "$1" "$(xprop -root _NET_WORKAREA)" <<'PY'
import re, sys
x, y, h = (int(v) for v in sys.argv[1:4])
left, top, width, height = (int(v) for v in re.findall(r"\d+", sys.argv[4].split("=")[1])[:4])
w = 288
mx = max(min(x - w // 2, max(left, left + width - w)), left)
my = y - h - 8 if y - h - 8 >= top else y + 8
my = max(min(my, max(top, top + height - h)), top)
print(mx, my)
PY
}

# tray_menu_at X Y W H: the visible menu has this geometry.
tray_menu_at() {
  local window
  window="$(tray_menu_window)" || return 1
  [[ "$(e2e_geometry "$window")" == "$*" ]]
}

# tray_click_row INDEX: clicks the probe panel's row INDEX (45 pixels each, after 10 of padding).
tray_click_row() {
  local x y w h
  read -r x y w h < <(e2e_geometry "$(tray_menu_window)")
  xdotool mousemove $((x + w / 2)) $((y + 10 + $1 * 45 + 22)) sleep 0.05 click 1
}

# tray_output_is EXPECTED COMMAND...: the command prints EXPECTED (run afresh on each poll of
# e2e_wait_for, unlike a `test "$(…)"` whose output is taken once).
tray_output_is() {
  [[ "$("${@:2}")" == "$1" ]]
}

tray_active_window() { xdotool getactivewindow 2>/dev/null; }
