#!/usr/bin/env bash
# Runs a Windows test program under wine64 beside the updater's local HTTPS test servers
# (../updater/update_test_server.py), which run natively. The program learns where they are
# from QUILLARBY_TEST_SERVER_PORTS (the servers' JSON line of ports), QUILLARBY_TEST_CA (the
# authority to trust, as a wine path) and QUILLARBY_TEST_SERVE_DIR (the served files, as a wine
# path). Wine maps the Linux root to drive Z:.
# Usage: with_update_test_server.sh PYTHON OPENSSL SERVER_SCRIPT SERVE_DIR WORK_DIR PROGRAM.exe [ARGS...]
set -euo pipefail
python=$1 openssl=$2 server_script=$3 serve_dir=$4 work=$5
shift 5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

rm -rf "$work"
mkdir -p "$work/certificates" "$serve_dir"
mkfifo "$work/server-input"
QUILLARBY_TEST_SERVER_KEYS=rsa "$python" "$server_script" "$openssl" "$work/certificates" "$serve_dir" \
    <"$work/server-input" >"$work/ports" &
server_pid=$!
# The servers run until their input closes; this shell holds it open.
exec 3>"$work/server-input"
stop_server() {
    exec 3>&-
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

# The ports line is complete once its closing brace is written.
for _ in $(seq 600); do
    grep -q '}' "$work/ports" && break
    kill -0 "$server_pid" 2>/dev/null || { echo "the test servers did not start" >&2; exit 1; }
    sleep 0.1
done
grep -q '}' "$work/ports" || { echo "the test servers did not announce their ports" >&2; exit 1; }

export QUILLARBY_TEST_SERVER_PORTS="$(head -n 1 "$work/ports")"
export QUILLARBY_TEST_CA="Z:$work/certificates/ca.pem"
export QUILLARBY_TEST_SERVE_DIR="Z:$serve_dir"
"$here/../../../scripts/wine-test-run.sh" "$@" 3>&-
