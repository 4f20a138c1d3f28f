#!/usr/bin/env bash
# Sending sounds out of the real program: copy_files_to_directory copies files of the stand-in's
# demo library into a folder (a second copy numbered, a file as destination and a missing argument
# refused), and a drag of a file out of the main window lands in another program's window
# ("dropped", the window receives the file's URI) while a drag dropped back onto the main window
# reaches its page as a file drop of the same file ("returned").
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup

library="$E2E_DIR/library"
if [[ -n "${QUILLARBY_DEMO_AUDIO:-}" ]]; then
  "$QUILLARBY_DEMO_AUDIO" "$library" || e2e_fail "the demo library was not written"
else
  mkdir -p "$library"
  python3 - "$library" <<'PY'
import sys, wave
for name in ("tone.wav", "noise.wav"):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as out:
        out.setnchannels(1); out.setsampwidth(2); out.setframerate(48000)
        out.writeframes(bytes(48000 * 2))
PY
fi
export QUILLARBY_SOUND_LIBRARY_DIRS="$library"
destination="$E2E_DIR/send-to"
mkdir -p "$destination"
stage_file="$E2E_DIR/stage"

mapfile -t sources < <(find "$library" -maxdepth 1 -type f -name '*.wav' | sort)
((${#sources[@]} >= 2)) || e2e_fail "the library holds ${#sources[@]} sounds"
probe="$E2E_DIR/probe.js"
python3 - "$probe" "$destination" "${sources[0]}" "$stage_file" "${sources[@]}" <<'PY'
import json, sys
probe, destination, dragged, stage, *sources = sys.argv[1:]
config = {"sources": sources, "destination": destination, "dragged": dragged, "stageFile": stage}
with open(probe, "w") as out:
    out.write(f"const config = {json.dumps(config)};\n")
PY
cat "$(dirname "$0")/send_files_out_probe.js" >>"$probe"

e2e_start_probe "$probe"
e2e_wait_for 60 e2e_main_window || e2e_fail "no visible main window"
main="$(e2e_main_window)"
xdotool windowmove --sync "$main" 0 0
e2e_wait_for 10 test "$(e2e_geometry "$main" | cut -d' ' -f1-2)" = "0 0" || e2e_fail "main window did not move"
read -r _ _ main_width main_height <<<"$(e2e_geometry "$main")"

# Another program's window, beside the main window.
drop_x=$((main_width + 100))
"$QUILLARBY_DROP_WINDOW" "$E2E_DIR/dropped.txt" "$drop_x" 200 >"$E2E_DIR/drop-window.log" 2>&1 &
E2E_PIDS="$E2E_PIDS $!"
drop_window_shown() { xdotool search --onlyvisible --name '^Quillarby Drop Target$'; }
e2e_wait_for 30 drop_window_shown || e2e_fail "the drop window did not show"
drop="$(drop_window_shown | head -1)"
read -r dx dy dw dh <<<"$(e2e_geometry "$drop")"

# drag_to X Y: presses inside the main window, moves in steps to the point and releases there.
drag_to() {
  local from_x=$((main_width / 2)) from_y=$((main_height / 2)) step
  xdotool mousemove --sync "$from_x" "$from_y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.8
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove --sync $((from_x + (($1 - from_x) * step) / 10)) $((from_y + (($2 - from_y) * step) / 10))
    sleep 0.1
  done
  xdotool mousemove --sync "$1" "$2"
  sleep 0.5
  xdotool mouseup 1
}

e2e_wait_for 60 grep -qx ready-out "$stage_file" || e2e_fail "the probe did not get ready to drag ($(cat "$stage_file" 2>/dev/null))"
drag_to $((dx + dw / 2)) $((dy + dh / 2))
e2e_wait_for 30 grep -qx ready-back "$stage_file" || e2e_fail "the first drag did not end"
drag_to $((main_width / 2 + 120)) $((main_height / 2 + 60))
e2e_wait_for 30 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish (stage: $(cat "$stage_file" 2>/dev/null))"

python3 - "$E2E_PROBE_RESULT" "$destination" "$E2E_DIR/dropped.txt" "${sources[@]}" <<'PY'
import json, os, pathlib, sys
result_path, destination, dropped_path, *sources = sys.argv[1:]
raw = json.load(open(result_path))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
failures = []
def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")

names = [os.path.basename(source) for source in sources]
first_stem, first_ext = os.path.splitext(names[0])
expect("copy", seen["copy"], {"value": {"copied": [os.path.join(destination, n) for n in names], "failures": []}})
expect("copy again", seen["copyAgain"],
       {"value": {"copied": [os.path.join(destination, f"{first_stem} (2){first_ext}")], "failures": []}})
for name, source in zip(names, sources):
    expect(f"content of {name}", open(os.path.join(destination, name), "rb").read(), open(source, "rb").read())
expect("file as destination", seen["fileAsDestination"], {"error": f"Destination is not a directory: {sources[0]}"})
expect("missing destination", seen["missingDestination"],
       {"error": 'Command copy_files_to_directory: argument "destination" is missing'})
expect("empty drag", seen["emptyDrag"], {"error": "No files to drag"})
expect("files in the folder", sorted(os.listdir(destination)), sorted(names + [f"{first_stem} (2){first_ext}"]))

out, back = seen["dragOut"], seen["dragBack"]
expect("drag out: outcome", out.get("outcome"), "dropped")
expect("drag out: reply", out.get("reply", {}).get("value", {}).get("result"), "Dropped")
expect("drag out: events", out.get("events"), ["Dropped"])
expect("drag out: drops on the main page", out.get("ownDrops"), [])
dropped = open(dropped_path).read().split() if os.path.exists(dropped_path) else None
expect("drag out: the drop window's files", dropped, [pathlib.Path(sources[0]).as_uri()])
expect("drag back: outcome", back.get("outcome"), "returned")
expect("drag back: events", back.get("events"), ["Dropped"])
expect("drag back: drops on the main page", back.get("ownDrops"), [[sources[0]]])
if failures:
    sys.exit("\n".join(failures) + f"\nseen: {json.dumps(seen)[:2000]}")
PY
echo "PASS"
