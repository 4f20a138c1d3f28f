#!/usr/bin/env bash
# The sound library's file actions in the real program: "Send to folder" with Mono on opens GTK's
# folder dialog, which this script answers by typing the folder's path; the page renders the two
# selected stereo sounds, copies the mono renders there and toasts the count. "Reveal" reaches
# the file manager interface on a private session bus, where a test service owns the name and
# records the file's URI. The bus has no service folders, so nothing can be started by name.
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup
export NO_AT_BRIDGE=1

library="$E2E_DIR/library"
mkdir -p "$library"
python3 - "$library" <<'PY'
import math, struct, sys, wave
for name, frequency in (("Stereo Tone One.wav", 440), ("Stereo Tone Two.wav", 660)):
    with wave.open(f"{sys.argv[1]}/{name}", "wb") as out:
        out.setnchannels(2); out.setsampwidth(2); out.setframerate(48000)
        frames = bytearray()
        for i in range(24000):
            left = int(8000 * math.sin(2 * math.pi * frequency * i / 48000))
            frames += struct.pack("<hh", left, -left // 2)
        out.writeframes(bytes(frames))
PY
export QUILLARBY_SOUND_LIBRARY_DIRS="$library"
destination="$E2E_DIR/send-to"
mkdir -p "$destination"
stage_file="$E2E_DIR/stage"

# A private session bus of this test only.
bus_socket="$E2E_DIR/session-bus"
cat >"$E2E_DIR/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --nofork --nopidfile --config-file="$E2E_DIR/session-bus.conf" >"$E2E_DIR/bus.log" 2>&1 &
E2E_PIDS="$! $E2E_PIDS"
e2e_wait_for 10 test -S "$bus_socket" || e2e_fail "the private session bus did not start: $(cat "$E2E_DIR/bus.log")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$bus_socket"

revealed="$E2E_DIR/revealed.txt"
"$QUILLARBY_FILE_MANAGER_SERVICE" "$revealed" "$E2E_DIR/file-manager-ready" >"$E2E_DIR/file-manager.log" 2>&1 &
E2E_PIDS="$! $E2E_PIDS"
e2e_wait_for 10 test -f "$E2E_DIR/file-manager-ready" || e2e_fail "the test file manager did not own its name: $(cat "$E2E_DIR/file-manager.log")"

probe="$E2E_DIR/probe.js"
python3 - "$probe" "$stage_file" "$library" <<'PY'
import json, os, sys
probe, stage, library = sys.argv[1:]
names = sorted(name for name in os.listdir(library) if name.endswith(".wav"))
with open(probe, "w") as out:
    out.write(f"const config = {json.dumps({'names': names, 'stageFile': stage})};\n")
PY
cat "$(dirname "$0")/sound_actions_probe.js" >>"$probe"

e2e_start_probe "$probe"
e2e_wait_for 60 e2e_main_window || e2e_fail "no visible main window"

# The folder dialog: leave the recent files for a folder view, then type the path and accept.
folder_dialog() { xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Send audio to folder$'; }
e2e_wait_for 120 folder_dialog || e2e_fail "no folder dialog (stage: $(cat "$stage_file" 2>/dev/null); probe: $(cat "$E2E_PROBE_RESULT" 2>/dev/null))"
dialog="$(folder_dialog | head -1)"
xdotool windowactivate --sync "$dialog"
sleep 0.5
xdotool key --clearmodifiers alt+Home
sleep 0.5
xdotool key --clearmodifiers ctrl+l
sleep 0.3
xdotool type --delay 20 "$destination"
sleep 1
import -window root "$QUILLARBY_ARTIFACTS/send-to-folder-dialog.png"
xdotool key --clearmodifiers Return
e2e_wait_for 10 bash -c "! xdotool search --all --onlyvisible --pid $E2E_PID --name '^Send audio to folder$'" ||
  e2e_fail "the folder dialog did not take the typed folder"

e2e_wait_for 90 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish (stage: $(cat "$stage_file" 2>/dev/null))"
import -window root "$QUILLARBY_ARTIFACTS/sound-actions-revealed.png"

python3 - "$E2E_PROBE_RESULT" "$destination" "$library" "$revealed" <<'PY'
import json, os, pathlib, sys, wave
result_path, destination, library, revealed_path = sys.argv[1:]
raw = json.load(open(result_path))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = json.loads(raw)
failures = []
def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")

expect("send toast", seen["sendToast"], "Sent 2 audio files.")
copies = sorted(os.listdir(destination))
expect("copies", len(copies), 2)
stems = sorted(os.path.splitext(name)[0] for name in seen["sent"])
for stem, copy in zip(stems, copies):
    if not copy.startswith(stem) or not copy.endswith(".wav"):
        failures.append(f"copy {copy!r} is not a rendering of {stem!r}")
    with wave.open(os.path.join(destination, copy)) as sound:
        expect(f"channels of {copy}", sound.getnchannels(), 1)
        expect(f"frames of {copy}", sound.getnframes(), 24000)
expect("library untouched", sorted(os.listdir(library)), sorted(seen["sent"]))

expect("reveal toast", seen["revealToast"], f"Revealed {seen['revealed']} in File Explorer.")
calls = open(revealed_path).read().splitlines() if os.path.exists(revealed_path) else []
expect("file manager calls", calls, ["ShowItems " + pathlib.Path(library, seen["revealed"]).as_uri()])
if failures:
    sys.exit("\n".join(failures) + f"\nseen: {json.dumps(seen)}")
PY
echo "PASS"
