#!/usr/bin/env python3
"""Figures of the stand-in sidecar's local UCS classification: sounds classified per second over
a large database, the share of sounds it placed, and how long a page's job poll takes meanwhile.
Prints figures; asserts nothing.

The sounds are seeded as in sound_library.py: the demo library is indexed for real, then hard
links to its files under varied names get copies of the originals' index rows. The sidecar is
started again over them and one local UCS job classifies the whole database.

Usage: sidecar/bench/ucs_classify.py [--sounds N]
Binaries: QUILLARBY_SIDECAR_BIN, QUILLARBY_DEMO_AUDIO_BIN (default: build/linux/sidecar/).
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_library import DEMO_AUDIO, Sidecar, percentiles, seed_copies  # noqa: E402


def post(sidecar, target, body=None):
    data = json.dumps(body) if body is not None else None
    headers = {"Authorization": "Bearer " + sidecar.token, "Content-Type": "application/json"}
    sidecar.connection.request("POST", target, body=data, headers=headers)
    response = sidecar.connection.getresponse()
    answer = response.read()
    if response.status != 200:
        raise RuntimeError(f"{target}: {response.status} {answer[:300]!r}")
    return json.loads(answer)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sounds", type=int, default=10_000)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quillarby-ucs-bench-")
    try:
        library = os.path.join(work, "library")
        subprocess.run([DEMO_AUDIO, os.path.join(library, "seeds")], check=True)
        app = os.path.join(work, "app")
        sidecar = Sidecar(app, [library])
        sidecar.wait_until_indexed()
        sidecar.stop()
        seed_copies(os.path.join(app, "sidecar", "sidecar.sqlite3"), library, args.sounds, 5)

        sidecar = Sidecar(app, [library])
        try:
            database = sidecar.wait_until_indexed()[0]
            started = time.perf_counter()
            job = post(sidecar, "/sound-library/ucs/jobs", {"databaseIds": [database["id"]], "mode": "local"})["job"]
            polls = []
            while job["status"] not in ("completed", "cancelled", "failed"):
                time.sleep(0.05)
                asked = time.perf_counter()
                job = sidecar.json(f"/sound-library/ucs/jobs/{job['id']}")["job"]
                polls.append((time.perf_counter() - asked) * 1000.0)
            seconds = time.perf_counter() - started
            search_started = time.perf_counter()
            filters = json.dumps({"ucsSource": {"values": ["local_clap"]}})
            review = sidecar.json("/sound-library/search?pageSize=1&filters=" + urllib.parse.quote(filters))
            review_ms = (time.perf_counter() - search_started) * 1000.0
        finally:
            sidecar.stop()

        p50, p95 = percentiles(polls) if polls else (0.0, 0.0)
        print(f"UCS local classification: {job['total']} sounds in {seconds:.2f} s = {job['total'] / seconds:.0f} sounds/s "
              f"({job['status']}; {job['classified']} classified, {job['skipped']} without a match, {job['failed']} failed)")
        print(f"job poll while it ran: {len(polls)} polls, p50 {p50:.2f} ms, p95 {p95:.2f} ms")
        print(f"review search afterwards (ucsSource local_clap, pageSize 1): {review['total']} sounds in {review_ms:.1f} ms")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
