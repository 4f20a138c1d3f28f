#!/usr/bin/env bash
# The chat window in the real program: "open_chat_window" shows it at its configured size and
# focused; its close button hides it and the typed draft is still there when it opens again; a
# minimized chat window comes back restored and focused; a chat started in it is shown in the main
# window by its add-to-chat button.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

export QUILLARBY_TEST_CHAT_PROBE="$(dirname "$0")/chat_window_chat_probe.js"
e2e_start_probe "$(dirname "$0")/chat_window_probe.js"
e2e_wait_for 150 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"

set +e
python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
draft = "a draft kept while hidden"
checks = [
    ("created hidden at start", seen["initial"].get("visibility") == "hidden"),
    ("opened: answer null", seen["opened"].get("answer") is None),
    ("opened: configured size", (seen["opened"].get("width"), seen["opened"].get("height")) == (1040, 760)),
    ("opened: visible and focused", seen["opened"].get("visibility") == "visible" and seen["opened"].get("focused") is True),
    ("closed: hidden", seen["closed"].get("visibility") == "hidden"),
    ("reopened: visible with the draft", seen["reopened"].get("visibility") == "visible" and seen["reopened"].get("draft") == draft),
    ("minimized: not shown", seen["minimized"].get("visibility") == "hidden"),
    ("restored: visible and focused", seen["restored"].get("visibility") == "visible" and seen["restored"].get("focused") is True),
    ("a chat was started in the chat window", seen.get("chatTitle") not in (None, "", "New Chat")),
    ("the main window showed another module", seen.get("mainBefore") is None),
    ("the main window shows that chat", seen.get("mainTitle") == seen.get("chatTitle")),
]
failures = [name for name, ok in checks if not ok]
if failures:
    sys.exit("failed: " + ", ".join(failures) + f"\nseen: {json.dumps(seen, indent=1)}")
PY
checked=$?
set -e
[[ $checked == 0 ]] || e2e_fail "the chat window did not behave as expected"

chat_window="$(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Quillarby Chat$' 2>/dev/null | head -1)" ||
  e2e_fail "no visible chat window"
[[ -n "$chat_window" ]] || e2e_fail "no visible chat window"
read -r _ _ width height <<<"$(e2e_geometry "$chat_window")"
[[ "$width" == 1040 && "$height" == 760 ]] || e2e_fail "chat window is ${width}x${height}, not 1040x760"
import -window root "$QUILLARBY_ARTIFACTS/chat_window.png" 2>/dev/null || true
echo "PASS"
