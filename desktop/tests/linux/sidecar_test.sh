#!/usr/bin/env bash
# The program starts the sidecar beside it through the supervisor: the page finds its endpoint
# with get_sidecar_endpoint and reaches /health on 127.0.0.1 with the token; closing the main
# window stops the sidecar before the program ends with exit code 0.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start_probe "$(dirname "$0")/sidecar_probe.js"
e2e_wait_for 90 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"
python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
seen = json.loads(raw) if isinstance(raw, str) else raw
if seen.get("keys") != ["port", "token"] or seen.get("health") != 200 or seen.get("body", {}).get("ok") is not True:
    sys.exit(f"sidecar not reached from the page: {seen!r}")
PY
sidecar_pid="$(pgrep -P "$E2E_PID" -f quillarby-sidecar)" ||
  e2e_fail "no sidecar child process"

e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
e2e_close_window "$(e2e_main_window)"
e2e_wait_exit 30 || e2e_fail "the program did not end after the main window's close request"
[[ "$E2E_RC" == 0 ]] || e2e_fail "exit code $E2E_RC"
! kill -0 "$sidecar_pid" 2>/dev/null || e2e_fail "the sidecar outlived the program"
echo "PASS"
