#!/usr/bin/env python3
"""Runs the plug-in host under wine for one named case and checks its exit code, result file and
PNG against what the test plug-in paints.

Usage: host_cases.py --build DIR --wine-run SCRIPT CASE
"""

import argparse
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_reader import read_png  # noqa: E402

STILL_CLASSES = [
    {"classId": "quillarby.test.still", "name": "Test Still", "vendor": "Quillarby Tests",
     "category": "Fx|audio-effect|analyzer", "version": "1.0.0"},
    {"classId": "quillarby.test.animated", "name": "Test Animated", "vendor": "Quillarby Tests",
     "category": "Instrument|Synth|instrument|synthesizer", "version": "1.0.0"},
    {"classId": "quillarby.test.flat", "name": "Test Flat", "vendor": "", "category": "Fx",
     "version": ""},
    {"classId": "quillarby.test.dialog", "name": "Test Dialog", "vendor": "Quillarby Tests",
     "category": "Fx|audio-effect|analyzer", "version": "1.0.0"},
    {"classId": "quillarby.test.restless", "name": "Test Restless", "vendor": "Quillarby Tests",
     "category": "Fx|audio-effect|analyzer", "version": "1.0.0"},
]
METRIC_COUNTERS = ["frames", "readableFrames", "nonblankFrames", "maxStable", "width", "height",
                   "earlyStableMs", "earlyMatchesFinal", "animatedFrame"]


def still_pixel(x, y):
    """The colour the still editor paints at (x, y), as PNG RGBA."""
    if 140 <= x < 180 and 100 <= y < 140:
        return (0, 0, 0, 255)
    if y < 120:
        return (200, 30, 30, 255) if x < 160 else (30, 160, 60, 255)
    return (40, 60, 200, 255) if x < 160 else (230, 230, 230, 255)


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}: expected {expected!r}, got {actual!r}")

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


class Harness:
    def __init__(self, args, case):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.work_name = case
        self.work = os.path.join(self.build, "plugin_host", "wine_cases", case)
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.host = os.path.join(self.build, "plugin_host", "src", "windows",
                                 "Quillarby Plugin Host.exe")
        self.launcher = os.path.join(self.build, "plugin_host", "tests", "wine",
                                     "capture_launcher.exe")
        plugins = os.path.join(self.build, "plugin_host", "testplugins")
        self.fixture = os.path.join(plugins, "clap_fixture.clap")
        self.hang_fixture = os.path.join(plugins, "clap_fixture_hang.clap")
        self.x86_fixture = os.path.join(plugins, "x86_fixture.clap")
        self.checks = Checks()
        self.runs = 0

    @staticmethod
    def win(path):
        """The wine path of a Linux path (the Z: drive maps the root)."""
        return "Z:" + os.path.abspath(path).replace("/", "\\")

    def path(self, name):
        return os.path.join(self.work, name)

    def run(self, host_args, desktop="private", direct=False):
        """Runs the host through the launcher (or directly) and returns its exit code."""
        program = [self.host] if direct else [self.launcher, desktop, self.win(self.host)]
        # Output goes to a file, not a pipe: wine's helper processes outlive the run and would
        # hold a pipe open.
        with open(os.path.join(self.work, "..", self.work_name + ".log"), "ab") as log:
            completed = subprocess.run([self.args.wine_run] + program + host_args,
                                       stdout=log, stderr=log, timeout=120)
        return completed.returncode

    def result(self, name="result.json"):
        with open(self.path(name), "rb") as f:
            raw = f.read()
        self.checks.true("result file has no line break", b"\n" not in raw and b"\r" not in raw)
        return json.loads(raw)

    def expect_failure(self, host_args, code, stage, desktop="private", exit_code=1):
        self.runs += 1
        name = f"result{self.runs}.json"
        rc = self.run(["--result", self.win(self.path(name))] + host_args, desktop)
        self.checks.equal("exit code", rc, exit_code)
        result = self.result(name)
        self.checks.equal("status", result.get("status"), "error")
        self.checks.equal("code", result.get("code"), code)
        self.checks.equal("stage", result.get("stage"), stage)
        return result


def check_metrics_keys(checks, result):
    keys = list(result["metrics"].keys())
    checks.equal("metric counters", keys[:len(METRIC_COUNTERS)], METRIC_COUNTERS)
    stage_keys = keys[len(METRIC_COUNTERS):]
    checks.equal("stage keys in byte order", stage_keys, sorted(stage_keys, key=str.encode))


def capture_args(h, class_id, settle="800"):
    return ["--capture", h.win(h.fixture), "--class-id", class_id, "--output",
            h.win(h.path("editor.png")), "--settle-ms", settle]


def case_prepare_prefix(h):
    h.checks.equal("exit code without arguments", h.run([], direct=True), 2)


def case_refused_runs(h):
    kept = h.path("existing.json")
    with open(kept, "w") as f:
        f.write("keep")
    fixture = h.win(h.fixture)
    runs = [
        [],
        ["--enumerate", fixture],
        ["--result", "result.json", "--enumerate", fixture],
        ["--result", "C:result.json", "--enumerate", fixture],
        ["--result", h.win(kept), "--enumerate", fixture],
        ["--result", h.win(h.path("result.json")), "--enumerate"],
    ]
    for host_args in runs:
        h.checks.equal(f"exit code of {host_args}", h.run(host_args), 2)
    h.checks.equal("files left", sorted(os.listdir(h.work)), ["existing.json"])
    with open(kept) as f:
        h.checks.equal("existing file untouched", f.read(), "keep")


def case_enumerate(h):
    rc = h.run(["--result", h.win(h.path("result.json")), "--enumerate", h.win(h.fixture)])
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("keys", list(result.keys()), ["schema", "status", "classes", "stage", "metrics"])
    h.checks.equal("status", result["status"], "ok")
    h.checks.equal("classes", result["classes"], STILL_CLASSES)
    h.checks.equal("stage", result["stage"], "module_initialize")
    check_metrics_keys(h.checks, result)
    h.checks.equal("stage times", [k for k in result["metrics"] if k.endswith("Ms")][1:],
                   ["module_initializeMs", "module_loadMs", "startupMs"])
    h.checks.true("counters are zero", all(not result["metrics"][k] for k in METRIC_COUNTERS))


def case_capture_still(h):
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               capture_args(h, "quillarby.test.still"))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("keys", list(result.keys()),
                   ["schema", "status", "classes", "width", "height", "method", "stage",
                    "metrics"])
    h.checks.equal("status", result["status"], "ok")
    h.checks.equal("size", (result["width"], result["height"]), (320, 240))
    h.checks.equal("method", result["method"], "private-desktop-printwindow")
    h.checks.equal("stage", result["stage"], "teardown")
    h.checks.equal("classes", result["classes"], STILL_CLASSES)
    metrics = result["metrics"]
    check_metrics_keys(h.checks, result)
    h.checks.true("at least four frames", metrics["frames"] >= 4)
    h.checks.true("every frame readable and not blank",
                  metrics["frames"] == metrics["readableFrames"] == metrics["nonblankFrames"])
    h.checks.true("stable", metrics["maxStable"] >= 2)
    h.checks.true("early frame taken", metrics["earlyStableMs"] >= 800)
    h.checks.equal("early matches final", metrics["earlyMatchesFinal"], True)
    h.checks.equal("animated", metrics["animatedFrame"], False)
    for stage in ["component_create", "component_initialize", "encode", "module_initialize",
                  "module_load", "render", "startup", "teardown", "view_attached", "view_create"]:
        h.checks.true(f"{stage} time reported", f"{stage}Ms" in metrics)
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (320, 240))
    wrong = [(x, y, rows[y][x]) for y in range(height) for x in range(width)
             if rows[y][x] != still_pixel(x, y)]
    h.checks.equal("pixels that differ from the painted picture", wrong[:5], [])


def case_capture_visible(h):
    rc = h.run(["--result", h.win(h.path("result.json")), "--desktop-mode", "visible"] +
               capture_args(h, "quillarby.test.still"), desktop="inherit")
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("method", result.get("method"), "normal-desktop-printwindow")
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (320, 240))
    h.checks.equal("centre pixel", rows[120][160], still_pixel(160, 120))
    h.checks.equal("corner pixel", rows[239][319], still_pixel(319, 239))


def case_capture_animated(h):
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               capture_args(h, "quillarby.test.animated", settle="2200"))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("status", result["status"], "ok")
    h.checks.equal("animated", result["metrics"]["animatedFrame"], True)
    h.checks.true("eight or more non-blank frames", result["metrics"]["nonblankFrames"] >= 8)
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (320, 240))
    h.checks.equal("still part of the picture", rows[10][10], still_pixel(10, 10))


def case_capture_flat(h):
    result = h.expect_failure(capture_args(h, "quillarby.test.flat"), "capture_empty", "render")
    h.checks.equal("diagnostic", result.get("diagnostic"), "")
    metrics = result["metrics"]
    h.checks.equal("non-blank frames", metrics["nonblankFrames"], 0)
    h.checks.true("ten readable frames before the early stop", metrics["readableFrames"] >= 10)
    h.checks.true("no picture written", not os.path.exists(h.path("editor.png")))


def case_capture_restless(h):
    diagnostic_png = h.path("diagnostic.png")
    result = h.expect_failure(capture_args(h, "quillarby.test.restless") +
                              ["--diagnostic-frame", h.win(diagnostic_png)],
                              "capture_unstable", "render")
    metrics = result["metrics"]
    h.checks.true("every grab readable and not blank",
                  metrics["frames"] == metrics["readableFrames"] == metrics["nonblankFrames"] > 8)
    h.checks.equal("never stable", metrics["maxStable"], 0)
    h.checks.true("no output picture", not os.path.exists(h.path("editor.png")))
    width, height, rows = read_png(diagnostic_png)
    h.checks.equal("diagnostic png size", (width, height), (320, 240))
    h.checks.equal("fixed half of the last frame", rows[10][10][:3], still_pixel(10, 10)[:3])
    h.checks.true("alpha kept as printed, not made opaque",
                  any(rows[y][x][3] != 255 for y in range(0, 240, 16) for x in range(0, 320, 16)))


def case_capture_dialog(h):
    result = h.expect_failure(capture_args(h, "quillarby.test.dialog"), "plugin_dialog", "render")
    h.checks.true("diagnostic names the dialog: " + result.get("diagnostic", ""),
                  result.get("diagnostic", "").startswith("QuillarbyTestEditor / Fixture Dialog / ")
                  and result["diagnostic"].endswith("; "))


def case_output_paths(h):
    with open(h.path("editor.png"), "w") as f:
        f.write("old")
    h.expect_failure(capture_args(h, "quillarby.test.still"), "invalid_output", "view_attached")
    with open(h.path("editor.png")) as f:
        h.checks.equal("existing output untouched", f.read(), "old")

    missing_folder = h.path("no_such_folder")
    args = capture_args(h, "quillarby.test.still")
    args[args.index("--output") + 1] = h.win(os.path.join(missing_folder, "editor.png"))
    h.expect_failure(args, "output_unwritable", "encode")
    h.checks.true("no folder or file made", not os.path.exists(missing_folder))


def case_watchdog(h):
    placeholder = b'{"schema":1,"status":"error","code":"process_exited","stage":"%s"}'
    rc = h.run(["--result", h.win(h.path("result.json")), "--enumerate", h.win(h.hang_fixture),
                "--timeout-ms", "3000"])
    h.checks.equal("exit code, hanging module", rc, 124)
    with open(h.path("result.json"), "rb") as f:
        h.checks.equal("placeholder, hanging module", f.read(), placeholder % b"module_initialize")

    # The animated editor keeps the capture loop busy for eight seconds.
    rc = h.run(["--result", h.win(h.path("render.json")), "--timeout-ms", "3000"] +
               capture_args(h, "quillarby.test.animated"))
    h.checks.equal("exit code, capture", rc, 124)
    with open(h.path("render.json"), "rb") as f:
        h.checks.equal("placeholder, capture", f.read(), placeholder % b"render")


def case_result_unwritable(h):
    missing_folder = h.path("no_such_folder")
    rc = h.run(["--result", h.win(os.path.join(missing_folder, "result.json")), "--enumerate",
                h.win(h.fixture)])
    h.checks.equal("exit code", rc, 3)
    h.checks.true("no folder or file made", not os.path.exists(missing_folder))


def case_module_forms(h):
    """Bundle folders and file names resolve and dispatch on the real file system."""
    def bundle(name, entries, arch="x86_64-win"):
        folder = os.path.join(h.path(name), "Contents", arch)
        os.makedirs(folder)
        for entry in entries:
            if entry.endswith("/"):
                os.makedirs(os.path.join(folder, entry))
            else:
                shutil.copy(h.x86_fixture, os.path.join(folder, entry))
        return h.win(h.path(name))

    cases = [
        (bundle("Only32.vst3", ["Only32.vst3"], arch="x86-win"), "unsupported_architecture"),
        (bundle("Two.vst3", ["A.vst3", "B.vst3/"]), "ambiguous_binary"),
        (bundle("Upper.vst3", ["Upper.VST3"]), "ambiguous_binary"),
        # one binary among other files: found and loaded (a 32-bit one, so the load refuses it)
        (bundle("One.clap", ["One.pdb", "helper.dll", "One.vst3"]), "unsupported_architecture"),
    ]
    for module, code in cases:
        h.expect_failure(["--enumerate", module], code, "module_load")

    upper = h.path("UPPER.CLAP")
    shutil.copy(h.fixture, upper)
    rc = h.run(["--result", h.win(h.path("upper.json")), "--enumerate", h.win(upper)])
    h.checks.equal("upper-case CLAP extension runs the CLAP loader", rc, 0)
    h.checks.equal("classes", h.result("upper.json").get("classes"), STILL_CLASSES)


def case_module_missing(h):
    h.expect_failure(["--enumerate", h.win(h.path("nothing.clap"))], "module_missing",
                     "module_load")


def case_unsupported_architecture(h):
    h.expect_failure(["--enumerate", h.win(h.x86_fixture)], "unsupported_architecture",
                     "module_load")


def case_wrong_desktop(h):
    fixture = h.win(h.fixture)
    h.expect_failure(["--enumerate", fixture], "desktop_unavailable", "startup", desktop="inherit")
    h.expect_failure(["--enumerate", fixture], "desktop_unavailable", "startup",
                     desktop="quillarbycapture_lower")
    h.expect_failure(["--enumerate", fixture, "--settle-ms", "799"], "invalid_settle_time",
                     "startup")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("case")
    args = parser.parse_args()
    case = globals().get("case_" + args.case)
    if case is None:
        print(f"unknown case {args.case}", file=sys.stderr)
        return 2
    harness = Harness(args, args.case)
    case(harness)
    for failure in harness.checks.failures:
        print("FAIL:", failure)
    return 1 if harness.checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
