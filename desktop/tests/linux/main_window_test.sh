#!/usr/bin/env bash
# The main window opens frameless at the saved geometry showing index.html from the embedded
# table (screenshot kept as an artifact); the close request saves the last geometry to
# main-window-state.json and ends the program with exit code 0.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

mkdir -p "$(dirname "$E2E_STATE_FILE")"
printf '{"x": 100, "y": 80, "width": 1200, "height": 700, "maximized": false}' >"$E2E_STATE_FILE"

e2e_start
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load"
grep -qx "Desktop UI loaded from quillarby://localhost" "$E2E_DIR/stderr" ||
  e2e_fail "no page-load line on standard error"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"

# Frameless: no decorations asked of the window manager, and the page's area sits exactly where
# the saved outer position put the window.
xprop -id "$main" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0,' || e2e_fail "main window is decorated"
e2e_wait_for 10 test "$(e2e_geometry "$main")" = "100 80 1200 700" ||
  e2e_fail "main window at $(e2e_geometry "$main"), expected 100 80 1200 700"

# The page itself has painted the window: the window's own background is one flat colour, the
# page from the table (start-up loader with its logo, or the workbench) brings many more.
shot="$QUILLARBY_ARTIFACTS/main_window.png"
colours() { convert "$shot" -crop 1200x700+100+80 +repage -unique-colors -format '%w' info:; }
painted() { import -window root "$shot" && (($(colours) > 16)); }
e2e_wait_for 30 painted || e2e_fail "the page did not paint the main window ($(colours) colours); see $shot"

# Move it, then close it: the file holds the last geometry, written whole.
xdotool windowmove --sync "$main" 240 150
e2e_wait_for 10 test "$(e2e_geometry "$main" | cut -d' ' -f1-2)" = "240 150" || e2e_fail "window did not move"
e2e_close_window "$main"
e2e_wait_exit 30 || e2e_fail "the program did not end after the main window's close request"
[[ "$E2E_RC" == 0 ]] || e2e_fail "exit code $E2E_RC"
expected=$'{\n  "x": 240,\n  "y": 150,\n  "width": 1200,\n  "height": 700,\n  "maximized": false\n}'
[[ "$(cat "$E2E_STATE_FILE")" == "$expected" ]] || e2e_fail "state file: $(cat "$E2E_STATE_FILE")"
echo "PASS"
