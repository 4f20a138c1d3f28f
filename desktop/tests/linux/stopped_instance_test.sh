#!/usr/bin/env bash
# A second launch that waits on a running instance which is stopped and then killed during the
# hand-off does not give up: it takes over the channel and starts normally, with its own main
# window, and a third launch hands over to it.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start
first="$E2E_PID"
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the first instance's page did not load"
kill -STOP "$first"

(cd "$E2E_DIR" && exec "$QUILLARBY_DESKTOP" >"$E2E_DIR/second.out" 2>"$E2E_DIR/second.err") &
second=$!
E2E_PIDS="$E2E_PIDS $second"
sleep 1
kill -0 "$second" 2>/dev/null ||
  e2e_fail "the second launch did not wait for the stopped instance: $(cat "$E2E_DIR/second.err")"
kill -KILL "$first"
wait "$first" 2>/dev/null || true

rm -f "$QUILLARBY_APP_DIR/desktop-ui-load.txt"
E2E_PID="$second"
e2e_wait_for 60 e2e_page_loaded ||
  e2e_fail "the second launch did not start normally$(kill -0 "$second" 2>/dev/null || echo ': it ended'): $(cat "$E2E_DIR/second.err")"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window of the second launch"

third_rc=0
(cd "$E2E_DIR" && timeout 60 "$QUILLARBY_DESKTOP" >"$E2E_DIR/third.out" 2>"$E2E_DIR/third.err") || third_rc=$?
[[ "$third_rc" == 0 ]] || e2e_fail "a third launch ended with $third_rc: $(cat "$E2E_DIR/third.err")"
kill -0 "$second" || e2e_fail "the second launch ended"
echo "PASS"
