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
# shellcheck source=native_test_server.sh
source "$here/native_test_server.sh"

rm -rf "$work"
mkdir -p "$work/server"
echo 204 >"$work/server/answer"
QUILLARBY_TEST_SERVER_KEYS=rsa start_native_test_server "$work" '^port [0-9]+' \
    "$python" "$server_script" "$openssl" "$work/server"

export QUILLARBY_FEEDBACK_TEST_PORT="$(sed -n 's/^port \([0-9]*\).*/\1/p' "$work/announced")"
export QUILLARBY_FEEDBACK_TEST_FOLDER="Z:$work/server"
"$here/../../../scripts/wine-test-run.sh" "$@" 3>&-
