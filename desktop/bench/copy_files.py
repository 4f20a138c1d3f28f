#!/usr/bin/env python3
"""Figures of the file copy command's worker (8 KiB chunks through one buffer, targets created
new): throughput against a plain copy in the same run (`cp` and std::filesystem::copy_file),
and the copying process's peak resident memory as the file grows (64 MiB … 2 GiB).

Each copy runs in its own process; the source files are made once in a temporary folder (and
so sit in the page cache for every method alike); each copy goes to a fresh folder that is
removed right after. Everything is removed at the end.

Usage: desktop/bench/copy_files.py [--sizes 64,256,1024,2048] [--runs 3] [--no-build]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BENCH = os.path.join(ROOT, "build", "linux", "desktop", "src", "platform", "posix",
                     "quillarby_copy_files_bench")
MIB = 1024 * 1024


def build():
    env = dict(os.environ, CCACHE_BASEDIR="/work", CCACHE_DIR="/work/.ccache")
    subprocess.run(["cmake", "--preset", "linux"], cwd=ROOT, check=True, env=env,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "build/linux", "-j3", "--target",
                    "quillarby_copy_files_bench"], cwd=ROOT, check=True, env=env,
                   stdout=subprocess.DEVNULL)


def make_source(path, size):
    block = os.urandom(16 * MIB)
    with open(path, "wb") as out:
        left = size
        while left > 0:
            out.write(block[: min(left, len(block))])
            left -= len(block)


def peak_rss_kib(pid):
    """VmHWM of the running process, or None once it has ended."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def run_copy(method, source, folder):
    """Seconds (wall clock of the copying process) and its peak resident memory in KiB (VmHWM:
    printed by the bench program, sampled every few milliseconds for cp)."""
    if method == "worker":
        command = [BENCH, source, folder]
    elif method == "std::copy_file":
        command = [BENCH, source, folder, "--std"]
    else:
        command = ["cp", source, folder + "/"]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, text=True)
    sampled = 0
    while process.poll() is None:
        sampled = max(sampled, peak_rss_kib(process.pid) or 0)
        time.sleep(0.005)
    seconds = time.perf_counter() - start
    output = process.stdout.read()
    if process.returncode != 0:
        sys.exit(f"{method} failed on {source}")
    printed = [int(field.split("=")[1]) for field in output.split() if field.startswith("max_rss_kib=")]
    peak = printed[0] if printed else sampled
    copied = os.path.join(folder, os.path.basename(source))
    if os.path.getsize(copied) != os.path.getsize(source):
        sys.exit(f"{method} made a copy of the wrong size")
    return seconds, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="64,256,1024,2048", help="file sizes in MiB")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-build", action="store_true")
    args = parser.parse_args()
    if not args.no_build:
        build()
    sizes = [int(size) for size in args.sizes.split(",")]
    methods = ["worker", "cp", "std::copy_file"]
    work = tempfile.mkdtemp(prefix="quillarby-copy-bench-")
    try:
        print(f"{'size':>9} {'method':<15} {'best s':>8} {'MiB/s':>8} {'peak RSS':>11}")
        for size_mib in sizes:
            source = os.path.join(work, f"source-{size_mib}.bin")
            make_source(source, size_mib * MIB)
            best = {}
            for run in range(args.runs):
                # A different method goes first in each run.
                order = methods[run % len(methods):] + methods[:run % len(methods)]
                for method in order:
                    folder = tempfile.mkdtemp(dir=work)
                    seconds, rss = run_copy(method, source, folder)
                    shutil.rmtree(folder)
                    previous = best.get(method)
                    best[method] = (min(seconds, previous[0]) if previous else seconds,
                                    max(rss, previous[1]) if previous else rss)
            for method in methods:
                seconds, rss = best[method]
                print(f"{size_mib:>5} MiB {method:<15} {seconds:>8.3f} {size_mib / seconds:>8.0f} "
                      f"{rss:>7d} KiB")
            ratio = best["cp"][0] / best["worker"][0]
            print(f"{size_mib:>5} MiB worker throughput / cp throughput: {ratio:.2f}")
            os.remove(source)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
