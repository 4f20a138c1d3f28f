#!/usr/bin/env bash
# A file drop on the main window from another program starts an import: with two sound
# databases the page asks which one, and the dropped folder's sounds end up in the chosen one.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

first="$E2E_DIR/Field Library"
second="$E2E_DIR/Studio Library"
mkdir -p "$first" "$second"
write_tones() {
  python3 - "$@" <<'PY'
import sys, wave
folder, prefix, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
for i in range(1, count + 1):
    with wave.open(f"{folder}/{prefix} {i:03}.wav", "wb") as out:
        out.setnchannels(1); out.setsampwidth(2); out.setframerate(48000)
        out.writeframes(bytes(4800 * 2))
PY
}
write_tones "$first" "Field Tone" 2
write_tones "$second" "Studio Tone" 1
export QUILLARBY_SOUND_LIBRARY_DIRS="$first:$second"
stage_file="$E2E_DIR/stage"
dropped="$first/Dropped"

probe="$E2E_DIR/probe.js"
python3 - "$probe" "$stage_file" <<'PY'
import json, sys
probe, stage = sys.argv[1:]
with open(probe, "w") as out:
    out.write(f"const config = {json.dumps({'stageFile': stage, 'chosen': 'Studio Library', 'expectedFiles': 4})};\n")
PY
cat "$(dirname "$0")/drop_import_probe.js" >>"$probe"

e2e_start_probe "$probe"
e2e_wait_for 60 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
xdotool windowmove --sync "$main" 0 0
e2e_wait_for 10 test "$(e2e_geometry "$main" | cut -d' ' -f1-2)" = "0 0" || e2e_fail "main window did not move"
read -r _ _ main_width main_height <<<"$(e2e_geometry "$main")"
e2e_wait_for 90 grep -qx ready "$stage_file" || e2e_fail "the page did not get ready ($(cat "$stage_file" 2>/dev/null))"

# Written now, after the start-up indexing, so only the drop brings these sounds in.
mkdir -p "$dropped"
write_tones "$dropped" "Dropped Tone" 3

"$QUILLARBY_DRAG_SOURCE_WINDOW" $((main_width + 100)) 200 "$dropped" >"$E2E_DIR/drag-source.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
source_shown() { xdotool search --onlyvisible --name '^Quillarby Drag Source$'; }
e2e_wait_for 30 source_shown || e2e_fail "the drag source did not show"
read -r sx sy sw sh <<<"$(e2e_geometry "$(source_shown | head -1)")"

from_x=$((sx + sw / 2)) from_y=$((sy + sh / 2))
to_x=$((main_width / 2 + 100)) to_y=$((main_height / 2))
xdotool mousemove --sync "$from_x" "$from_y"
sleep 0.3
xdotool mousedown 1
sleep 0.5
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --sync $((from_x + ((to_x - from_x) * step) / 10)) $((from_y + ((to_y - from_y) * step) / 10))
  sleep 0.1
done
sleep 0.5
xdotool mouseup 1

e2e_wait_for 120 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish (stage: $(cat "$stage_file" 2>/dev/null))"

python3 - "$E2E_PROBE_RESULT" <<'PY'
import json, sys
raw = json.load(open(sys.argv[1]))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
failures = []
def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")
expect("active module", seen.get("activeModule"), "sound_library")
expect("choice shown", seen.get("choiceShown"), True)
expect("databases offered", sorted(seen.get("offered") or []), ["Field Library", "Studio Library"])
if seen.get("importTitle") not in ('Indexing: "Dropped"', 'Indexing complete: "Dropped"'):
    failures.append(f"import window: {seen.get('importTitle')!r}")
expect("sounds in the chosen database", seen.get("chosenCount"), 4)
if failures:
    sys.exit("\n".join(failures) + f"\nseen: {json.dumps(seen)[:2000]}")
PY
echo "PASS"
