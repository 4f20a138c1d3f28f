#!/usr/bin/env python3
"""Figures of the stand-in sidecar's sound library: search round trips (p50 and p95 per kind of
query) at 100,000 sounds or any other size, waveform fetches at 20,000 points and the indexing
rate on one core. Prints figures; asserts nothing.

The sounds are seeded directly, not imported: the demo library and one long file are indexed
for real; then N hard links to those files are made under varied names in the library folder,
and their index rows are copied in SQL from the originals' rows (analysis and peaks shared) with
the new path, name and description, so every trigger of the index runs as it does for the
indexer's own inserts. A file takes at most 50,000 links (ext4 allows 65,000), so the links are
spread over byte-for-byte copies of the originals (same size and time) kept outside the library.
The sidecar is then started again: its start-up indexing walks all N links and finds them
unchanged, so the copies stay. A million sounds take a few minutes to seed; --keep and --reuse
let later runs (a new build, say) measure the same seeded library again.

Usage: sidecar/bench/sound_library.py [--sounds N] [--rounds N] [--rate-files N] [--keep]
                                      [--reuse WORK_FOLDER]
Binaries: QUILLARBY_SIDECAR_BIN, QUILLARBY_DEMO_AUDIO_BIN (default: build/linux/sidecar/).
"""

import argparse
import array
import http.client
import json
import math
import os
import random
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIDECAR = os.environ.get("QUILLARBY_SIDECAR_BIN", os.path.join(ROOT, "build/linux/sidecar/quillarby-sidecar"))
DEMO_AUDIO = os.environ.get("QUILLARBY_DEMO_AUDIO_BIN", os.path.join(ROOT, "build/linux/sidecar/quillarby-demo-audio"))

SUBJECTS = ["Door", "Window", "Car", "Engine", "Footsteps", "Rain", "Wind", "Thunder", "Glass", "Metal",
            "Wood", "Water", "Fire", "Crowd", "Birds", "Dog", "Cat", "Gun", "Explosion", "Whoosh",
            "Impact", "Click", "Switch", "Drawer", "Chair", "Paper", "Cloth", "Bell", "Alarm", "Phone",
            "Keyboard", "Train", "Plane", "Boat", "Horse", "Sword", "Shield", "Magic", "Laser", "Robot"]
ACTIONS = ["Open", "Close", "Slam", "Creak", "Hit", "Drop", "Scrape", "Roll", "Break", "Shatter",
           "Pass By", "Idle", "Start", "Stop", "Loop", "Burst", "Rattle", "Squeak", "Knock", "Splash"]
QUALITIES = ["Heavy", "Light", "Soft", "Hard", "Distant", "Close", "Small", "Large", "Fast", "Slow",
             "Wet", "Dry", "Old", "New", "Deep", "Bright", "Dark", "Short", "Long", "Muffled"]
PLACES = ["interior", "exterior", "forest", "city street", "warehouse", "kitchen", "stairwell", "garage",
          "field", "tunnel", "office", "harbour", "cave", "stadium", "church"]


class Sidecar:
    """The sidecar as a child process, with one kept-alive HTTP connection."""

    def __init__(self, app_dir, folders):
        env = dict(os.environ, QUILLARBY_APP_DIR=app_dir, QUILLARBY_SOUND_LIBRARY_DIRS=":".join(folders))
        env.pop("QUILLARBY_HOST_PID", None)
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([SIDECAR, "--test-silent-audio"], env=env, stdout=subprocess.PIPE,
                                        stderr=self.stderr, text=True)
        line = self.process.stdout.readline()
        match = re.match(r"VX_SIDECAR_READY port=(\d+) token=(\S+)", line)
        if not match:
            self.stop()
            raise RuntimeError("no ready line: " + line)
        self.port = int(match.group(1))
        self.token = match.group(2)
        self.connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)

    def get(self, target):
        self.connection.request("GET", target, headers={"Authorization": "Bearer " + self.token})
        response = self.connection.getresponse()
        body = response.read()
        if response.status != 200:
            raise RuntimeError(f"{target}: {response.status} {body[:300]!r}")
        return response, body

    def json(self, target):
        return json.loads(self.get(target)[1])

    def wait_until_indexed(self):
        while True:
            databases = self.json("/sound-library/databases")["databases"]
            if all(d["index"]["state"] == "idle" for d in databases):
                return databases
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=60)
        self.stderr.close()


def write_wave(path, seconds, rate, channels, width, seed):
    """A short noise-and-tone file with the standard library's wave module."""
    rng = random.Random(seed)
    frames = int(seconds * rate)
    period = [int((0.3 * math.sin(2 * math.pi * i / 64) + 0.05 * (rng.random() - 0.5)) * (2 ** (8 * width - 1) - 1))
              for i in range(64)]
    one = b"".join(v.to_bytes(width, "little", signed=True) * channels for v in period)
    data = (one * (frames // 64 + 1))[: frames * channels * width]
    with wave.open(path, "wb") as out:
        out.setnchannels(channels)
        out.setsampwidth(width)
        out.setframerate(rate)
        out.writeframes(data)


def percentiles(samples_ms):
    ordered = sorted(samples_ms)
    p50 = statistics.median(ordered)
    p95 = ordered[min(len(ordered) - 1, math.ceil(0.95 * len(ordered)) - 1)]
    return p50, p95


def timed(call, rounds):
    samples = []
    for i in range(rounds):
        start = time.perf_counter()
        call(i)
        samples.append((time.perf_counter() - start) * 1000.0)
    return percentiles(samples)


LINKS_PER_FILE = 50_000


def seed_copies(database, library, sources, sounds, seed_count):
    """Hard links with varied names to the indexed files, and copies of their index rows."""
    rng = random.Random(7)
    link_sources = {}

    def link_source(original_path, n):
        # The n-th link to an original: a copy of it (time kept) takes the links beyond the first
        # file's share.
        copy = n // (LINKS_PER_FILE * seed_count)
        if copy == 0:
            return original_path
        key = (original_path, copy)
        if key not in link_sources:
            path = os.path.join(sources, f"{copy:03d}-" + os.path.basename(original_path))
            shutil.copy2(original_path, path)
            link_sources[key] = path
        return link_sources[key]

    db = sqlite3.connect(database)
    originals = db.execute("SELECT id, path FROM sound_assets ORDER BY id").fetchall()
    originals = [row for row in originals if "/long/" not in row[1]][:seed_count]
    columns = [row[1] for row in db.execute("PRAGMA table_info(sound_assets)")
               if row[1] not in ("id", "path", "folder", "name", "description", "tags_key")]
    column_list = ", ".join(columns)
    insert = (f"INSERT INTO sound_assets (path, folder, name, description, {column_list}) "
              f"SELECT ?, ?, ?, ?, {column_list} FROM sound_assets WHERE id = ?")
    rows = []
    for n in range(sounds):
        original_id, original_path = originals[n % len(originals)]
        name = (f"{rng.choice(SUBJECTS)} {rng.choice(QUALITIES)} {rng.choice(ACTIONS)} "
                f"{rng.choice(SUBJECTS)} {n:06d}.wav")
        folder = f"copies/{rng.choice(SUBJECTS)} {n % 50:02d}"
        os.makedirs(os.path.join(library, folder), exist_ok=True)
        path = os.path.join(library, folder, name)
        os.link(link_source(original_path, n), path)
        description = f"{rng.choice(QUALITIES).lower()} {rng.choice(SUBJECTS).lower()} {rng.choice(ACTIONS).lower()}, {rng.choice(PLACES)}"
        rows.append((path, folder, name, description, original_id))
    with db:
        db.executemany(insert, rows)
    count = db.execute("SELECT count(*) FROM sound_assets").fetchone()[0]
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()
    return count


def search_figures(sidecar, rounds):
    rng = random.Random(11)
    words = [w.lower() for w in SUBJECTS + QUALITIES] + [a.lower().split()[0] for a in ACTIONS]

    def query(i):
        # Every request its own search (the sidecar keeps recent rankings): the single words
        # first, then two words, the second a prefix, as typed.
        if i < len(words):
            return words[i]
        j = i - len(words)
        first = words[j % len(words)]
        second = words[(j // len(words) * 7 + j * 3 + 1) % len(words)]
        return f"{first} {second[: max(2, len(second) - 2)]}"

    def q(i):
        return urllib.parse.quote(query(i))

    filters = [
        json.dumps({"channels": {"values": [2]}}),
        json.dumps({"duration": {"min": 1.5}}),
        json.dumps({"ucsCatid": {"operator": "empty"}, "sampleRate": {"values": [48000]}}),
    ]

    totals = []
    cursors = []
    first_under_filter = []

    def plain(i):
        answer = json.loads(sidecar.get(f"/sound-library/search?q={q(i)}&pageSize=100")[1])
        totals.append(answer["total"])
        cursors.append((q(i), answer["next_cursor"]))

    def filtered(i):
        f = urllib.parse.quote(filters[i % len(filters)])
        start = time.perf_counter()
        sidecar.get(f"/sound-library/search?q={q(i)}&pageSize=100&filters={f}")
        if i < len(filters):
            # The first search under each filter reads the set of sounds that pass it.
            first_under_filter.append((time.perf_counter() - start) * 1000.0)

    def sorted_(i):
        column, direction = [("duration", "desc"), ("name", "asc"), ("sampleRate", "desc")][i % 3]
        text = f"q={q(i)}&" if i % 2 == 0 else ""
        sidecar.get(f"/sound-library/search?{text}pageSize=100&sortBy={column}&sortDir={direction}")

    def next_page_samples():
        # As a user scrolls: the first page of a search (not timed), then its next page.
        samples = []
        for i in range(rounds):
            text = q(i)
            first = json.loads(sidecar.get(f"/sound-library/search?q={text}&pageSize=100")[1])
            if not first["next_cursor"]:
                continue
            cursor = urllib.parse.quote(first["next_cursor"])
            start = time.perf_counter()
            sidecar.get(f"/sound-library/search?q={text}&pageSize=100&cursor={cursor}")
            samples.append((time.perf_counter() - start) * 1000.0)
        return percentiles(samples) if samples else (float("nan"), float("nan"))

    def browse(i):
        sidecar.get(f"/sound-library/search?pageSize=100")

    def unclassified(i):
        f = urllib.parse.quote(json.dumps({"ucsCatid": {"operator": "empty"}}))
        sidecar.get(f"/sound-library/search?pageSize=1&filters={f}")

    # Warm the page cache once (without text, so no ranking is kept).
    for i in range(20):
        browse(i)
    figures = [
        ("plain text search", timed(plain, rounds)),
        ("text + filters", timed(filtered, rounds)),
        ("sorted (text or none)", timed(sorted_, rounds)),
        ("next page (cursor)*", next_page_samples()),
        ("browse all, no text", timed(browse, rounds)),
        ("unclassified count", timed(unclassified, rounds)),
    ]
    return figures, statistics.median(totals), sum(1 for _, c in cursors if c), first_under_filter


def waveform_figures(sidecar, rounds):
    long_sound = sidecar.json("/sound-library/search?q=long%20ambience")["records"][0]
    target = f"/sound-library/assets/{long_sound['id']}/waveform?maxPoints=20000&priority=foreground"
    shape = {}

    def fetch(i):
        sidecar.get(target)

    def fetch_and_decode(i):
        response, body = sidecar.get(target)
        channels = max(1, int(response.getheader("X-Waveform-Channels", "1")))
        points = int(response.getheader("X-Waveform-Points", "0"))
        values = array.array("f")
        values.frombytes(body[: len(body) // 4 * 4])
        if sys.byteorder == "big":
            values.byteswap()
        lanes = [values[c * points:(c + 1) * points] for c in range(channels)]
        peaks = list(map(max, *lanes)) if channels > 1 else list(lanes[0])
        shape.update(points=points, channels=channels, bytes=len(body), peak=max(peaks))

    return timed(fetch, rounds), timed(fetch_and_decode, rounds), shape, long_sound["duration"]


def indexing_rate(work, files):
    folder = os.path.join(work, "rate")
    os.makedirs(folder)
    rng = random.Random(3)
    for n in range(files):
        write_wave(os.path.join(folder, f"short {n:05d}.wav"), rng.uniform(0.25, 1.0), rng.choice([44100, 48000]),
                   rng.choice([1, 2]), rng.choice([2, 3]), n)
    size = sum(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder))
    env_core = ["taskset", "-c", "2"] if shutil.which("taskset") else []
    app = os.path.join(work, "rate-app")
    global SIDECAR
    real = SIDECAR
    # One core: the sidecar (indexing runs on one thread) is pinned to a single CPU.
    wrapper = os.path.join(work, "pinned-sidecar")
    with open(wrapper, "w") as out:
        out.write("#!/bin/sh\nexec " + " ".join(env_core + [f'"{real}"']) + ' "$@"\n')
    os.chmod(wrapper, 0o755)
    SIDECAR = wrapper
    try:
        sidecar = Sidecar(app, [folder])
        databases = sidecar.wait_until_indexed()
        sidecar.stop()
    finally:
        SIDECAR = real
    index = databases[0]["index"]
    return index["indexed"], index["seconds"], size, bool(env_core)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sounds", type=int, default=100_000)
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--rate-files", type=int, default=1000)
    parser.add_argument("--keep", action="store_true", help="keep the work folder and say where")
    parser.add_argument("--reuse", metavar="WORK_FOLDER",
                        help="measure the library a --keep run seeded (its --sounds) instead of seeding; kept")
    args = parser.parse_args()

    reuse = args.reuse is not None
    work = os.path.abspath(args.reuse) if reuse else tempfile.mkdtemp(prefix="quillarby-sound-bench-")
    if args.keep and not reuse:
        print("work folder:", work)
    try:
        library = os.path.join(work, "library")
        app = os.path.join(work, "app")
        database = os.path.join(app, "sidecar", "sidecar.sqlite3")
        started = time.perf_counter()
        if reuse:
            db = sqlite3.connect(database)
            total = db.execute("SELECT count(*) FROM sound_assets").fetchone()[0]
            db.close()
            args.sounds = total
            seeded = "reused"
            shutil.rmtree(os.path.join(work, "rate"), ignore_errors=True)
            shutil.rmtree(os.path.join(work, "rate-app"), ignore_errors=True)
        else:
            subprocess.run([DEMO_AUDIO, os.path.join(library, "seeds")], check=True)
            os.makedirs(os.path.join(library, "long"))
            # Seven minutes: a page asks 20,000 points for anything of 400 s or more.
            write_wave(os.path.join(library, "long", "Long Ambience Seven Minutes.wav"), 420.0, 8000, 2, 2, 1)

            sidecar = Sidecar(app, [library])
            sidecar.wait_until_indexed()
            sidecar.stop()

            sources = os.path.join(work, "link-sources")
            os.makedirs(sources)
            total = seed_copies(database, library, sources, args.sounds, 5)
            seeded = "seeded"
        seeding = time.perf_counter() - started

        started = time.perf_counter()
        sidecar = Sidecar(app, [library])
        databases = sidecar.wait_until_indexed()
        rescan = time.perf_counter() - started
        index = databases[0]["index"]
        try:
            figures, median_total, paged, first_under_filter = search_figures(sidecar, args.rounds)
            (fetch_p50, fetch_p95), (wave_p50, wave_p95), shape, duration = waveform_figures(sidecar, args.rounds)
        finally:
            sidecar.stop()
        db_size = sum(os.path.getsize(os.path.join(app, "sidecar", f)) for f in os.listdir(os.path.join(app, "sidecar"))
                      if f.startswith("sidecar.sqlite3"))

        print(f"sound library: {databases[0]['asset_count']} indexed sounds ({total} rows; hard-link "
              f"copies of 5 demo files {seeded} in {seeding:.1f} s), database {db_size / 1e6:.0f} MB")
        print(f"start-up indexing over them: {index['found']} files found, {index['unchanged']} unchanged, "
              f"{index['indexed']} read, in {index['seconds']:.2f} s (ready to search after {rescan:.2f} s)")
        print(f"search round trips, {args.rounds} requests each, pageSize 100 "
              f"(median total matches per text query: {median_total:.0f}; {paged} first pages had a next page):")
        for label, (p50, p95) in figures:
            print(f"  {label:24s} p50 {p50:7.2f} ms   p95 {p95:7.2f} ms")
        print("  (* timed right after the search's first page, so cut from the ranking that page kept;"
              " every other request is a search not asked before, though its words may have been:"
              " the lists of words and of the sounds passing a filter are kept while the index is"
              " unchanged, and the filtered and sorted rounds search the plain round's texts again)")
        print("  first search under each of the 3 filters (reads the set of sounds passing it): "
              + ", ".join(f"{ms:.1f}" for ms in first_under_filter) + " ms")
        print(f"waveform at {shape['points']} points x {shape['channels']} channels "
              f"({shape['bytes']} bytes, {duration:.0f} s sound):")
        print(f"  {'fetch':24s} p50 {fetch_p50:7.2f} ms   p95 {fetch_p95:7.2f} ms")
        print(f"  {'fetch + decode (Python)':24s} p50 {wave_p50:7.2f} ms   p95 {wave_p95:7.2f} ms")

        if args.rate_files <= 0:
            return
        files, seconds, size, pinned = indexing_rate(work, args.rate_files)
        print(f"indexing rate: {files} short files (0.25-1 s, 44.1/48 kHz, mono/stereo, 16/24-bit, "
              f"{size / 1e6:.0f} MB, in the page cache) in {seconds:.2f} s = {files / seconds:.0f} files/s"
              f"{' on one core (taskset)' if pinned else ''}")
    finally:
        if not args.keep and not reuse:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
