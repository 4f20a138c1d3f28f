#!/usr/bin/env python3
"""How well the stand-in sidecar's "find similar" finds a sound's variants. Prints figures;
asserts nothing.

Over a real library (the game and system sounds that a few Debian packages ship), some sounds
get four variants made with sox: a gain change (-9 dB), a trim (10 % off each end), a small
pitch change (+60 cents) and added white noise (about 20 dB below the sound). The variants are
indexed together with the library; then, for each variant, find-similar runs on it and the
script counts how often its original is among the five best answers, per kind of variant and
overall. It also prints how long the background analysis took and the first find-similar's
time.

Usage: sidecar/bench/similarity.py [--install] [--originals N] [--seed N] [--keep DIR]
  --install  apt-get install the sound-data packages below and sox first (root).
Binary: QUILLARBY_SIDECAR_BIN (default: build/linux/sidecar/quillarby-sidecar).
"""

import argparse
import json
import os
import random
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_library import Sidecar  # noqa: E402  (the child process and its HTTP connection)

# Debian packages whose sounds make the library: system sounds and the sound effects of a few
# small games.
PACKAGES = ["sound-theme-freedesktop", "gnome-audio", "chromium-bsu-data", "lbreakout2-data",
            "alienblaster-data", "frozen-bubble-data", "pingus-data", "neverball-common",
            "xmoto-data", "hedgewars-data"]
TOOLS = ["sox", "libsox-fmt-all"]
AUDIO = (".wav", ".ogg", ".oga", ".flac", ".aif", ".aiff", ".au")
VARIANTS = ["gain", "trim", "pitch", "noise"]
MIN_SECONDS = 0.3
MAX_SECONDS = 20.0


def installed(package):
    return subprocess.run(["dpkg", "-s", package], capture_output=True).returncode == 0


def package_files(package):
    listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split("\n")
    return [path for path in listed if path.lower().endswith(AUDIO) and os.path.isfile(path)]


def seconds_of(path):
    out = subprocess.run(["soxi", "-D", path], capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return None


def rms_amplitude(path):
    out = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True).stderr
    match = re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", out)
    if not match or match.group(1) == "-inf":
        return None
    return 10 ** (float(match.group(1)) / 20)


def sox(*args):
    subprocess.run(["sox", "-q", *args], check=True, capture_output=True)


def make_variants(original, folder, stem, seconds):
    """The four variants of one sound, as WAVE files in `folder`; answers kind → path."""
    made = {}
    paths = {kind: os.path.join(folder, f"{stem} {kind}.wav") for kind in VARIANTS}
    sox(original, paths["gain"], "gain", "-9")
    sox(original, paths["trim"], "trim", f"{0.1 * seconds:.4f}", f"={0.9 * seconds:.4f}")
    sox(original, paths["pitch"], "pitch", "60")
    level = rms_amplitude(original)
    if level:
        noise = os.path.join(folder, f".{stem} noise-only.wav")
        sox(original, noise, "synth", "whitenoise", "vol", f"{0.1 * level:.6f}")
        sox("-m", "-v", "1", original, "-v", "1", noise, paths["noise"])
        os.remove(noise)
    for kind, path in paths.items():
        if os.path.exists(path):
            made[kind] = path
    return made


def wait_for_analysis(sidecar):
    """Waits until the latest analysis run is over; answers its status."""
    while True:
        job = sidecar.json("/sound-library/embedding-backfill/status")["job"]
        if job and not job["running"]:
            return job
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--install", action="store_true")
    parser.add_argument("--originals", type=int, default=60)
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--keep", help="build the library in this folder and keep it")
    args = parser.parse_args()

    if args.install:
        missing = [p for p in TOOLS + PACKAGES if not installed(p)]
        if missing:
            subprocess.run(["apt-get", "install", "-y", "-qq", *missing], check=True,
                           env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
    if shutil.which("sox") is None:
        sys.exit("sox is missing: run with --install (or apt-get install sox libsox-fmt-all)")

    work = args.keep or tempfile.mkdtemp(prefix="quillarby-similarity-")
    library = os.path.join(work, "library")
    app = os.path.join(work, "app")
    shutil.rmtree(library, ignore_errors=True)
    shutil.rmtree(app, ignore_errors=True)
    os.makedirs(app)

    # The library: every audio file of the packages that are installed, copied under its package.
    used = {}
    sounds = []
    for package in PACKAGES:
        if not installed(package):
            continue
        files = package_files(package)
        used[package] = len(files)
        for path in files:
            target = os.path.join(library, "sounds", package, os.path.relpath(path, "/usr/share"))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(path, target)
            sounds.append(target)
    print("packages used:", ", ".join(f"{p} ({n} sounds)" for p, n in used.items()) or "none")
    print("not installed:", ", ".join(p for p in PACKAGES if p not in used) or "none")
    if not sounds:
        sys.exit("no sounds: install the packages (--install)")

    rng = random.Random(args.seed)
    candidates = sorted(sounds)
    rng.shuffle(candidates)
    originals = []
    for path in candidates:
        seconds = seconds_of(path)
        if seconds and MIN_SECONDS <= seconds <= MAX_SECONDS:
            originals.append((path, seconds))
        if len(originals) == args.originals:
            break
    variants_folder = os.path.join(library, "variants")
    os.makedirs(variants_folder)
    variants = []  # (kind, variant path, original path)
    for number, (path, seconds) in enumerate(originals):
        stem = f"{number:03d} {os.path.splitext(os.path.basename(path))[0]}"
        for kind, made in make_variants(path, variants_folder, stem, seconds).items():
            variants.append((kind, made, path))
    print(f"library: {len(sounds)} sounds, {len(originals)} of them with {len(variants)} variants"
          f" ({', '.join(VARIANTS)})")

    started = time.perf_counter()
    sidecar = Sidecar(app, [library])
    try:
        databases = sidecar.wait_until_indexed()
        indexed = time.perf_counter()
        print(f"indexed {sum(d['asset_count'] for d in databases)} sounds in {indexed - started:.1f} s")
        analysis = wait_for_analysis(sidecar)
        print(f"background analysis: {analysis['current']} of {analysis['total']} sounds in "
              f"{time.perf_counter() - indexed:.1f} s after indexing, "
              f"{len(analysis['failures'])} could not be analysed")

        db = sqlite3.connect(os.path.join(app, "sidecar", "sidecar.sqlite3"))
        ids = {path: id for id, path in db.execute("SELECT id, path FROM sound_assets")}
        db.close()
        real = {os.path.realpath(p): i for p, i in ids.items()}

        def id_of(path):
            return ids.get(path) or real.get(os.path.realpath(path))

        hits = {kind: [0, 0] for kind in VARIANTS}
        times = []
        for kind, variant, original in variants:
            variant_id, original_id = id_of(variant), id_of(original)
            if variant_id is None or original_id is None:
                continue
            start = time.perf_counter()
            answer = sidecar.json(f"/sound-library/assets/{variant_id}/similar?top=5")
            times.append((time.perf_counter() - start) * 1000)
            top = [record["id"] for record in answer["records"]]
            hits[kind][1] += 1
            if original_id in top:
                hits[kind][0] += 1
        print("original in the variant's top 5 of find-similar:")
        for kind in VARIANTS:
            found, total = hits[kind]
            share = 100.0 * found / total if total else 0.0
            print(f"  {kind:6s} {found:3d} / {total:3d}  {share:5.1f} %")
        found = sum(h[0] for h in hits.values())
        total = sum(h[1] for h in hits.values())
        print(f"  overall {found:3d} / {total:3d}  {100.0 * found / max(1, total):5.1f} %")
        if times:
            first = times[0]
            times.sort()
            print(f"find-similar: first {first:.1f} ms, median {times[len(times) // 2]:.1f} ms,"
                  f" slowest {times[-1]:.1f} ms")
    finally:
        sidecar.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
