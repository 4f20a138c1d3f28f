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


def check_still_picture(checks, png_path):
    width, height, rows = read_png(png_path)
    checks.equal("png size", (width, height), (320, 240))
    wrong = [(x, y, rows[y][x]) for y in range(height) for x in range(width)
             if rows[y][x] != still_pixel(x, y)]
    checks.equal("pixels that differ from the painted picture", wrong[:5], [])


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
        self.frozen_fixture = os.path.join(plugins, "clap_fixture_frozen.clap")
        self.x86_fixture = os.path.join(plugins, "x86_fixture.clap")
        self.entry_fails_fixture = os.path.join(plugins, "entry_fails_fixture.clap")
        self.missing_dependency_fixture = os.path.join(plugins, "missing_dependency_fixture.clap")
        self.vst2_fixture = os.path.join(plugins, "vst2_fixture.dll")
        self.vst2_main_only = os.path.join(plugins, "vst2_fixture_main_only.dll")
        self.vst3_fixture = os.path.join(plugins, "vst3_fixture.vst3")
        self.vst3_bundle = os.path.join(plugins, "Fixture.vst3")
        self.vst3_init_fails = os.path.join(plugins, "vst3_fixture_init_fails.vst3")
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

    def fixture_log(self):
        """Points the VST3 test plug-in's call log into this case's folder; returns a reader."""
        log = self.path("fixture.log")
        os.environ["QUILLARBY_VST3_FIXTURE_LOG"] = self.win(log)

        def read_and_clear():
            if not os.path.exists(log):
                return []
            with open(log, encoding="utf-8") as f:
                lines = f.read().splitlines()
            os.remove(log)
            return lines
        return read_and_clear

    def result(self, name="result.json"):
        with open(self.path(name), "rb") as f:
            raw = f.read()
        self.checks.true("result file has no line break", b"\n" not in raw and b"\r" not in raw)
        return json.loads(raw)

    def vst2_module(self, file_name, source=None):
        """The VST2 test plug-in copied under a file name that picks its behaviour."""
        copy = self.path(file_name)
        shutil.copy(source or self.vst2_fixture, copy)
        return self.win(copy)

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
    check_still_picture(h.checks, h.path("editor.png"))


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
    # The module hangs for good, so a long limit costs nothing but the wait; a heavily loaded
    # machine took more than ten seconds to start wine and reach the module.
    rc = h.run(["--result", h.win(h.path("result.json")), "--enumerate", h.win(h.hang_fixture),
                "--timeout-ms", "30000"])
    h.checks.equal("exit code, hanging module", rc, 124)
    with open(h.path("result.json"), "rb") as f:
        h.checks.equal("placeholder, hanging module", f.read(), placeholder % b"module_initialize")

    # The frozen build's editor never returns from its first timer, which the host drives only
    # while it captures: the watchdog fires in the render stage however long start-up took.
    args = capture_args(h, "quillarby.test.animated")
    args[args.index("--capture") + 1] = h.win(h.frozen_fixture)
    rc = h.run(["--result", h.win(h.path("render.json")), "--timeout-ms", "30000"] + args)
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


def case_load_failed(h):
    # The entry point refuses (DllMain answers FALSE) and a module whose imported DLL is absent:
    # neither is a missing file or a foreign architecture.
    h.expect_failure(["--enumerate", h.win(h.entry_fails_fixture)], "load_failed", "module_load")
    alone = h.path("missing_dependency_fixture.clap")
    shutil.copyfile(h.missing_dependency_fixture, alone)
    h.expect_failure(["--enumerate", h.win(alone)], "load_failed", "module_load")
    h.expect_failure(["--capture", h.win(alone), "--class-id", "quillarby.test.still", "--output",
                      h.win(h.path("editor.png"))], "load_failed", "module_load")
    h.checks.true("no picture after a failed load", not os.path.exists(h.path("editor.png")))


def case_wrong_desktop(h):
    fixture = h.win(h.fixture)
    h.expect_failure(["--enumerate", fixture], "desktop_unavailable", "startup", desktop="inherit")
    h.expect_failure(["--enumerate", fixture], "desktop_unavailable", "startup",
                     desktop="quillarbycapture_lower")
    h.expect_failure(["--enumerate", fixture, "--settle-ms", "799"], "invalid_settle_time",
                     "startup")

# --- VST2 ---

def vst2_id(four_chars):
    """A VST2 class id from its four characters, in unsigned decimal."""
    return str(int.from_bytes(four_chars.encode(), "big"))


def vst2_class(four_chars, name, category="Fx", vendor="Quillarby Tests"):
    return {"classId": vst2_id(four_chars), "name": name, "vendor": vendor, "category": category,
            "version": ""}


def vst2_capture_args(h, module, class_id, settle="800"):
    return ["--capture", module, "--class-id", class_id, "--output", h.win(h.path("editor.png")),
            "--settle-ms", settle]


def case_vst2_enumerate(h):
    listings = [
        (h.vst2_module("Still.dll"), [vst2_class("QSti", "Test Still")]),
        (h.vst2_module("Still Main Only.dll", h.vst2_main_only), [vst2_class("QSti", "Test Still")]),
        (h.vst2_module("flat.dll"),
         [vst2_class("QFlt", "Test Flat Product", "Instrument|Synth", vendor="")]),
        (h.vst2_module("shell.dll"),
         [vst2_class("QSa1", "Shell Still"), vst2_class("QSa2", "Shell Resize")]),
    ]
    for module, classes in listings:
        h.runs += 1
        name = f"result{h.runs}.json"
        rc = h.run(["--result", h.win(h.path(name)), "--enumerate", module])
        h.checks.equal(f"exit code of {module}", rc, 0)
        result = h.result(name)
        h.checks.equal("keys", list(result.keys()),
                       ["schema", "status", "classes", "stage", "metrics"])
        h.checks.equal(f"classes of {module}", result.get("classes"), classes)
        h.checks.equal("stage", result.get("stage"), "component_initialize")
        h.checks.equal("stage times", [k for k in result["metrics"] if k.endswith("Ms")][1:],
                       ["component_createMs", "component_initializeMs", "module_loadMs",
                        "startupMs"])


def case_vst2_legacy_names(h):
    """A name in a legacy code page is written as its own bytes, a full buffer cut at 255."""
    rc = h.run(["--result", h.win(h.path("result.json")), "--enumerate",
                h.vst2_module("legacy.dll")])
    h.checks.equal("exit code", rc, 0)
    with open(h.path("result.json"), "rb") as f:
        raw = f.read()
    record = (b'[{"classId":"' + vst2_id("QLgc").encode() + b'","name":"Caf\xe9 M\xfcnchen \x80",'
              b'"vendor":"' + b"V" * 255 + b'","category":"Fx","version":""}]')
    h.checks.true("record with the plug-in's own bytes: " + repr(raw[:160]), record in raw)
    result = json.loads(raw.decode("latin-1"))
    h.checks.equal("whole file", (result["status"], result["stage"]),
                   ("ok", "component_initialize"))
    check_metrics_keys(h.checks, result)


def case_vst2_capture(h):
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               vst2_capture_args(h, h.vst2_module("still.dll"), vst2_id("QSti")))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("keys", list(result.keys()),
                   ["schema", "status", "classes", "width", "height", "method", "stage",
                    "metrics"])
    h.checks.equal("classes", result["classes"], [vst2_class("QSti", "Test Still")])
    h.checks.equal("size", (result["width"], result["height"]), (320, 240))
    h.checks.equal("stage", result["stage"], "teardown")
    metrics = result["metrics"]
    check_metrics_keys(h.checks, result)
    h.checks.true("stable", metrics["maxStable"] >= 2)
    h.checks.equal("early matches final", metrics["earlyMatchesFinal"], True)
    h.checks.equal("stage times", [k for k in metrics if k.endswith("Ms")][1:],
                   ["component_createMs", "component_initializeMs", "encodeMs", "module_loadMs",
                    "renderMs", "startupMs", "teardownMs", "view_attachedMs", "view_createMs"])
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (320, 240))
    wrong = [(x, y, rows[y][x]) for y in range(height) for x in range(width)
             if rows[y][x] != still_pixel(x, y)]
    h.checks.equal("pixels that differ from the painted picture", wrong[:5], [])


def case_vst2_capture_shell(h):
    """A shell class opened by id: no rectangle (an 800 x 600 window), then a size asked for
    from a plug-in thread and applied by the first tick."""
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               vst2_capture_args(h, h.vst2_module("shell.dll"), vst2_id("QSa2")))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("classes", result.get("classes"), [vst2_class("QSa2", "Shell Resize")])
    h.checks.equal("size", (result.get("width"), result.get("height")), (400, 300))
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (400, 300))
    h.checks.equal("picture", rows[10][10], still_pixel(10, 10))
    h.checks.equal("area beyond the picture", rows[290][390], (250, 200, 0, 255))


def case_vst2_failures(h):
    still = h.vst2_module("still.dll")
    not_vst2 = h.path("not_vst2.dll")
    shutil.copy(h.fixture, not_vst2)
    h.expect_failure(["--enumerate", h.win(not_vst2)], "not_vst2", "module_load")
    h.expect_failure(["--enumerate", h.vst2_module("badmagic.dll")], "component_failed",
                     "component_create")
    # The C library's conversion on Windows: a trailing letter, or minus one read modulo 2^64,
    # fails the id; a value beyond 64 bits is the conversion's own error.
    for class_id, code in [(vst2_id("QSti") + "x", "invalid_class_id"), ("-1", "invalid_class_id"),
                           ("99999999999999999999", "host_error")]:
        h.expect_failure(vst2_capture_args(h, still, class_id), code, "module_load")
    args = vst2_capture_args(h, still, "")
    del args[2:4]
    result = h.expect_failure(args, "host_error", "module_load")
    h.checks.true("no diagnostic in a host_error", "diagnostic" not in result)
    h.expect_failure(vst2_capture_args(h, still, vst2_id("QStx")), "class_not_found",
                     "component_initialize")
    # A leading blank and plus sign are accepted: the id matches and the run goes on.
    h.expect_failure(vst2_capture_args(h, h.vst2_module("noeditor.dll"), " +" + vst2_id("QNoE")),
                     "no_editor", "component_initialize")


def case_vst2_editor_failures(h):
    h.expect_failure(vst2_capture_args(h, h.vst2_module("zerorect.dll"), vst2_id("QZro")),
                     "invalid_dimensions", "view_create")
    h.expect_failure(vst2_capture_args(h, h.vst2_module("badresize.dll"), vst2_id("QBad")),
                     "invalid_dimensions", "render")
    h.expect_failure(vst2_capture_args(h, h.vst2_module("flat.dll"), vst2_id("QFlt")),
                     "capture_empty", "render")
    result = h.expect_failure(vst2_capture_args(h, h.vst2_module("dialog.dll"), vst2_id("QDlg")),
                              "plugin_dialog", "render")
    h.checks.true("diagnostic names the dialog: " + result.get("diagnostic", ""),
                  result.get("diagnostic", "").startswith(
                      "QuillarbyTestVst2Editor / Fixture Dialog / "))
    h.checks.true("no picture written", not os.path.exists(h.path("editor.png")))


# --- VST3 ---

def vst3_class(number, name, vendor, category):
    return {"classId": "51A1C0DE00014E5F8A7B00000000000" + str(number), "name": name,
            "vendor": vendor, "category": category, "version": "1.0.0"}


VST3_CLASSES = [
    vst3_class(1, "Test Still", "Quillarby Tests", "Fx|Analyzer"),
    vst3_class(2, "Test Animated \u266a", "Quillarby Tests", "Instrument|Synth"),
    vst3_class(3, "Test Flat", "Quillarby Factory", "Fx"),
    vst3_class(4, "Test Dialog", "Quillarby Tests", "Fx|Analyzer"),
    vst3_class(5, "Test Small", "Quillarby Tests", "Fx"),
    vst3_class(6, "Test Attach Fails", "Quillarby Tests", "Fx"),
]
VST3_STILL = VST3_CLASSES[0]["classId"]

# What the test plug-in logs of a whole capture, set-up and teardown, in order.
VST3_CAPTURE_LOG = [
    "InitDll", "GetPluginFactory", "factory.setHostContext",
    "factory.createInstance component", "created-component.release",
    "component.initialize Quillarby Plugin Host",
    "component.getControllerClassId", "factory.createInstance controller",
    "created-controller.release", "controller.initialize",
    "controller.setComponentHandler handler 0",
    "component.connect", "controller.notify fixture.hello 42 25 hi xyz", "controller.connect",
    "component.getState 7 7 4 7", "controller.setComponentState QSTATE1",
    "processor.setupProcessing 0 0 64 48000", "component.setActive 1",
    "controller.createView editor", "view.isPlatformTypeSupported HWND", "view.getSize",
    "view.setFrame frame", "frame.resizeView 10x10 -2147024809", "view.attached HWND",
    "view.getSize", "view.onSize 320x240",
    # teardown
    "view.removed", "view.setFrame null", "view.release", "view.freed",
    "component.disconnect", "controller.disconnect",
    "component-connection.release", "controller-connection.release",
    "controller.setComponentHandler null", "controller.terminate",
    "controller.release", "controller.freed",
    "component.setActive 0", "processor.release", "component.terminate",
    "component.release", "component.freed",
    "factory.freed", "ExitDll",
]


def vst3_capture_args(h, class_id, settle="800", module=None):
    return ["--capture", h.win(module or h.vst3_fixture), "--class-id", class_id, "--output",
            h.win(h.path("editor.png")), "--settle-ms", settle]


def case_vst3_enumerate(h):
    read_log = h.fixture_log()
    for module in [h.vst3_fixture, h.vst3_bundle]:
        rc = h.run(["--result", h.win(h.path("result.json")), "--enumerate", h.win(module)])
        h.checks.equal(f"exit code of {module}", rc, 0)
        result = h.result()
        h.checks.equal("keys", list(result.keys()),
                       ["schema", "status", "classes", "stage", "metrics"])
        h.checks.equal("classes", result["classes"], VST3_CLASSES)
        h.checks.equal("stage", result["stage"], "factory")
        check_metrics_keys(h.checks, result)
        h.checks.equal("plug-in calls", read_log(),
                       ["InitDll", "GetPluginFactory", "factory.setHostContext", "factory.freed",
                        "ExitDll"])
        os.remove(h.path("result.json"))


def case_vst3_capture_still(h):
    read_log = h.fixture_log()
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               vst3_capture_args(h, VST3_STILL, module=h.vst3_bundle))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("keys", list(result.keys()),
                   ["schema", "status", "classes", "width", "height", "method", "stage",
                    "metrics"])
    h.checks.equal("size", (result["width"], result["height"]), (320, 240))
    h.checks.equal("stage", result["stage"], "teardown")
    h.checks.equal("classes", result["classes"], VST3_CLASSES)
    metrics = result["metrics"]
    check_metrics_keys(h.checks, result)
    h.checks.true("stable", metrics["maxStable"] >= 2)
    h.checks.equal("animated", metrics["animatedFrame"], False)
    for stage in ["factory", "component_create", "component_initialize", "controller_create",
                  "controller_handler", "connection", "component_state", "processor_setup",
                  "view_create", "view_attach", "view_frame", "view_attached", "view_size",
                  "render", "encode", "teardown"]:
        h.checks.true(f"{stage} time reported", f"{stage}Ms" in metrics)
    check_still_picture(h.checks, h.path("editor.png"))
    h.checks.equal("plug-in calls in order", read_log(), VST3_CAPTURE_LOG)


def case_vst3_capture_animated(h):
    rc = h.run(["--result", h.win(h.path("result.json"))] +
               vst3_capture_args(h, VST3_CLASSES[1]["classId"], settle="2200"))
    h.checks.equal("exit code", rc, 0)
    result = h.result()
    h.checks.equal("animated", result["metrics"]["animatedFrame"], True)
    width, height, rows = read_png(h.path("editor.png"))
    h.checks.equal("png size", (width, height), (320, 240))
    h.checks.equal("still part of the picture", rows[10][10], still_pixel(10, 10))


def case_vst3_capture_flat(h):
    h.expect_failure(vst3_capture_args(h, VST3_CLASSES[2]["classId"]), "capture_empty", "render")
    h.checks.true("no picture written", not os.path.exists(h.path("editor.png")))


def case_vst3_capture_dialog(h):
    result = h.expect_failure(vst3_capture_args(h, VST3_CLASSES[3]["classId"]), "plugin_dialog",
                              "render")
    h.checks.true("diagnostic names the dialog: " + result.get("diagnostic", ""),
                  result.get("diagnostic", "").startswith(
                      "QuillarbyVst3TestEditor / Fixture Dialog / "))


def case_vst3_failures(h):
    read_log = h.fixture_log()
    h.expect_failure(vst3_capture_args(h, VST3_CLASSES[4]["classId"]), "invalid_dimensions",
                     "render")
    h.checks.true("a 16 x 16 editor gets no onSize", "view.onSize 16x16" not in read_log())

    h.expect_failure(vst3_capture_args(h, VST3_CLASSES[5]["classId"]), "attach_failed",
                     "view_attached")
    calls = read_log()
    h.checks.equal("nothing undone after a failure",
                   [c for c in calls if c.endswith(("removed", "terminate", "freed", "ExitDll"))],
                   [])

    h.expect_failure(vst3_capture_args(h, VST3_STILL.lower()), "class_not_found", "factory")
    h.checks.true("lower-case id creates nothing",
                  "factory.createInstance component" not in read_log())

    h.expect_failure(["--enumerate", h.win(h.vst3_init_fails)], "init_failed", "module_load")
    h.checks.equal("calls of a failing InitDll", read_log(), ["InitDll"])

    plain_dll = h.path("Plain.vst3")
    shutil.copy(h.fixture, plain_dll)
    h.expect_failure(["--enumerate", h.win(plain_dll)], "not_vst3", "factory")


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
