#!/usr/bin/env python3
"""Figures for the stand-in sidecar under hostile load, on 127.0.0.1 only.

Starts the sidecar, then prints /health latency (p50, p99, max over fresh connections) and the
sidecar's resident memory:
  - at rest,
  - while 1,000 idle connections are held open,
  - while one client floods a WebSocket with frames and never reads the answers,
  - while authenticated uploads are held unfinished (each has sent all of its body but a byte;
    how many the sidecar took and how many it refused at once),
  - and the sidecar's thread count while 2,000 chat sockets are asked for (how many it accepted
    and how many it refused).
Every loop is bounded and the script stops the sidecar at the end. It prints figures; it judges
nothing.

usage: hostile_load.py [--bin PATH] [--idle N] [--requests N] [--flood-mb N] [--chats N]
                      [--uploads N] [--upload-mb N] [--no-test-switch]
"""

import argparse
import base64
import http.client
import os
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BIN = os.path.join(REPO, "build", "linux", "sidecar", "quillarby-sidecar")


def start_sidecar(binary, app_dir, test_switch, log_path):
    env = dict(os.environ, QUILLARBY_APP_DIR=app_dir)
    env.pop("QUILLARBY_HOST_PID", None)
    args = [binary] + (["--test-streams"] if test_switch else [])
    with open(log_path, "w") as log:
        child = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=log, text=True)
    line = child.stdout.readline().strip()
    fields = dict(part.split("=", 1) for part in line.split()[1:])
    return child, int(fields["port"]), fields["token"]


def log_lines(log_path):
    with open(log_path) as log:
        return log.read().splitlines()


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def health_latencies(port, token, count):
    """Seconds per GET /health, each on a fresh connection (as a polling client makes them)."""
    latencies = []
    failures = 0
    for _ in range(count):
        began = time.perf_counter()
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            connection.request("GET", "/health", headers={"Authorization": f"Bearer {token}"})
            answer = connection.getresponse()
            answer.read()
            connection.close()
            if answer.status != 200:
                failures += 1
                continue
        except OSError:
            failures += 1
            continue
        latencies.append(time.perf_counter() - began)
    return latencies, failures


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def report(label, latencies, failures, rss):
    print(f"{label:<44} p50 {percentile(latencies, 0.50) * 1000:7.2f} ms"
          f"  p99 {percentile(latencies, 0.99) * 1000:7.2f} ms"
          f"  max {max(latencies, default=float('nan')) * 1000:7.2f} ms"
          f"  failed {failures:4d}  RSS {rss:7.1f} MiB", flush=True)


def hold_idle_connections(port, count):
    held = []
    for _ in range(count):
        held.append(socket.create_connection(("127.0.0.1", port), timeout=10))
    return held


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def open_chat_sockets(port, token, count):
    """Asks for `count` chat sockets; answers the open ones and how many were refused."""
    auth = base64.urlsafe_b64encode(token.encode()).decode().rstrip("=")
    request = ("GET /ws/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               f"Sec-WebSocket-Protocol: quillarby.v1, quillarby.auth.{auth}\r\n\r\n").encode()
    held, refused = [], 0
    for _ in range(count):
        connection = socket.create_connection(("127.0.0.1", port), timeout=10)
        connection.sendall(request)
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = connection.recv(4096)
            if not chunk:
                break
            head += chunk
        if head.startswith(b"HTTP/1.1 101 "):
            held.append(connection)
        else:
            refused += 1
            connection.close()
    return held, refused


def hold_unfinished_uploads(port, token, count, size):
    """Starts `count` uploads of `size` bytes, each sending all but the last byte; answers the
    connections still open and how many the sidecar answered (refused) instead."""
    head = (f"PUT /plugins/none/image HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            f"Authorization: Bearer {token}\r\nContent-Type: image/png\r\n"
            f"Content-Length: {size}\r\n\r\n").encode()
    block = b"\0" * (1024 * 1024)
    held, refused = [], 0
    for _ in range(count):
        connection = socket.create_connection(("127.0.0.1", port), timeout=10)
        try:
            connection.sendall(head)
            left = size - 1
            while left > 0:
                part = block[:min(left, len(block))]
                connection.sendall(part)
                left -= len(part)
            connection.settimeout(0.2)
            try:
                answered = connection.recv(1) != b""
            except socket.timeout:
                answered = False
        except OSError:
            answered = True  # the sidecar answered and closed while the body was sent
        if answered:
            refused += 1
            connection.close()
        else:
            held.append(connection)
    return held, refused


def websocket_frame(payload):
    """One masked text frame (mask 0, so the payload goes as it is)."""
    header = bytearray([0x81])
    size = len(payload)
    if size < 126:
        header.append(0x80 | size)
    elif size < 65536:
        header.append(0x80 | 126)
        header += size.to_bytes(2, "big")
    else:
        header.append(0x80 | 127)
        header += size.to_bytes(8, "big")
    return bytes(header) + b"\0\0\0\0" + payload


class Flooder(threading.Thread):
    """Sends echo frames as fast as the sidecar takes them and reads nothing, up to a limit."""

    def __init__(self, port, token, limit_bytes):
        super().__init__(daemon=True)
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        # A small receive window, so the answers pile up on the sidecar's side.
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        auth = base64.urlsafe_b64encode(token.encode()).decode().rstrip("=")
        self.sock.sendall((
            "GET /ws/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            f"Sec-WebSocket-Protocol: quillarby.v1, quillarby.auth.{auth}\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(1)
            if not chunk:
                break
            head += chunk
        self.accepted = head.startswith(b"HTTP/1.1 101")
        self.frame = websocket_frame(b'{"fill":"' + b"x" * 1000 + b'"}')
        self.limit = limit_bytes
        self.sent = 0
        self.ended_by_server = False
        self.stop = threading.Event()

    def run(self):
        try:
            while self.sent < self.limit and not self.stop.is_set():
                self.sock.sendall(self.frame)
                self.sent += len(self.frame)
        except (BrokenPipeError, ConnectionResetError):
            self.ended_by_server = True
        except socket.timeout:
            pass

    def close(self):
        self.stop.set()
        self.join(timeout=15)
        self.sock.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=DEFAULT_BIN)
    parser.add_argument("--idle", type=int, default=1000, help="idle connections to hold")
    parser.add_argument("--requests", type=int, default=500, help="/health calls per figure")
    parser.add_argument("--flood-mb", type=int, default=400, help="most a flooder sends")
    parser.add_argument("--chats", type=int, default=2000, help="chat sockets to ask for")
    parser.add_argument("--uploads", type=int, default=16, help="unfinished uploads to hold")
    parser.add_argument("--upload-mb", type=int, default=32, help="size of each upload")
    parser.add_argument("--no-test-switch", action="store_true",
                        help="for a build that serves the echo stream without --test-streams")
    options = parser.parse_args()

    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    wanted = max(options.idle, options.chats) + 256
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))

    app_dir = tempfile.mkdtemp(prefix="quillarby-bench-")
    log_path = os.path.join(app_dir, "stderr.log")
    child, port, token = start_sidecar(options.bin, app_dir, not options.no_test_switch, log_path)
    try:
        print(f"sidecar {options.bin} (pid {child.pid}), port {port}")
        for line in log_lines(log_path):
            print(f"  {line}")
        health_latencies(port, token, 50)  # warm up
        report("at rest", *health_latencies(port, token, options.requests), rss_mib(child.pid))

        held = hold_idle_connections(port, options.idle)
        time.sleep(0.5)
        report(f"{options.idle} idle connections held",
               *health_latencies(port, token, options.requests), rss_mib(child.pid))
        for connection in held:
            connection.close()
        time.sleep(0.5)

        flooder = Flooder(port, token, options.flood_mb * 1024 * 1024)
        if not flooder.accepted:
            print("the echo stream was refused; is this a build with --test-streams?")
            return 1
        flooder.start()
        time.sleep(1.0)
        peak = rss_mib(child.pid)
        latencies, failures = health_latencies(port, token, options.requests)
        peak = max(peak, rss_mib(child.pid))
        report("one client flooding a stream, never reading", latencies, failures, peak)
        flooder.join(timeout=30)
        after = rss_mib(child.pid)
        flooder.close()
        outcome = ("the sidecar ended the stream" if flooder.ended_by_server
                   else "the stream was still open")
        print(f"flooder sent {flooder.sent / 2**20:.1f} MiB; {outcome}; "
              f"RSS afterwards {after:.1f} MiB")

        uploads, refused = hold_unfinished_uploads(port, token, options.uploads,
                                                   options.upload_mb * 1024 * 1024)
        time.sleep(0.5)
        report(f"{options.uploads} uploads of {options.upload_mb} MiB held unfinished",
               *health_latencies(port, token, options.requests), rss_mib(child.pid))
        print(f"  {len(uploads)} uploads taken, {refused} refused at once", flush=True)
        for connection in uploads:
            connection.close()
        time.sleep(0.5)

        threads_before = thread_count(child.pid)
        chats, refused = open_chat_sockets(port, token, options.chats)
        time.sleep(0.5)
        print(f"{options.chats} chat sockets asked for: {len(chats)} open, {refused} refused; "
              f"threads {threads_before} before, {thread_count(child.pid)} while open; "
              f"RSS {rss_mib(child.pid):.1f} MiB", flush=True)
        for connection in chats:
            connection.close()
        print(f"sidecar log: {len(log_lines(log_path))} lines")
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(timeout=30)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()
        shutil.rmtree(app_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
