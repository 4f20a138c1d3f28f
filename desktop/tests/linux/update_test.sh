#!/usr/bin/env bash
# The updater in the real program (its test build: endpoint on a local HTTPS server made here
# with a throw-away authority, the fixtures' throw-away key): the main page's menu check offers
# the release, its download shows progress, and the verified package runs (it writes a marker).
# Each bad input (manifest, address, transport, signature, package) ends in "error" with nothing
# run and no package file left.
source "$(dirname "$0")/e2e_lib.sh"
: "${QUILLARBY_DESKTOP_UPDATE_PROBE:?}" "${QUILLARBY_UPDATER_TEST_CA:?}" "${QUILLARBY_UPDATER_TEST_PORT:?}"
e2e_setup
fixtures="$(cd "$(dirname "$0")/../updater/fixtures" && pwd)"
server_script="$(cd "$(dirname "$0")/../updater" && pwd)/update_test_server.py"

served="$E2E_DIR/served"
certificates="$E2E_DIR/certificates"
mkdir -p "$served/beta/updates" "$certificates"
cp "$fixtures/package.sh" "$served/package.sh"
mkdir -p "$served/tampered"
sed 's/update package ran/update package RAN/' "$fixtures/package.sh" >"$served/tampered/package.sh"
export QUILLARBY_TEST_UPDATE_MARKER="$E2E_DIR/marker"

# The servers live while this script holds their standard input open.
mkfifo "$E2E_DIR/server-input"
python3 "$server_script" openssl "$certificates" "$served" "$QUILLARBY_UPDATER_TEST_PORT" \
  <"$E2E_DIR/server-input" >"$E2E_DIR/ports.json" 2>"$E2E_DIR/server.log" &
E2E_PIDS="$E2E_PIDS $!"
exec 9>"$E2E_DIR/server-input"
e2e_wait_for 60 test -s "$E2E_DIR/ports.json" || e2e_fail "the HTTPS servers did not start: $(cat "$E2E_DIR/server.log")"
# The test build trusts the authority at this place in the build folder.
mkdir -p "$(dirname "$QUILLARBY_UPDATER_TEST_CA")"
cp "$certificates/ca.pem" "$QUILLARBY_UPDATER_TEST_CA"

probe="$E2E_DIR/probe.js"
python3 - "$probe" "$E2E_DIR/ports.json" "$fixtures" "$served/beta/updates/linux-x86_64.json" <<'PY'
import base64, json, sys
probe, ports_path, fixtures, manifest_path = sys.argv[1:]
ports = json.load(open(ports_path))
def url(path, server="main"):
    scheme = "http" if server == "plain" else "https"
    return f"{scheme}://127.0.0.1:{ports[server]}{path}"
def signature(name):
    return base64.b64encode(open(f"{fixtures}/{name}", "rb").read()).decode()
good = signature("package.sh.minisig")
def manifest(package_url=None, sig=good, version="0.1.8-beta.1", platform="linux-x86_64", **extra):
    entry = {"url": package_url or url("/package.sh")}
    if sig is not None:
        entry["signature"] = sig
    document = {"version": version, "notes": "Test release", "pub_date": "2026-12-01T10:00:00Z",
                "platforms": {platform: entry}}
    document.update(extra)
    return json.dumps(document)
scenarios = [
    ("malformed manifest", '{"version": "0.1.8-beta.1", "platforms": '),
    ("oversized manifest", manifest(notes="x" * 70000)),
    ("no entry for this platform", manifest(platform="windows-x86_64")),
    ("http package address", manifest(url("/package.sh", "plain"))),
    ("redirect to http", manifest(url("/redirect-http/package.sh"))),
    ("unknown authority", manifest(url("/package.sh", "unknown_ca"))),
    ("wrong host name", manifest(url("/package.sh", "wrong_host"))),
    ("longer than announced", manifest(url("/longer/package.sh"))),
    ("cut short", manifest(url("/short/package.sh"))),
    ("missing signature", manifest(sig=None)),
    ("garbled signature", manifest(sig=base64.b64encode(b"untrusted comment: x\ngarbage\n").decode())),
    ("wrong-key signature", manifest(sig=signature("package.sh.other-key.minisig"))),
    ("tampered package", manifest(url("/tampered/package.sh"))),
    ("signed for another version", manifest(sig=signature("package.sh.other-release.minisig"))),
    ("refused version", manifest(version="0.1.7-beta.2")),
    ("genuine", manifest(url("/redirect/2/package.sh"))),
]
config = {"manifestPath": manifest_path,
          "scenarios": [{"name": name, "manifest": text} for name, text in scenarios]}
with open(probe, "w") as out:
    out.write(f"const config = {json.dumps(config)};\n")
PY
cat "$(dirname "$0")/update_probe.js" >>"$probe"

QUILLARBY_DESKTOP_PROBE="$QUILLARBY_DESKTOP_UPDATE_PROBE" e2e_start_probe "$probe"
e2e_wait_for 200 test -f "$E2E_PROBE_RESULT" || e2e_fail "the page probe did not finish"
# The started package writes its marker a moment after the install answered.
e2e_wait_for 10 test -s "$QUILLARBY_TEST_UPDATE_MARKER" || true
import -window root "$QUILLARBY_ARTIFACTS/update.png" 2>/dev/null || true

python3 - "$E2E_PROBE_RESULT" "$QUILLARBY_TEST_UPDATE_MARKER" "$XDG_CACHE_HOME/com.quillarby.desktop/updates" <<'PY'
import json, os, sys
result_path, marker, packages = sys.argv[1:]
raw = json.load(open(result_path))
if not isinstance(raw, str):
    sys.exit(f"probe failed: {raw}")
seen = {entry["name"]: entry for entry in json.loads(raw)}
failures = []
def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, expected {wanted!r}")

failed_check = "Update failed. Retry"
failed_download = "Update failed. Retry \u00b7 0.1.8.01b"
check_failures = ["malformed manifest", "oversized manifest", "no entry for this platform",
                  "http package address", "missing signature", "garbled signature",
                  "wrong-key signature", "signed for another version"]
download_failures = ["redirect to http", "unknown authority", "wrong host name",
                     "longer than announced", "cut short", "tampered package"]
for name in check_failures:
    expect(f"{name}: after the check", seen[name].get("afterCheck"), failed_check)
    expect(f"{name}: never offered", any("Download and install" in t for t in seen[name]["shownByCheck"]), False)
for name in download_failures:
    expect(f"{name}: after the check", seen[name].get("afterCheck"), "Download and install\uff080.1.8.01b\uff09")
    expect(f"{name}: after the download", seen[name].get("afterInstall"), failed_download)
    expect(f"{name}: never installing", any("Opening installer" in t for t in seen[name]["shownByInstall"]), False)
expect("refused version", seen["refused version"].get("afterCheck"), "You are up to date \u00b7 0.1.7.02b")

genuine = seen["genuine"]
expect("genuine: after the check", genuine.get("afterCheck"), "Download and install\uff080.1.8.01b\uff09")
expect("genuine: after the install", genuine.get("afterInstall"), "You are up to date \u00b7 0.1.8.01b")
downloading = [t for t in genuine["shownByInstall"] if t.startswith("Downloading\uff080.1.8.01b\uff09 ")]
expect("genuine: the download's progress shown", bool(downloading) and all(t.endswith("%") for t in downloading), True)
expect("genuine: the installer step shown", "Opening installer\u2026 \u00b7 0.1.8.01b" in genuine["shownByInstall"], True)

lines = open(marker).read().splitlines() if os.path.exists(marker) else []
expect("the package ran once, as published", lines, ["update package ran"])
left = os.listdir(packages) if os.path.isdir(packages) else []
expect("package files left", left, [])
if failures:
    sys.exit("\n".join(failures) + f"\nseen: {json.dumps(seen)[:3000]}")
print("genuine release, as the menu showed it:", " | ".join(genuine["shownByCheck"] + genuine["shownByInstall"]))
PY
echo "PASS"
