#!/usr/bin/env python3
"""Local HTTPS servers for the updater's tests.

Usage: update_test_server.py OPENSSL FOLDER SERVE_DIR [MAIN_PORT]

Makes in FOLDER a throw-away certificate authority (ca.pem, the one to trust) and three server
certificates: one for 127.0.0.1 by that authority, one by it for another host name only, and one
for 127.0.0.1 by a second authority that nobody trusts; the first and the last also name
localhost (wine's certificate check matches host names only, not addresses). Serves on
127.0.0.1:

  main        https, the good certificate (on MAIN_PORT when given, else a free port)
  wrong_host  https, the certificate for another host name
  unknown_ca  https, the certificate of the untrusted authority
  plain       http

and prints their ports as one JSON line. Every server answers GET:

  /<path>                   the file SERVE_DIR/<path>
  /redirect/<n>/<path>      n redirects on this server, then /<path>
  /redirect-http/<path>     a redirect to /<path> on the plain http server
  /longer/<path>            the file, announced 16 bytes shorter than it is
  /short/<path>             the file's first half, announced whole, then the connection closes
  /chunked/<path>           the file without an announced length
  /status/<code>            that status

It exits when its standard input closes.
"""

import http.server
import json
import os
import ssl
import subprocess
import sys
import threading


def make_certificates(openssl, folder):
    def run(*args):
        subprocess.run([openssl, *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    key_options = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    if os.environ.get("QUILLARBY_TEST_SERVER_KEYS") == "rsa":
        # RSA keys for clients that mis-read some elliptic-curve signatures (wine's certificate
        # check refuses now and then a chain that it should accept).
        key_options = ["-newkey", "rsa:2048", "-nodes"]
    for authority in ("ca", "other-ca"):
        run("req", "-x509", *key_options, "-keyout", f"{authority}.key", "-out", f"{authority}.pem",
            "-days", "2", "-subj", f"/CN=Quillarby updater test {authority}",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    for name, authority, alt_name in (("server", "ca", "IP:127.0.0.1,DNS:localhost"),
                                      ("wrong-host", "ca", "DNS:wrong-host.example"),
                                      ("unknown-ca", "other-ca", "IP:127.0.0.1,DNS:localhost")):
        run("req", *key_options, "-keyout", f"{name}.key", "-out", f"{name}.csr",
            "-subj", f"/CN={name}")
        with open(os.path.join(folder, f"{name}.ext"), "w") as extensions:
            extensions.write("basicConstraints=CA:FALSE\n"
                             "keyUsage=critical,digitalSignature\n"
                             "extendedKeyUsage=serverAuth\n"
                             f"subjectAltName={alt_name}\n")
        run("x509", "-req", "-in", f"{name}.csr", "-CA", f"{authority}.pem",
            "-CAkey", f"{authority}.key", "-CAcreateserial", "-out", f"{name}.pem",
            "-days", "2", "-extfile", f"{name}.ext")
    # The authorities' secret halves are not needed once the certificates are made.
    os.remove(os.path.join(folder, "ca.key"))
    os.remove(os.path.join(folder, "other-ca.key"))


def main():
    openssl, folder, serve_dir = sys.argv[1:4]
    main_port = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    make_certificates(openssl, folder)
    ports = {}

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def file_bytes(self, path):
            full = os.path.realpath(os.path.join(serve_dir, path.lstrip("/")))
            if not full.startswith(os.path.realpath(serve_dir) + os.sep) or not os.path.isfile(full):
                return None
            with open(full, "rb") as source:
                return source.read()

        def answer(self, status, body=b"", length=None, headers=()):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            if length is not None:
                self.send_header("Content-Length", str(length))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
            self.close_connection = True

        def redirect(self, location):
            self.answer(302, b"", 0, [("Location", location)])

        def do_GET(self):
            parts = self.path.split("/", 3)
            kind = parts[1] if len(parts) > 1 else ""
            if kind == "status":
                self.answer(int(parts[2]), b"status", 6)
                return
            if kind == "redirect":
                remaining = int(parts[2])
                rest = parts[3] if len(parts) > 3 else ""
                self.redirect(f"/redirect/{remaining - 1}/{rest}" if remaining > 1 else f"/{rest}")
                return
            rest = self.path.split("/", 2)[2] if kind in (
                "redirect-http", "longer", "short", "chunked") else self.path
            if kind == "redirect-http":
                self.redirect(f"http://127.0.0.1:{ports['plain']}/{rest}")
                return
            body = self.file_bytes(rest)
            if body is None:
                self.answer(404, b"missing", 7)
            elif kind == "longer":
                self.answer(200, body, max(0, len(body) - 16))
            elif kind == "short":
                self.answer(200, body[: len(body) // 2], len(body))
            elif kind == "chunked":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.send_header("Connection", "close")
                self.end_headers()
                for at in range(0, len(body), 4096):
                    piece = body[at:at + 4096]
                    self.wfile.write(f"{len(piece):x}\r\n".encode() + piece + b"\r\n")
                self.wfile.write(b"0\r\n\r\n")
                self.close_connection = True
            else:
                self.answer(200, body, len(body))

        def log_message(self, *args):
            pass

    def serve(name, port, certificate):
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
        server.daemon_threads = True
        if certificate:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(folder, f"{certificate}.pem"),
                                    os.path.join(folder, f"{certificate}.key"))
            server.socket = context.wrap_socket(server.socket, server_side=True)
        ports[name] = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()

    serve("main", main_port, "server")
    serve("wrong_host", 0, "wrong-host")
    serve("unknown_ca", 0, "unknown-ca")
    serve("plain", 0, None)
    print(json.dumps(ports), flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
