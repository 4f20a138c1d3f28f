#!/usr/bin/env bash
# The tray icon and its menu in the real program, in an XEmbed system tray (trayer) under openbox,
# with a probe page standing in for the tray menu's page: a right click on the icon opens the menu
# beside it, inside the work area, at the height its page reported (and re-places it when the page
# reports another); focus elsewhere closes it; a left click closes it and brings the main window
# forward; a chosen chat shows the main window on that chat; a menu window destroyed by a close
# request is built again and opens once its new page has reported. Screenshot of the open menu:
# artifacts/tray_menu_open.png.
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/tray_lib.sh"
e2e_setup
tray_start_system_tray
tray_start_program
e2e_wait_for 90 tray_page_ready || e2e_fail "the tray menu's page did not report its height"
e2e_wait_for 30 test -f "$MAIN_LOG" || e2e_fail "the main page's probe did not start"
e2e_wait_for 30 tray_icon_window || e2e_fail "no tray icon in the system tray"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"

# A right click opens the menu beside the icon at the page's height (200), focused.
tray_click_icon 3
read -r menu_x menu_y < <(tray_expected_menu 200)
e2e_wait_for 10 tray_menu_at "$menu_x" "$menu_y" 288 200 ||
  e2e_fail "menu at $(e2e_geometry "$(tray_menu_window)" 2>/dev/null), expected $menu_x $menu_y 288 200"
menu="$(tray_menu_window)"
e2e_wait_for 5 tray_output_is "$menu" tray_active_window || e2e_fail "the open menu has no focus"
e2e_wait_for 10 tray_output_is 1 tray_opens || e2e_fail "the page did not paint an opened menu once"
shot="$QUILLARBY_ARTIFACTS/tray_menu_open.png"
panel_painted() {
  import -window root "$shot" &&
    [[ "$(convert "$shot" -crop "1x1+$((menu_x + 200))+$((menu_y + 100))" -format '%[pixel:p{0,0}]' info:)" == "srgb(32,96,160)" ]]
}
e2e_wait_for 10 panel_painted || e2e_fail "the menu's page is not on screen; see $shot"

# The page reports a new height while open: resized and placed again at the click point.
tray_click_row 2
read -r tall_x tall_y < <(tray_expected_menu 300)
e2e_wait_for 10 tray_menu_at "$tall_x" "$tall_y" 288 300 ||
  e2e_fail "taller menu at $(e2e_geometry "$menu"), expected $tall_x $tall_y 288 300"
tray_click_row 2
e2e_wait_for 10 tray_menu_at "$menu_x" "$menu_y" 288 200 || e2e_fail "menu did not shrink back"

# Focus elsewhere closes it (after its short delay), and its page hears of it.
xdotool windowactivate --sync "$main"
e2e_wait_for 5 tray_menu_hidden || e2e_fail "the menu stayed open without the focus"
e2e_wait_for 5 tray_output_is 1 tray_log 'log["closes"]' || e2e_fail "the page was not told of the close"

# A left click on the icon closes the open menu and brings the minimized main window forward.
tray_click_icon 3
e2e_wait_for 10 tray_menu_window || e2e_fail "the menu did not open again"
xdotool windowminimize --sync "$main"
tray_click_icon 1
e2e_wait_for 5 tray_menu_hidden || e2e_fail "a left click left the menu open"
e2e_wait_for 10 tray_output_is "$main" tray_active_window || e2e_fail "a left click did not bring main forward"

# Choosing entries: a module, then a chat, each showing the (minimized) main window on it.
tray_click_icon 3
e2e_wait_for 10 tray_menu_window || e2e_fail "the menu did not open for the module"
tray_click_row 1
e2e_wait_for 10 tray_output_is sound_library main_log 'log["module"]' || e2e_fail "main did not show the sounds: $(cat "$MAIN_LOG")"
xdotool windowminimize --sync "$main"
tray_click_icon 3
e2e_wait_for 10 tray_menu_window || e2e_fail "the menu did not open for the chat"
tray_click_row 0
e2e_wait_for 5 tray_menu_hidden || e2e_fail "choosing left the menu open"
e2e_wait_for 10 tray_output_is "$main" tray_active_window || e2e_fail "choosing a chat did not bring main forward"
e2e_wait_for 10 tray_output_is chat main_log 'log["module"]' || e2e_fail "main is not on the chats: $(cat "$MAIN_LOG")"
python3 - "$MAIN_LOG" "$TRAY_LOG" <<'PY' || e2e_fail "choices as seen by the pages: $(cat "$MAIN_LOG") $(cat "$TRAY_LOG")"
import json, sys
main, tray = (json.load(open(path)) for path in sys.argv[1:3])
assert main["actions"] == [{"action": "module", "itemId": "sound_library"},
                           {"action": "chat", "itemId": "7", "itemLabel": "Drums"}], main["actions"]
assert main["openedChats"] == [{"chatId": 7}], main["openedChats"]
assert [(a["action"], a.get("answer", "no answer")) for a in tray["actions"]] == [("module", None), ("chat", None)], tray["actions"]
PY

# A close request destroys the menu's window; the next right click builds it again, and the menu
# opens at that click once the new page has reported its height.
tray_click_icon 3
e2e_wait_for 10 tray_menu_window || e2e_fail "the menu did not open before its close request"
first_load="$(tray_log 'log["loadedAt"]')"
tray_new_page() { [[ "$(tray_log 'log["loadedAt"]')" != "$1" ]]; }
e2e_close_window "$(tray_menu_window)"
e2e_wait_for 10 tray_menu_hidden || e2e_fail "the close request left the menu on screen"
tray_click_icon 3
e2e_wait_for 30 tray_new_page "$first_load" || e2e_fail "the menu's window was not built again"
e2e_wait_for 30 tray_menu_at "$menu_x" "$menu_y" 288 200 ||
  e2e_fail "rebuilt menu at $(e2e_geometry "$(tray_menu_window)" 2>/dev/null), expected $menu_x $menu_y 288 200"
e2e_wait_for 10 tray_output_is 1 tray_opens || e2e_fail "the new page did not see one opening"
grep -q "Unable to open tray menu" "$E2E_DIR/stderr" && e2e_fail "a tray menu window failed"
echo "PASS"
