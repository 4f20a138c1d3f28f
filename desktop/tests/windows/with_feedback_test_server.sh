#!/usr/bin/env bash
# Runs a Windows test program under wine64 beside the feedback client's local HTTPS test server
# (../feedback/https_test_server.py), which runs natively. The program learns where it is from
# QUILLARBY_FEEDBACK_TEST_PORT and QUILLARBY_FEEDBACK_TEST_FOLDER (the server's folder as a wine
# path: its authority ca.pem, the answer file it reads for each request and the requests.jsonl
# it records). Wine maps the Linux root to drive Z:.
# Usage: with_feedback_test_server.sh PYTHON OPENSSL SERVER_SCRIPT WORK_DIR PROGRAM.exe [ARGS...]
set -euo pipefail
python=$1 openssl=$2 server_script=$3 work=$4
shift 4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$work"
mkdir -p "$work/server"
echo 204 >"$work/server/answer"
mkfifo "$work/server-input"
QUILLARBY_TEST_SERVER_KEYS=rsa "$python" "$server_script" "$openssl" "$work/server" \
    <"$work/server-input" >"$work/port" &
server_pid=$!
# The server runs until its input closes; this shell holds it open.
exec 3>"$work/server-input"
stop_server() {
    exec 3>&-
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

for _ in $(seq 600); do
    grep -q '^port [0-9]' "$work/port" && break
    kill -0 "$server_pid" 2>/dev/null || { echo "the test server did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q '^port [0-9]' "$work/port" || { echo "the test server did not announce its port" >&2; exit 1; }

export QUILLARBY_FEEDBACK_TEST_PORT="$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/port")"
export QUILLARBY_FEEDBACK_TEST_FOLDER="Z:$work/server"
"$here/../../../scripts/wine-test-run.sh" "$@" 3>&-
