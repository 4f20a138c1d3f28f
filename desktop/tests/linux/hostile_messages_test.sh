#!/usr/bin/env bash
# Bridge messages from a hostile page: a message nested a million levels deep is refused as
# malformed, an unknown command name of 5 MB comes back cut to its first 100 characters, and the
# program goes on answering.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start_probe "$(dirname "$0")/hostile_messages_probe.js"
e2e_wait_for 90 test -f "$E2E_PROBE_RESULT" ||
  e2e_fail "the page probe did not finish$(kill -0 "$E2E_PID" 2>/dev/null || echo ': the program ended')"

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
expected = {
    "deepMessage": {"refused": "The host bridge message is not JSON"},
    "longName": {"refused": "Unknown command: " + "x" * 100 + "\u2026"},
    "shellStatus": '{"tray":true,"globalShortcut":"Primary+Shift+KeyR","updater":"ready","singleInstance":true}',
}
failures = [f"{key}: got {str(seen.get(key))[:300]!r}, expected {value!r}"
            for key, value in expected.items() if seen.get(key) != value]
if failures:
    sys.exit("\n".join(failures))
PY
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS"
