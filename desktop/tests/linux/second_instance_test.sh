#!/usr/bin/env bash
# A second launch hands over to the running instance and ends with exit code 0: the running
# instance's minimized main window comes back, visible and focused, the pages get the
# `single-instance` event with a null payload, and there is still one main window. The channel
# lives in a folder only this user can enter.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

probe="$E2E_DIR/probe.js"
cat >"$probe" <<'JS'
return await new Promise((resolve) => {
  window.__QUILLARBY_HOST__.listen('single-instance', (payload) => resolve({ singleInstance: payload }));
});
JS
e2e_start_probe "$probe"
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
[[ "$(stat -c %a "$XDG_RUNTIME_DIR/com.quillarby.desktop")" == 700 ]] || e2e_fail "channel folder is not private"

xdotool windowminimize --sync "$main"
e2e_wait_for 10 bash -c "! xdotool search --onlyvisible --pid $E2E_PID --name '^Quillarby\$' | grep -qx $main" ||
  e2e_fail "main window did not minimize"

second_rc=0
(cd "$E2E_DIR" && timeout 60 "$QUILLARBY_DESKTOP" >"$E2E_DIR/second.out" 2>"$E2E_DIR/second.err") || second_rc=$?
[[ "$second_rc" == 0 ]] || e2e_fail "second launch ended with $second_rc: $(cat "$E2E_DIR/second.err")"

e2e_wait_for 20 e2e_main_window || e2e_fail "main window not shown again"
[[ "$(e2e_main_window)" == "$main" ]] || e2e_fail "a different main window appeared: $(e2e_main_window) (was $main); $(for w in $(xdotool search --pid $E2E_PID); do echo "$w $(xdotool getwindowname $w) $(e2e_geometry $w)"; done)"
e2e_wait_for 20 test "$(xdotool getactivewindow)" = "$main" || e2e_fail "main window not focused"
count=0
for window in $(xdotool search --name '^Quillarby$'); do
  [[ "$(e2e_geometry "$window" | cut -d' ' -f3)" -ge 640 ]] && count=$((count + 1))
done
[[ "$count" == 1 ]] || e2e_fail "$count main windows on the display"

e2e_wait_for 20 test -f "$E2E_PROBE_RESULT" || e2e_fail "no single-instance event reached the page"
[[ "$(cat "$E2E_PROBE_RESULT")" == '{"singleInstance":null}' ]] ||
  e2e_fail "event: $(cat "$E2E_PROBE_RESULT")"
kill -0 "$E2E_PID" || e2e_fail "the running instance ended"
echo "PASS"
