#!/usr/bin/env bash
# The frameless main and chat windows resize with the mouse: edges and corners show resize
# cursors, dragging an edge or a corner of the window grows it, and shrinking stops at the
# window's minimum size.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

mkdir -p "$(dirname "$E2E_STATE_FILE")"
printf '{"x": 100, "y": 80, "width": 1200, "height": 700, "maximized": false}' >"$E2E_STATE_FILE"
e2e_start_probe "$(dirname "$0")/show_chat_probe.js"
e2e_wait_for 60 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
chat_window() { xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Quillarby Chat$' | head -n 1 | grep .; }
program_windows() { # "id name map-state" of each of the program's windows
  local window
  for window in $(xdotool search --all --pid "$E2E_PID" --name 'Quillarby'); do
    echo "$window $(xdotool getwindowname "$window") $(xwininfo -id "$window" | awk '/Map State/ { print $3 }')"
  done
}
e2e_wait_for 30 chat_window || e2e_fail "no visible chat window; windows: $(program_windows | tr '\n' ';')"
chat="$(chat_window)"

# drag FROM_X FROM_Y TO_X TO_Y: presses the left button at FROM, moves to TO in steps (the window
# manager takes the pointer a moment after the press) and releases it there.
drag() {
  local step
  xdotool mousemove --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  for step in $(seq 1 10); do
    xdotool mousemove "$(($1 + ($3 - $1) * step / 10))" "$(($2 + ($4 - $2) * step / 10))"
    sleep 0.1
  done
  xdotool mousemove "$3" "$(($4 + 1))"
  sleep 0.2
  xdotool mousemove "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
}

# check WINDOW NAME HANDLE DX DY EXPECTED: drags the handle ("right", "bottom-right", "left",
# "top", "top-left") of the window by DX, DY and expects the geometry "x y width height".
check() {
  local window="$1" name="$2" handle="$3" dx="$4" dy="$5" expected="$6" x y w h from_x from_y
  read -r x y w h <<<"$(e2e_geometry "$window")"
  case "$handle" in
    right) from_x=$((x + w - 2)) from_y=$((y + h / 2)) ;;
    left) from_x=$((x + 1)) from_y=$((y + h / 2)) ;;
    top) from_x=$((x + w / 2)) from_y=$((y + 1)) ;;
    bottom-right) from_x=$((x + w - 3)) from_y=$((y + h - 3)) ;;
    top-left) from_x=$((x + 3)) from_y=$((y + 3)) ;;
  esac
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowraise "$window"
  drag "$from_x" "$from_y" "$((from_x + dx))" "$((from_y + dy))"
  e2e_wait_for 10 test "$(e2e_geometry "$window")" = "$expected" ||
    e2e_fail "$name, $handle edge dragged by $dx,$dy: window at $(e2e_geometry "$window"), expected $expected"
}

read -r x y w h <<<"$(e2e_geometry "$main")"
[[ "$x $y $w $h" == "100 80 1200 700" ]] || e2e_fail "main window at $x $y $w $h"

# The handles show resize cursors: over an edge and over a corner the pointer's cursor is
# another than over the page, and the page's comes back when the pointer leaves them.
[[ -x "${QUILLARBY_CURSOR_PROBE:-}" ]] || e2e_fail "QUILLARBY_CURSOR_PROBE names no program"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowraise "$main"
# (No --sync: xdotool waits for a pointer that is already there to move.)
cursor_at() { xdotool mousemove "$1" "$2" && sleep 0.1 && "$QUILLARBY_CURSOR_PROBE"; }
steady_cursor_at() { # the cursor, once two readings a moment apart agree
  local first second
  first="$(cursor_at "$1" "$2")"
  sleep 0.3
  second="$(cursor_at "$1" "$2")"
  [[ "$first" == "$second" ]] && echo "$second"
}
page_x=$((x + w / 2)) page_y=$((y + h / 2))
e2e_wait_for 10 steady_cursor_at "$page_x" "$page_y" || e2e_fail "the page's cursor did not settle"
page_cursor="$(steady_cursor_at "$page_x" "$page_y")"
cursor_differs_at() { local seen; seen="$(cursor_at "$1" "$2")" && [[ "$seen" != "$page_cursor" && "$seen" != "${3:-}" ]]; }
e2e_wait_for 10 cursor_differs_at $((x + w - 2)) "$page_y" ||
  e2e_fail "no resize cursor over the right edge"
edge_cursor="$(cursor_at $((x + w - 2)) "$page_y")"
e2e_wait_for 10 cursor_differs_at $((x + w - 3)) $((y + h - 3)) "$edge_cursor" ||
  e2e_fail "no corner cursor over the bottom-right corner"
cursor_is_page_at() { [[ "$(cursor_at "$page_x" "$page_y")" == "$page_cursor" ]]; }
e2e_wait_for 10 cursor_is_page_at || e2e_fail "the page's cursor did not come back"
# Minimum size of the main window: 1120 x 640.
check "$main" main right 100 0 "100 80 1300 700"
check "$main" main bottom-right 60 50 "100 80 1360 750"
check "$main" main left 600 0 "340 80 1120 750"
check "$main" main top 0 400 "340 190 1120 640"
check "$main" main top-left -40 -30 "300 160 1160 670"

# Minimum size of the chat window: 720 x 520.
read -r x y w h <<<"$(e2e_geometry "$chat")"
xdotool windowmove --sync "$chat" 200 100
e2e_wait_for 10 test "$(e2e_geometry "$chat" | cut -d' ' -f1-2)" = "200 100" || e2e_fail "chat window did not move"
check "$chat" chat right 80 0 "200 100 $((w + 80)) $h"
check "$chat" chat left 900 0 "$((200 + w + 80 - 720)) 100 720 $h"
check "$chat" chat top 0 600 "$((200 + w + 80 - 720)) $((100 + h - 520)) 720 520"
echo "PASS"
