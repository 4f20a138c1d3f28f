#!/usr/bin/env bash
# The system-wide toggle hot key of the real program: the default chord hides the main window
# (saving its geometry) and shows it again; a held chord toggles once; a chord recorded in the
# preferences and applied replaces the old one and is in force after a restart; the same chord
# with other spacing keeps working; a failed save puts the old chord back and names Preferences;
# a chord another X client holds is refused, nothing is saved and the old chord keeps working; on a
# layout that moves letters the chord stays on the key it was recorded on (its position).
# Screenshots of the first-run panel and of the preferences after Apply land in the artifacts.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup
export QUILLARBY_TEST_FAIL_SAVE_FLAG="$E2E_DIR/fail-next-save"
config="$QUILLARBY_APP_DIR/vx_config.json"

main_hidden() { ! e2e_main_window; }

# toggles CHORD: the chord hides the shown main window (its geometry saved) and shows it again.
toggles() {
  rm -f "$E2E_STATE_FILE"
  xdotool key --clearmodifiers "$1"
  e2e_wait_for 10 main_hidden || return 1
  e2e_wait_for 10 test -s "$E2E_STATE_FILE" || return 1
  xdotool key --clearmodifiers "$1"
  e2e_wait_for 10 e2e_main_window
}

# ignored CHORD: the chord leaves the shown main window alone.
ignored() {
  xdotool key --clearmodifiers "$1"
  sleep 1
  e2e_main_window >/dev/null
}

step_or_end() { [[ -f "$E2E_DIR/probe-step-$1" || -f "$E2E_PROBE_RESULT" ]]; }

# screenshot_at STEP...: a screenshot of each screen the probe marks (it holds each a moment).
screenshot_at() {
  local step
  for step in "$@"; do
    e2e_wait_for 120 step_or_end "$step" || e2e_fail "the probe did not reach $step"
    [[ -f "$E2E_DIR/probe-step-$step" ]] ||
      e2e_fail "the probe ended before $step: $(cat "$E2E_PROBE_RESULT")"
    import -window root "$QUILLARBY_ARTIFACTS/global_shortcut_$step.png"
  done
}

close_program() {
  e2e_close_window "$(e2e_main_window)"
  e2e_wait_exit 30 || e2e_fail "the program did not end after the main window's close request"
}

# probe_result NAME: the probe's JSON result, kept as an artifact.
probe_result() {
  e2e_wait_for 120 test -f "$E2E_PROBE_RESULT" || e2e_fail "the $1 probe did not finish"
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1])); print(r if isinstance(r,str) else json.dumps(r))' "$E2E_PROBE_RESULT" \
    | tee "$QUILLARBY_ARTIFACTS/global_shortcut_$1.json"
}

# 1. The default chord, pressed and held.
e2e_start
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window"
toggles ctrl+shift+r || e2e_fail "the default chord did not hide and show the main window"
xdotool keydown ctrl+shift+r
sleep 1.5
xdotool keyup ctrl+shift+r
e2e_wait_for 10 main_hidden || e2e_fail "the held chord did not hide the main window"
sleep 1
main_hidden || e2e_fail "the held chord toggled more than once"
xdotool key --clearmodifiers ctrl+shift+r
e2e_wait_for 10 e2e_main_window || e2e_fail "the main window did not come back"
close_program

# 2. First run closes with its own button; Alt+K recorded and applied replaces the default.
rm -f "$QUILLARBY_APP_DIR/desktop-ui-load.txt"
e2e_start_probe "$(dirname "$0")/shortcut_apply_probe.js"
e2e_wait_for 90 e2e_main_window || e2e_fail "no visible main window"
screenshot_at first-run recording applied
result="$(probe_result apply)"
python3 - "$result" <<'PY' || e2e_fail "apply probe: $result"
import json, sys
seen = json.loads(sys.argv[1])
assert seen["firstRunHeading"] == "Set up REAPER Bridge", seen
assert seen["firstRunButton"] == "Set up later", seen
assert seen["before"] == "Ctrl+Shift+R", seen
assert seen["toasts"] == ["Preferences saved"], seen
assert seen["status"]["globalShortcut"] == "Alt+KeyK", seen
PY
grep -q '"Alt+KeyK"' "$config" || e2e_fail "vx_config.json: $(cat "$config")"
toggles alt+k || e2e_fail "the applied chord Alt+K did not toggle the main window"
ignored ctrl+shift+r || e2e_fail "the replaced default chord still toggles the main window"
close_program

# 3. After a restart the saved chord is in force.
rm -f "$QUILLARBY_APP_DIR/desktop-ui-load.txt"
e2e_start
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load after a restart"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window after a restart"
toggles alt+k || e2e_fail "the saved chord is not in force after a restart"
ignored ctrl+shift+r || e2e_fail "the default chord came back after a restart"
close_program

# 4. Chords the backend cannot take, other spacing, a failed save and a chord held elsewhere.
"$QUILLARBY_KEY_GRAB_PROBE" g control alt >"$E2E_DIR/grab.out" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
e2e_wait_for 10 grep -q grabbed "$E2E_DIR/grab.out" || e2e_fail "the other client could not grab Ctrl+Alt+G"
touch "$QUILLARBY_TEST_FAIL_SAVE_FLAG"
rm -f "$QUILLARBY_APP_DIR/desktop-ui-load.txt" "$E2E_DIR/probe-result.json"
e2e_start_probe "$(dirname "$0")/shortcut_refusals_probe.js"
e2e_wait_for 90 e2e_main_window || e2e_fail "no visible main window"
screenshot_at refused
result="$(probe_result refusals)"
python3 - "$result" <<'PY' || e2e_fail "refusals probe: $result"
import json, sys
seen = json.loads(sys.argv[1])
assert seen["wheel"] == "Unable to register global shortcut: mouse-wheel chords cannot be system-wide shortcuts", seen
assert seen["unknownKey"] == 'Unable to register global shortcut: unknown key "Foo"', seen
assert seen["spaced"] == "Alt + KeyK", seen
assert seen["before"] == "Alt+K", seen
assert seen["failedSave"] == "Some settings were not saved: Preferences (The preferences could not be saved (test switch).)", seen
assert seen["markedAfterFailedSave"] is True, seen
assert seen["afterFailedSave"] == "Alt+KeyK", seen
assert seen["refused"] == "Failed to save preferences.", seen
assert seen["markedAfterRefusal"] is True, seen
assert seen["afterRefusal"] == "Alt+KeyK", seen
PY
[[ ! -e "$QUILLARBY_TEST_FAIL_SAVE_FLAG" ]] || e2e_fail "the failing save did not happen"
grep -q '"Alt+KeyK"' "$config" && ! grep -q 'KeyJ\|KeyG' "$config" ||
  e2e_fail "a failed Apply changed vx_config.json: $(cat "$config")"
toggles alt+k || e2e_fail "the old chord stopped working after the failed Applies"
ignored ctrl+alt+j || e2e_fail "the chord of the failed save is in force"
close_program

# 5. A layout that moves letters (the key right of Caps Lock types "q", as on a French keyboard):
# Primary+Shift+KeyA, as the page records the key right of Caps Lock, is grabbed on that key.
"$QUILLARBY_KEY_SWAP_PROBE" a q | grep -q swapped || e2e_fail "the keyboard's letters could not be traded"
printf '{"shortcuts":{"version":1,"overrides":{"app.window.toggleVisibility":["Primary+Shift+KeyA"]}}}\n' >"$config"
rm -f "$QUILLARBY_APP_DIR/desktop-ui-load.txt"
e2e_start
e2e_wait_for 60 e2e_page_loaded || e2e_fail "the main page did not report its load on the traded layout"
e2e_wait_for 30 e2e_main_window || e2e_fail "no visible main window on the traded layout"
toggles ctrl+shift+q || e2e_fail "Primary+Shift+KeyA is not on the key right of Caps Lock"
ignored ctrl+shift+a || e2e_fail "Primary+Shift+KeyA took the key the layout labels A"
echo "PASS"
