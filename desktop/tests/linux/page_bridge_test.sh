#!/usr/bin/env bash
# The page bridge seen from the main page: get_shell_status answers its JSON, operations the
# window is not granted (or outside their scope) are refused with the host's plain error text,
# a fetch to a host the content security policy forbids is blocked, and events come back through
# listen until unsubscribed; a page brings another window forward by its label; the pages share
# one web process.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

e2e_start_probe "$(dirname "$0")/page_bridge_probe.js"
e2e_wait_for 60 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
expected = {
    "windowLabel": "main",
    "shellStatus": '{"tray":true,"globalShortcut":"Primary+Shift+KeyR","updater":"ready","singleInstance":true}',
    "windows": ["chat", "main", "tray-menu"],
    "ownCommandError": {"type": "string",
                        "text": "Unable to write /nonexistent-folder/x.txt: No such file or directory (os error 2)"},
    "taskCommandError": {"type": "string", "text": "FEEDBACK_INVALID"},
    "fetchLocalhostName": "TypeError: Load failed",
    "violations": [{"directive": "connect-src", "blocked": "http://localhost:9/forbidden"}],
    "echo": {"text": '</script>\u2028");alert(1)//'},
    "afterUnlisten": "nothing",
    "showChat": [None, None, None],
    "unknownWindow": {"type": "string", "text": "window not found: nope"},
    "workbench": {"loaderGone": True, "titlebar": True, "navigation": True, "footer": True},
}
# Refusals reach the page as the host's plain text (not an Error object) and say why.
for key, operation in [("notGranted", "window:set_size"), ("shortcutNotGranted", "global-shortcut:register"),
                       ("fileUrlOutsideScope", "opener:open_url")]:
    refusal = seen.get(key, {})
    if refusal.get("type") != "string" or operation not in refusal.get("text", "") \
            or "not allowed" not in refusal.get("text", ""):
        sys.exit(f"{key}: not refused as expected: {refusal!r}")
failures = [f"{key}: got {seen.get(key)!r}, expected {value!r}" for key, value in expected.items()
            if seen.get(key) != value]
if failures:
    sys.exit("\n".join(failures))
PY
# --all: the window must be the program's and be named so (without it xdotool takes either).
chat_visible() { xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Quillarby Chat$' | grep -q .; }
e2e_wait_for 20 chat_visible || e2e_fail "the chat window was not shown"

# The three pages (main, chat, tray menu) share one web process.
web_processes() { pgrep -P "$E2E_PID" -f WebKitWebProcess | wc -l; }
[[ "$(web_processes)" == 1 ]] || e2e_fail "$(web_processes) web processes for the program's pages, expected 1"

# The workbench as the main window shows it, kept as an artifact.
main="$(e2e_main_window)" || e2e_fail "no visible main window"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowraise "$main"
sleep 0.5
import -window "$main" "$QUILLARBY_ARTIFACTS/main_window_workbench.png"
echo "PASS"
