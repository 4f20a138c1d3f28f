#!/usr/bin/env python3
"""A local HTTPS server for the feedback client's tests.

Makes a throw-away certificate authority and a server certificate for 127.0.0.1 and localhost in
FOLDER (FOLDER/ca.pem is the authority to trust; wine's certificate check matches host names
only, not addresses; QUILLARBY_TEST_SERVER_KEYS=rsa makes RSA keys in place of elliptic-curve
ones, which wine's check now and then mis-reads), listens on 127.0.0.1 at a free port and prints
"port N". Every request is appended to FOLDER/requests.jsonl (method, path, content type, body) before
it is answered with the status that FOLDER/answer holds; "hang" never answers. Exits when its
standard input closes.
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
        key_options = ["-newkey", "rsa:2048", "-nodes"]
    run("req", "-x509", *key_options, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Quillarby feedback test authority",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *key_options, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as extensions:
        extensions.write("basicConstraints=CA:FALSE\n"
                         "keyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\n"
                         "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                         "subjectKeyIdentifier=hash\n"
                         "authorityKeyIdentifier=keyid\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


def main():
    openssl, folder = sys.argv[1], sys.argv[2]
    make_certificates(openssl, folder)
    record_lock = threading.Lock()
    record_path = os.path.join(folder, "requests.jsonl")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def record_and_answer(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length).decode("utf-8", "replace")
            record = {"method": self.command, "path": self.path, "content_type": self.headers.get("Content-Type"),
                      "body": body}
            with record_lock, open(record_path, "a", encoding="utf-8") as records:
                records.write(json.dumps(record) + "\n")
            with open(os.path.join(folder, "answer"), encoding="utf-8") as answer_file:
                answer = answer_file.read().strip()
            if answer == "hang":
                threading.Event().wait()
            status = int(answer)
            self.send_response(status)
            if 300 <= status < 400:
                self.send_header("Location", "/feedback")
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()

        do_POST = record_and_answer
        # A followed redirect would come back as a GET: record it too.
        do_GET = record_and_answer

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"),
                            os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(f"port {server.server_address[1]}", flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
