#!/usr/bin/env bash
# Window-targeted events in the real program: "event:emit_to" reaches only the page of its target
# window (the chat page answers, the main page sees nothing, the tray menu's event reaches
# neither), while "event:emit" reaches every page.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

export QUILLARBY_TEST_CHAT_PROBE="$(dirname "$0")/emit_to_chat_probe.js"
e2e_start_probe "$(dirname "$0")/emit_to_probe.js"
e2e_wait_for 90 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
expected = {
    "chatAnswered": True,
    "pingsSeenByMain": 0,
    "toTrayMenu": {"main": 0, "chatAnswers": 0},
    "toChat": {"main": 0, "pongs": [{"from": "chat", "ping": "chat"}]},
    "toAll": {"main": ["all"], "pongs": [{"from": "chat", "ping": "all"}]},
}
failures = [f"{key}: got {seen.get(key)!r}, expected {value!r}" for key, value in expected.items()
            if seen.get(key) != value]
if failures:
    sys.exit("\n".join(failures))
PY
echo "PASS"
