#!/usr/bin/env bash
# The page bridge under load: the main page makes 2,000 get_shell_status calls in a row; every
# call answers, and the program is still running afterwards.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start_probe "$(dirname "$0")/page_bridge_stress_probe.js"
probe_finished_or_program_ended() { test -f "$E2E_PROBE_RESULT" || ! kill -0 "$E2E_PID"; }
e2e_wait_for 180 probe_finished_or_program_ended || e2e_fail "the stress probe did not finish"
kill -0 "$E2E_PID" 2>/dev/null || {
  E2E_RC=0
  wait "$E2E_PID" || E2E_RC=$?
  e2e_fail "the program ended during the calls (exit status $E2E_RC)"
}

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
if seen["answered"] != seen["calls"] or seen["calls"] != 2000:
    sys.exit(f"{seen['answered']} of {seen['calls']} calls answered as expected: {seen['unexpected']}")
PY
# The program lives on after the calls.
sleep 1
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended after the calls"
echo "PASS"
