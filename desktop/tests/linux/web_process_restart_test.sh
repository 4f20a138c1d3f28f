#!/usr/bin/env bash
# A page whose web process ended (crashed, or ended past its memory limit) loads again: the main
# window reports a second load of its page and the page paints the window again, instead of
# leaving it blank for good. The web processes are the program's own children, ended by their ids.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

loads() { grep -cx "Desktop UI loaded from quillarby://localhost" "$E2E_DIR/stderr" || true; }
# The program's web processes (WebKit names them in their command's first 15 characters).
web_processes() {
  local pid
  for pid in $(pgrep -P "$E2E_PID" || true); do
    if [[ "$(cat "/proc/$pid/comm" 2>/dev/null)" == WebKitWebProces* ]]; then
      echo "$pid"
    fi
  done
  return 0
}

e2e_start
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
[[ "$(loads)" == 1 ]] || e2e_fail "$(loads) page loads before the web process ended"
ended="$(web_processes)"
[[ -n "$ended" ]] || e2e_fail "no web process of the program found"
# shellcheck disable=SC2086 # one id a word
kill -KILL $ended

reloaded() { (($(loads) >= 2)); }
e2e_wait_for 60 reloaded || e2e_fail "the page did not load again ($(loads) loads)"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended"
for pid in $ended; do
  ! kill -0 "$pid" 2>/dev/null || e2e_fail "web process $pid still runs"
done
[[ -n "$(web_processes)" ]] || e2e_fail "no new web process"

# The page itself paints the window again (its own background is one flat colour).
shot="$QUILLARBY_ARTIFACTS/web_process_restart.png"
read -r x y width height <<<"$(e2e_geometry "$main")"
colours() { convert "$shot" -crop "${width}x${height}+${x}+${y}" +repage -unique-colors -format '%w' info:; }
painted() { import -window root "$shot" && (($(colours) > 16)); }
e2e_wait_for 30 painted || e2e_fail "the page did not paint the window again ($(colours) colours); see $shot"
echo "PASS"
