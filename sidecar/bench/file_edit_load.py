#!/usr/bin/env python3
"""/health latency of the stand-in sidecar while large "save in WAVE" edits run.

Writes a library of four large WAVE files, starts the sidecar over it, then, round after round,
saves new texts into all four files at once (PUT /sound-library/assets/{id}/metadata-edits with
saveInWave) while a client asks /health on fresh connections. Prints the /health latency (p50,
p99, max) during the saves and how long the saves took. The goal is /health within 100 ms while
the saves run. It prints figures; it judges nothing.

usage: file_edit_load.py [--bin PATH] [--mib N] [--rounds N]
"""

import argparse
import http.client
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BIN = os.path.join(REPO, "build", "linux", "sidecar", "quillarby-sidecar")
SOUNDS = 4


def write_wave(path, data_bytes):
    """A 48 kHz stereo 16-bit WAVE of about `data_bytes` of sample data (a quiet saw)."""
    frames = data_bytes // 4
    fmt = struct.pack("<HHIIHH", 1, 2, 48000, 48000 * 4, 4, 16)
    block = bytes((i * 7) & 0x3F for i in range(1 << 20))
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + frames * 4) + b"WAVE")
        out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        out.write(b"data" + struct.pack("<I", frames * 4))
        left = frames * 4
        while left > 0:
            piece = block[: min(left, len(block))]
            out.write(piece)
            left -= len(piece)


def request(port, token, method, target, body=None, timeout=120):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    headers = {"Authorization": f"Bearer {token}"}
    payload = None
    if body is not None:
        payload = json.dumps(body)
        headers["Content-Type"] = "application/json"
    connection.request(method, target, body=payload, headers=headers)
    answer = connection.getresponse()
    data = answer.read()
    connection.close()
    return answer.status, data


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=DEFAULT_BIN)
    parser.add_argument("--mib", type=int, default=96, help="sample data per file, MiB")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="quillarby-file-edit-bench-")
    child = None
    try:
        library = os.path.join(work, "library")
        os.makedirs(library)
        for i in range(SOUNDS):
            write_wave(os.path.join(library, f"Long Take {i + 1}.wav"), args.mib << 20)
        env = dict(os.environ, QUILLARBY_APP_DIR=os.path.join(work, "app"),
                   QUILLARBY_SOUND_LIBRARY_DIRS=library)
        env.pop("QUILLARBY_HOST_PID", None)
        with open(os.path.join(work, "sidecar.log"), "w") as log:
            child = subprocess.Popen([args.bin, "--test-silent-audio"], env=env,
                                     stdout=subprocess.PIPE, stderr=log, text=True)
        fields = dict(part.split("=", 1) for part in child.stdout.readline().split()[1:])
        port, token = int(fields["port"]), fields["token"]

        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            _, data = request(port, token, "GET", "/sound-library/databases")
            if all(db["index"]["state"] == "idle" for db in json.loads(data)["databases"]):
                break
            time.sleep(0.1)
        _, data = request(port, token, "GET", "/sound-library/search?pageSize=10")
        ids = [record["id"] for record in json.loads(data)["records"]]
        print(f"{len(ids)} WAVE files of {args.mib} MiB each; {args.rounds} rounds of "
              f"{len(ids)} simultaneous saves", flush=True)

        for round_number in range(1, args.rounds + 1):
            statuses = []
            took = []

            def save(asset_id):
                began = time.perf_counter()
                status, _ = request(port, token, "PUT",
                                    f"/sound-library/assets/{asset_id}/metadata-edits",
                                    {"metadata": {"description": f"round {round_number}"},
                                     "ucs": {}, "saveInWave": True}, timeout=600)
                took.append(time.perf_counter() - began)
                statuses.append(status)

            savers = [threading.Thread(target=save, args=(asset_id,)) for asset_id in ids]
            began = time.perf_counter()
            for saver in savers:
                saver.start()
            latencies = []
            failures = 0
            while any(saver.is_alive() for saver in savers):
                asked = time.perf_counter()
                try:
                    status, _ = request(port, token, "GET", "/health", timeout=30)
                    if status == 200:
                        latencies.append(time.perf_counter() - asked)
                    else:
                        failures += 1
                except OSError:
                    failures += 1
                time.sleep(0.01)
            for saver in savers:
                saver.join()
            elapsed = time.perf_counter() - began
            print(f"round {round_number}: saves {sorted(statuses)} in {elapsed:6.2f} s "
                  f"(slowest {max(took):6.2f} s); /health during saves: {len(latencies)} asked, "
                  f"p50 {percentile(latencies, 0.5) * 1000:7.2f} ms, "
                  f"p99 {percentile(latencies, 0.99) * 1000:7.2f} ms, "
                  f"max {max(latencies, default=float('nan')) * 1000:7.2f} ms, "
                  f"failed {failures}", flush=True)
    finally:
        if child is not None:
            child.terminate()
            child.wait(timeout=60)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
